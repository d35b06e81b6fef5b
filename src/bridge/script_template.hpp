#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <boost/json/value.hpp>

#include "base/result.hpp"

namespace zarv::bridge {

// What fills a script template. A placeholder is a string literal of its own, so that a template
// is valid JavaScript as it stands: the value placeholder "{{name}}" (quotes included) becomes the
// JSON text of values[name], the raw placeholder "{{raw:name}}" becomes raw[name] verbatim.
struct TemplateArgs {
  std::map<std::string, boost::json::value, std::less<>> values;
  std::map<std::string, std::string, std::less<>> raw;
};

// The JSON text of a value, usable as a JavaScript literal. Fails for a value that has no
// faithful JSON text: a string or object key that is not valid UTF-8, or a number that is not
// finite.
Result<std::string> json_literal(const boost::json::value& value);

// Replaces every placeholder of the template in one pass; inserted text is never scanned for
// placeholders again. A placeholder without an argument, or a value without a JSON text, fails.
// Text that only looks like a placeholder ("{{" and "}}" without the quotes around them, or
// anything but a name between them) is kept as it is.
Result<std::string> render_template(std::string_view text, const TemplateArgs& args);

}  // namespace zarv::bridge
