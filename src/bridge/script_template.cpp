/*
 * Fills script templates with JSON literals or verbatim text. render_template searches for an
 * opening quote and braces, lets read_placeholder decide whether a placeholder really starts
 * there, and copies the text in between unchanged. Values go through json_literal, which asks
 * unwritable for a reason to refuse before it serialises. The first failure ends the rendering,
 * and the partial output is discarded.
 */
#include "bridge/script_template.hpp"

#include <cmath>
#include <optional>

#include <boost/json/serialize.hpp>

#include "base/text.hpp"

namespace zarv::bridge {
namespace {

// Why the value has no faithful JSON text, or nothing when it has one.
std::optional<std::string> unwritable(const boost::json::value& value) {
  // Arrays and objects are searched depth first, and the first reason found is passed up
  // unchanged. The default covers null, booleans and integers, which can always be written.
  switch (value.kind()) {
    case boost::json::kind::string:
      if (!base::is_valid_utf8(value.get_string())) return "a string is not valid UTF-8";
      return std::nullopt;
    case boost::json::kind::double_:
      if (!std::isfinite(value.get_double())) return "a number is not finite";
      return std::nullopt;
    case boost::json::kind::array:
      for (const auto& element : value.get_array()) {
        if (auto why = unwritable(element)) return why;
      }
      return std::nullopt;
    case boost::json::kind::object:
      for (const auto& member : value.get_object()) {
        if (!base::is_valid_utf8(member.key())) return "an object key is not valid UTF-8";
        if (auto why = unwritable(member.value())) return why;
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The name is a view into the template text, so it must not outlive that text.
struct Placeholder {
  std::string_view name;
  bool raw = false;
  std::size_t length = 0;  // of the whole placeholder, quotes included
};

// The placeholder that starts at text[0] ("\"{{"), if the text there is one.
std::optional<Placeholder> read_placeholder(std::string_view text) {
  constexpr std::string_view kRawPrefix = "raw:";
  Placeholder placeholder;
  // The caller has already matched the three opening characters. For "{{raw:id}}" start moves from
  // 3 to 7, end stops at 9 and the length is 12.
  std::size_t start = 3;
  if (text.substr(start, kRawPrefix.size()) == kRawPrefix) {
    placeholder.raw = true;
    start += kRawPrefix.size();
  }
  std::size_t end = start;
  while (end < text.size() && is_name_char(text[end])) ++end;
  // An empty name is refused here, as is one cut short by a character outside a-z, 0-9 and
  // underscore.
  if (end == start || text.substr(end, 3) != "}}\"") return std::nullopt;
  placeholder.name = text.substr(start, end - start);
  placeholder.length = end + 3;
  return placeholder;
}

}  // namespace

Result<std::string> json_literal(const boost::json::value& value) {
  // Checked first, because serialize returns a plain string and has no error result to report such
  // a value with.
  if (auto why = unwritable(value)) {
    return Error{"cannot write the value as JSON: " + *why};
  }
  return boost::json::serialize(value);
}

Result<std::string> render_template(std::string_view text, const TemplateArgs& args) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t open = text.find("\"{{", pos);
    if (open == std::string_view::npos) break;
    auto placeholder = read_placeholder(text.substr(open));
    if (!placeholder) {
      // Steps past the quote alone, so a real placeholder that begins within the rejected text is
      // still found: in "{{"{{id}}" the search resumes at 1 and matches at 3.
      out.append(text.substr(pos, open + 1 - pos));
      pos = open + 1;
      continue;
    }
    out.append(text.substr(pos, open - pos));
    std::string shown = std::string(text.substr(open, placeholder->length));
    if (placeholder->raw) {
      auto arg = args.raw.find(placeholder->name);
      if (arg == args.raw.end()) return Error{"template placeholder " + shown + " has no text"};
      out.append(arg->second);
    } else {
      auto arg = args.values.find(placeholder->name);
      if (arg == args.values.end()) return Error{"template placeholder " + shown + " has no value"};
      auto literal = json_literal(arg->second);
      if (!literal) return Error{"template placeholder " + shown + ": " + literal.error().message};
      out.append(literal.value());
    }
    // The position counts in the template, not in the output, which is why inserted text is not
    // scanned.
    pos = open + placeholder->length;
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace zarv::bridge
