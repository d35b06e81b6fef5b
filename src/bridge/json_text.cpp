/*
 * Converts between JSON text and Boost.JSON values, returning parse failures and unrepresentable
 * numbers as errors. Before writing, the whole value is walked for NaN and infinity.
 */
#include "bridge/json_text.hpp"

#include <cmath>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>

namespace zarv::bridge {
namespace {

// Recurses one call per nesting level and stops at the first bad number, so [1, [2, NaN]] is
// refused although the NaN sits in the inner array.
bool all_numbers_finite(const boost::json::value& value) {
  switch (value.kind()) {
    case boost::json::kind::double_:
      return std::isfinite(value.get_double());
    case boost::json::kind::array:
      for (const auto& item : value.get_array()) {
        if (!all_numbers_finite(item)) return false;
      }
      return true;
    case boost::json::kind::object:
      for (const auto& member : value.get_object()) {
        if (!all_numbers_finite(member.value())) return false;
      }
      return true;
    default:
      return true;
  }
}

}  // namespace

Result<boost::json::value> parse_json(std::string_view text, boost::json::storage_ptr storage) {
  boost::json::parse_options options;
  options.max_depth = kMaxJsonDepth;
  boost::system::error_code ec;
  // The overload taking an error code reports bad syntax and excess depth through ec, which is
  // then turned into the returned error.
  boost::json::value value = boost::json::parse(text, ec, std::move(storage), options);
  if (ec) return Error{ec.message()};
  return value;
}

Result<std::string> to_json_text(const boost::json::value& value) {
  if (!all_numbers_finite(value)) {
    return Error{"NaN and infinite numbers cannot be serialised to JSON"};
  }
  return boost::json::serialize(value);
}

std::string json_string_literal(std::string_view text) {
  return boost::json::serialize(boost::json::string(text));
}

}  // namespace zarv::bridge
