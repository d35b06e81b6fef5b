#pragma once

#include <variant>

#include <boost/url/url.hpp>

namespace zarv::access {

// Where a request came from, classified once before the access check: a local page, or a remote
// page with its URL.
struct LocalPage {};
struct RemotePage {
  boost::urls::url url;
};
using RequestOrigin = std::variant<LocalPage, RemotePage>;

}  // namespace zarv::access
