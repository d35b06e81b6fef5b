#pragma once

#include <string_view>

namespace zarv::access {

// Matches a window or webview label against a glob pattern, code point by code point: "*" matches
// any run (also across "/" and ":"), "?" one code point, "[...]" one code point of a set with
// "a-z" ranges, negated by a leading "!" or "^". A "[" without its "]" is an ordinary character.
bool label_glob_matches(std::string_view pattern, std::string_view label);

// Matches text against a pattern in which only "*" is special (any run, possibly empty).
bool star_pattern_matches(std::string_view pattern, std::string_view text);

}  // namespace zarv::access
