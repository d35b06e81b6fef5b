/*
 * Checks a window record and turns it into a WindowPlan, stopping at the first check that fails.
 * Labels and parent are tested against the existing windows, then the URL is resolved and the
 * proxy scheme checked. Creating the data directory comes last, so a record refused earlier leaves
 * nothing on disk.
 */
#include "app/window_plan.hpp"

#include <filesystem>
#include <system_error>

#include "app/page_url.hpp"
#include "base/url.hpp"
#include "config/label.hpp"

namespace zarv::app {

Result<WindowPlan> plan_window(const WindowConfig& record, const boost::urls::url_view& base,
                               const LabelLookup& labels) {
  if (!is_valid_label(record.label)) return Error{std::string(kInvalidLabelMessage)};
  if (labels.window_exists(record.label)) {
    return Error{"a window with label `" + record.label + "` already exists"};
  }
  if (labels.webview_exists(record.label)) {
    return Error{"a webview with label `" + record.label + "` already exists"};
  }
  if (record.parent && !labels.window_exists(*record.parent)) return Error{"window not found"};

  auto url = resolve_page_url(record.url, base);
  if (!url) return url.error();

  if (record.proxy_url) {
    std::string_view scheme = record.proxy_url->scheme();
    if (scheme != "http" && scheme != "socks5") return Error{"Invalid proxy url"};
  }
  if (record.data_directory) {
    std::error_code error;
    // A directory that already exists is not an error.
    std::filesystem::create_directories(*record.data_directory, error);
    if (error) {
      return Error{"failed to create data directory `" + record.data_directory->string() +
                   "`: " + error.message()};
    }
  }

  // The plan points at the caller's record, which must outlive it. The scripts are filled in
  // afterwards by Shell::create_window.
  return WindowPlan{.record = &record,
                    .label = record.label,
                    .url = std::string(url.value().buffer()),
                    .window_origin = base::window_origin(url.value()),
                    .init_scripts = {}};
}

}  // namespace zarv::app
