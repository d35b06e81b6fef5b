#pragma once

#include <webkit/webkit.h>

#include <functional>

namespace zarv::gtk::test_hooks {

// Lets the end-to-end test build change a web view's settings before the web view is made
// (for example to give it mock capture devices). The shipped program never sets it.
inline std::function<void(WebKitSettings*)> adjust_web_view_settings;

// Called with each web view the shell makes, before it loads its page.
inline std::function<void(WebKitWebView*)> adjust_web_view;

}  // namespace zarv::gtk::test_hooks
