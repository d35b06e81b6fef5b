#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <boost/json/value.hpp>

#include "base/result.hpp"

namespace zarv::bridge {

// The deepest nesting of arrays and objects that the page's JSON may have. Deeper text is refused
// at parse time: copying and freeing a value recurse once per level.
inline constexpr std::size_t kMaxJsonDepth = 1024;

// Parses JSON text from the page, nested at most kMaxJsonDepth deep, into the storage given (the
// default heap when none is); a failure carries the parser's message.
Result<boost::json::value> parse_json(std::string_view text, boost::json::storage_ptr storage = {});

// The JSON text of a value. Fails for NaN and infinite numbers, which JSON cannot represent (the
// JSON writer would put out text that no JSON reader accepts).
Result<std::string> to_json_text(const boost::json::value& value);

// A JSON string literal holding the text.
std::string json_string_literal(std::string_view text);

}  // namespace zarv::bridge
