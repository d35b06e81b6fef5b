/*
 * Reads a media type from left to right: each helper removes what it accepted from the front of
 * the shared view, so the calls must follow the order of the grammar. Parameters are checked but
 * left out of the result.
 */
#include "bridge/media_type.hpp"

#include "base/text.hpp"
#include "bridge/http_message.hpp"

namespace zarv::bridge {
namespace {

// Reads a run of token characters at the front of text.
std::string_view take_token(std::string_view& text) {
  std::size_t n = 0;
  while (n < text.size() && is_token_char(text[n])) ++n;
  std::string_view token = text.substr(0, n);
  text.remove_prefix(n);
  return token;
}

void skip_whitespace(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
}

bool take_quoted_string(std::string_view& text) {
  if (text.empty() || text.front() != '"') return false;
  for (std::size_t i = 1; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c == '"') {
      text.remove_prefix(i + 1);
      return true;
    }
    if (c == '\\') {
      // A backslash takes the next character with it, so an escaped quote does not end the string;
      // a backslash at the very end leaves the string unclosed and fails.
      if (++i == text.size()) return false;
      continue;
    }
    if (c != '\t' && (c < 0x20 || c == 0x7F)) return false;
  }
  return false;
}

}  // namespace

std::optional<std::string> media_type_essence(std::string_view text) {
  skip_whitespace(text);
  std::string_view type = take_token(text);
  if (type.empty() || text.empty() || text.front() != '/') return std::nullopt;
  text.remove_prefix(1);
  std::string_view subtype = take_token(text);
  if (subtype.empty()) return std::nullopt;

  skip_whitespace(text);
  while (!text.empty()) {
    if (text.front() != ';') return std::nullopt;
    text.remove_prefix(1);
    skip_whitespace(text);
    // Empty parameters are tolerated, so "text/plain;" and "text/plain;;a=b" are both accepted.
    if (text.empty() || text.front() == ';') continue;
    if (take_token(text).empty() || text.empty() || text.front() != '=') return std::nullopt;
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '"') {
      if (!take_quoted_string(text)) return std::nullopt;
    } else if (take_token(text).empty()) {
      return std::nullopt;
    }
    skip_whitespace(text);
  }
  // For example, "Application/JSON; charset=utf-8" gives "application/json".
  return base::ascii_lowercase(type) + "/" + base::ascii_lowercase(subtype);
}

}  // namespace zarv::bridge
