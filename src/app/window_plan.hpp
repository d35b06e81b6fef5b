#pragma once

#include <functional>
#include <string_view>

#include "app/platform.hpp"
#include "base/result.hpp"
#include "config/config.hpp"

namespace zarv::app {

// Looks up whether a label is taken by a window or by a webview.
struct LabelLookup {
  std::function<bool(std::string_view)> window_exists;
  std::function<bool(std::string_view)> webview_exists;
};

// Checks a window record and works out what the platform must build: the label, the parent, the
// page URL, the proxy; creates the data directory when one is named. Nothing native is created.
Result<WindowPlan> plan_window(const WindowConfig& record, const boost::urls::url_view& base,
                               const LabelLookup& labels);

}  // namespace zarv::app
