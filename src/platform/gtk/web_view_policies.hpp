#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <string>

#include "app/platform.hpp"

namespace zarv::gtk {

// Connects what the shell decides on the page's behalf: navigations, new windows, downloads (and
// the context menu items that would ask for them), script dialogs, file choosers, permissions,
// and the reload after the page's process ends.
void attach_web_view_policies(WebKitWebView* web_view, GtkWindow* window, std::string label,
                              std::string window_origin, app::PlatformEvents& events);

// The window origin the web view was created with; "null" for a web view the shell did not make.
std::string window_origin_of(WebKitWebView* web_view);

// The label of a web view the shell made; empty for any other.
std::string label_of(WebKitWebView* web_view);

// Saves nothing that a network session would download.
void refuse_downloads(WebKitNetworkSession* session);

}  // namespace zarv::gtk
