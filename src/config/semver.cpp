/*
 * Splits a version string into its parts and rebuilds the text from them. parse_semver cuts the
 * optional suffixes off the end first, checks them with valid_identifiers, then hands the three
 * remaining fields to parse_number. A failure at any step returns the same error, which quotes the
 * whole input. to_string puts the pieces back in the same order and adds a suffix's sign only when
 * that suffix is not empty.
 */
#include "config/semver.hpp"

#include <charconv>

namespace zarv::app {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view s) {
  for (char c : s) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// A numeric part: digits only, no leading zero unless it is "0", and it must fit in 64 bits.
bool parse_number(std::string_view s, std::uint64_t& out) {
  // The digit check keeps signs and spaces out. The last test refuses "01" but lets "0" through.
  if (s.empty() || !all_digits(s) || (s.size() > 1 && s[0] == '0')) return false;
  // An all-digit text can still fail here: 18446744073709551616 is one past the 64-bit maximum and
  // yields an error code.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// Dot-separated identifiers; numeric pre-release identifiers may not have leading zeros.
bool valid_identifiers(std::string_view s, bool numeric_rule) {
  if (s.empty()) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = s.find('.', start);
    std::string_view part = s.substr(start, dot == std::string_view::npos ? s.npos : dot - start);
    // Catches a leading, trailing or doubled dot, as in "a..b".
    if (part.empty()) return false;
    for (char c : part) {
      if (!is_identifier_char(c)) return false;
    }
    // Only identifiers made wholly of digits fall under the rule: "01" fails, "01a" passes.
    if (numeric_rule && all_digits(part) && part.size() > 1 && part[0] == '0') return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

}  // namespace

std::string SemVer::to_string() const {
  std::string text =
      std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre_release.empty()) text += "-" + pre_release;
  if (!build_metadata.empty()) text += "+" + build_metadata;
  return text;
}

Result<SemVer> parse_semver(std::string_view text) {
  Error invalid{"invalid semantic version `" + std::string(text) + "`"};
  SemVer version;
  std::string_view rest = text;

  // The build part goes first because it may contain "-": in "1.0.0+a-b" the dash belongs to the
  // build, not to a pre-release.
  if (std::size_t plus = rest.find('+'); plus != std::string_view::npos) {
    std::string_view build = rest.substr(plus + 1);
    if (!valid_identifiers(build, false)) return invalid;
    version.build_metadata = std::string(build);
    rest = rest.substr(0, plus);
  }
  if (std::size_t dash = rest.find('-'); dash != std::string_view::npos) {
    std::string_view pre = rest.substr(dash + 1);
    if (!valid_identifiers(pre, true)) return invalid;
    version.pre_release = std::string(pre);
    rest = rest.substr(0, dash);
  }

  std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    std::size_t dot = rest.find('.');
    bool last = i == 2;
    if (last != (dot == std::string_view::npos)) return invalid;
    if (!parse_number(rest.substr(0, dot), *parts[i])) return invalid;
    rest = last ? std::string_view{} : rest.substr(dot + 1);
  }
  return version;
}

}  // namespace zarv::app
