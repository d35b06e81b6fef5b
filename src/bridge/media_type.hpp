#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zarv::bridge {

// Reads a Content-Type value as a media type ("type/subtype" with optional "; name=value"
// parameters) and gives its essence, "type/subtype" in lower case; nothing when the text is not
// a media type.
std::optional<std::string> media_type_essence(std::string_view text);

}  // namespace zarv::bridge
