/*
 * Turns POSIX locale names into language tags for the web engine. language_tags passes each name
 * to tag_of, which strips the parts from the right, checks language and territory, and joins what
 * is left with hyphens. Names without a tag are skipped, and the order of the rest is kept.
 */
#include "desktop/language_tags.hpp"

#include <algorithm>
#include <optional>

namespace zarv::desktop {
namespace {

bool all_of(std::string_view text, bool (*is)(char)) {
  // std::all_of is true for an empty range, hence the separate test.
  return !text.empty() && std::all_of(text.begin(), text.end(), is);
}

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::string cased(std::string_view text, bool upper) {
  std::string result(text);
  for (char& c : result) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

// The script subtag that a locale's modifier names; other modifiers ("euro") name none.
std::string_view script_of(std::string_view modifier) {
  if (modifier == "latin") return "Latn";
  if (modifier == "cyrillic") return "Cyrl";
  if (modifier == "devanagari") return "Deva";
  return {};
}

// "sr_RS.UTF-8@latin" loses "latin", then ".UTF-8", then splits into "sr" and "RS", giving
// "sr-Latn-RS". Cutting in another order would leave the codeset or modifier stuck to the
// territory, which would then be refused.
std::optional<std::string> tag_of(std::string_view name) {
  std::string_view modifier;
  if (std::size_t at = name.find('@'); at != std::string_view::npos) {
    modifier = name.substr(at + 1);
    name = name.substr(0, at);
  }
  if (std::size_t dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  std::string_view territory;
  if (std::size_t underscore = name.find('_'); underscore != std::string_view::npos) {
    territory = name.substr(underscore + 1);
    name = name.substr(0, underscore);
  }
  // The length test is what drops "C" and "POSIX".
  if (name.size() < 2 || name.size() > 3 || !all_of(name, is_letter)) return std::nullopt;
  std::string tag = cased(name, false);
  if (std::string_view script = script_of(modifier); !script.empty()) {
    tag += '-';
    tag += script;
  }
  // An empty territory, as in "fr_", is ignored, but a malformed one rejects the whole name. Two
  // letters or three digits are accepted, so "es_419" gives "es-419".
  if (!territory.empty()) {
    bool region = (territory.size() == 2 && all_of(territory, is_letter)) ||
                  (territory.size() == 3 && all_of(territory, is_digit));
    if (!region) return std::nullopt;
    tag += '-';
    tag += cased(territory, true);
  }
  return tag;
}

}  // namespace

std::vector<std::string> language_tags(const std::vector<std::string_view>& locale_names) {
  std::vector<std::string> tags;
  for (std::string_view name : locale_names) {
    std::optional<std::string> tag = tag_of(name);
    // Duplicates are compared after conversion, so "fr_FR" and "fr_FR.UTF-8" yield one entry, at
    // the earlier position.
    if (tag && std::find(tags.begin(), tags.end(), *tag) == tags.end()) {
      tags.push_back(std::move(*tag));
    }
  }
  if (tags.empty()) tags.emplace_back("en-US");
  return tags;
}

}  // namespace zarv::desktop
