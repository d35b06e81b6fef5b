#pragma once

#include <string>

#include <boost/json/value.hpp>

#include "app/result.hpp"

namespace zarv::bridge {

// The JSON text of a value. Fails for NaN and infinite numbers, which JSON cannot represent (the
// JSON writer would put out text that no JSON reader accepts).
Result<std::string> to_json_text(const boost::json::value& value);

// A JSON string literal holding the text.
std::string json_string_literal(std::string_view text);

}  // namespace zarv::bridge
