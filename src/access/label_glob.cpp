#include "access/label_glob.hpp"

#include <cstdint>
#include <optional>
#include <vector>

#include "base/text.hpp"

namespace zarv::access {
namespace {

using CodePoint = std::int32_t;

// Ill-formed bytes become values above the code point range, one per byte, so that they only
// ever match themselves.
std::vector<CodePoint> code_points(std::string_view text) {
  std::vector<CodePoint> points;
  base::for_each_utf8(text, [&points](CodePoint c, std::string_view sequence) {
    if (c >= 0) {
      points.push_back(c);
    } else {
      for (char byte : sequence) points.push_back(0x110000 + static_cast<std::uint8_t>(byte));
    }
    return true;
  });
  return points;
}

struct Pattern {
  std::vector<CodePoint> points;
  bool classes = true;  // "?" and "[...]" are special
};

// Whether the set starting at points[at] (the "[") matches c; gives the index after its "]", or
// nothing when the "[" has no closing "]".
std::optional<std::size_t> match_set(const std::vector<CodePoint>& points, std::size_t at,
                                     CodePoint c, bool& matched) {
  std::size_t i = at + 1;
  bool negated = i < points.size() && (points[i] == '!' || points[i] == '^');
  if (negated) ++i;
  bool found = false;
  bool first = true;
  for (; i < points.size(); ++i) {
    if (points[i] == ']' && !first) {
      matched = found != negated;
      return i + 1;
    }
    first = false;
    CodePoint low = points[i];
    CodePoint high = low;
    if (i + 2 < points.size() && points[i + 1] == '-' && points[i + 2] != ']') {
      high = points[i + 2];
      i += 2;
    }
    if (low <= c && c <= high) found = true;
  }
  return std::nullopt;
}

bool matches(const Pattern& pattern, const std::vector<CodePoint>& text) {
  const auto& p = pattern.points;
  std::size_t pi = 0, ti = 0;
  // The last "*" seen and the text position it was tried at, for backtracking.
  std::optional<std::size_t> star_p;
  std::size_t star_t = 0;
  while (ti < text.size()) {
    if (pi < p.size() && p[pi] == '*') {
      star_p = ++pi;
      star_t = ti;
      continue;
    }
    if (pi < p.size()) {
      if (pattern.classes && p[pi] == '?') {
        ++pi;
        ++ti;
        continue;
      }
      if (pattern.classes && p[pi] == '[') {
        bool set_matched = false;
        if (auto next = match_set(p, pi, text[ti], set_matched)) {
          if (set_matched) {
            pi = *next;
            ++ti;
            continue;
          }
        } else if (p[pi] == text[ti]) {
          ++pi;
          ++ti;
          continue;
        }
      } else if (p[pi] == text[ti]) {
        ++pi;
        ++ti;
        continue;
      }
    }
    if (!star_p) return false;
    pi = *star_p;
    ti = ++star_t;
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace

bool label_glob_matches(std::string_view pattern, std::string_view label) {
  return matches(Pattern{code_points(pattern), true}, code_points(label));
}

bool star_pattern_matches(std::string_view pattern, std::string_view text) {
  return matches(Pattern{code_points(pattern), false}, code_points(text));
}

}  // namespace zarv::access
