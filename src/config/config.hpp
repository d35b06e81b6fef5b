#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <boost/json/value.hpp>
#include <boost/url/url.hpp>

namespace zarv::app {

// ---- Window record -------------------------------------------------------------------------

// What a web view loads: a path resolved against the app base URL, an http(s) URL, or a URL of
// any other scheme.
struct AppPath {
  std::string path;
};
struct ExternalUrl {
  boost::urls::url url;
};
struct CustomSchemeUrl {
  boost::urls::url url;
};
using PageLocation = std::variant<AppPath, ExternalUrl, CustomSchemeUrl>;

// Physical-pixel margin kept free around a window placed inside the monitor's work area.
struct OverflowMargin {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
using PreventOverflow = std::variant<bool, OverflowMargin>;

enum class Theme { Light, Dark };
enum class TitleBarStyle { Visible, Transparent, Overlay };
enum class BackgroundThrottling { Disabled, Suspend, Throttle };
enum class ScrollBarStyle { Default, FluentOverlay };

struct LogicalPosition {
  double x = 0;
  double y = 0;
};

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

enum class WindowEffect {
  AppearanceBased,
  Light,
  Dark,
  Titlebar,
  Selection,
  Menu,
  Popover,
  Sidebar,
  HeaderView,
  Sheet,
  WindowBackground,
  HudWindow,
  FullScreenUi,
  Tooltip,
  ContentBackground,
  UnderWindowBackground,
  UnderPageBackground,
  Mica,
  Acrylic,
  Blur,
};
enum class WindowEffectState { FollowsWindowActiveState, Active, Inactive };

struct WindowEffects {
  std::vector<WindowEffect> effects;
  std::optional<WindowEffectState> state;
  std::optional<double> radius;
  std::optional<Rgba> color;
};

// One window and the web view inside it. Sizes and positions are logical units.
struct WindowConfig {
  std::string label = "main";
  bool create = true;
  PageLocation url = AppPath{"index.html"};
  std::optional<std::string> user_agent;
  bool drag_drop_enabled = true;
  bool center = false;
  std::optional<double> x;
  std::optional<double> y;
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  std::optional<PreventOverflow> prevent_overflow;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title = "Zarv App";
  bool fullscreen = false;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool always_on_bottom = false;
  bool always_on_top = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  std::optional<std::string> window_classname;
  std::optional<Theme> theme;
  TitleBarStyle title_bar_style = TitleBarStyle::Visible;
  std::optional<LogicalPosition> traffic_light_position;
  bool hidden_title = false;
  bool accept_first_mouse = false;
  std::optional<std::string> tabbing_identifier;
  std::optional<std::string> additional_browser_args;
  bool shadow = true;
  std::optional<WindowEffects> window_effects;
  bool incognito = false;
  std::optional<std::string> parent;
  std::optional<boost::urls::url> proxy_url;
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false;
  bool use_https_scheme = false;
  std::optional<bool> devtools;
  std::optional<Rgba> background_color;
  std::optional<BackgroundThrottling> background_throttling;
  bool javascript_disabled = false;
  bool allow_link_preview = true;
  bool disable_input_accessory_view = false;
  std::optional<std::filesystem::path> data_directory;
  std::optional<std::array<std::uint8_t, 16>> data_store_identifier;
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::Default;
  std::optional<std::string> activity_name;
  std::optional<std::string> created_by_activity_name;
  std::optional<std::string> requested_by_scene_identifier;
  bool general_autofill_enabled = true;
};

// ---- Security section ----------------------------------------------------------------------

// One policy string, or directive name to its list of sources.
using ContentSecurityPolicy =
    std::variant<std::string, std::map<std::string, std::vector<std::string>>>;

struct AssetSchemeConfig {
  bool enabled = false;
  std::vector<std::string> scope;  // allowed path patterns
};

// How the page bridge is wired: directly, or through an isolated frame first.
struct BrownfieldPattern {};
struct IsolationPattern {
  std::filesystem::path dir;
};
using BridgePattern = std::variant<BrownfieldPattern, IsolationPattern>;

// A capability given by its identifier or written out in full.
using CapabilityEntry = std::variant<std::string, boost::json::value>;

struct SecurityConfig {
  std::optional<ContentSecurityPolicy> csp;
  std::optional<ContentSecurityPolicy> dev_csp;
  bool freeze_prototype = false;
  // true: never amend served assets' policies; a list: leave those directives alone.
  std::variant<bool, std::vector<std::string>> disable_asset_csp_amendment = false;
  AssetSchemeConfig asset_scheme;
  BridgePattern pattern = BrownfieldPattern{};
  std::vector<CapabilityEntry> capabilities;
  std::optional<std::map<std::string, std::string>> headers;  // extra shell-scheme headers
};

// ---- Application, build and packaging sections ---------------------------------------------

struct TrayIconConfig {
  std::filesystem::path icon_path;
  std::optional<std::string> tooltip;
};

struct AppSection {
  std::vector<WindowConfig> windows;
  SecurityConfig security;
  std::optional<TrayIconConfig> tray_icon;
  bool macos_private_api = false;
  bool with_global_library = false;
  bool enable_gtk_app_id = false;
};

// Where the page comes from: a URL, a directory of files, or a list of files.
using FrontendLocation =
    std::variant<boost::urls::url, std::filesystem::path, std::vector<std::filesystem::path>>;

struct BuildSection {
  std::optional<FrontendLocation> frontend;
  std::optional<boost::urls::url> dev_url;
  // Build tooling settings; they have no effect on the running program.
  std::optional<std::string> runner;
  std::optional<std::string> before_dev_command;
  std::optional<std::string> before_build_command;
  std::optional<std::string> before_bundle_command;
  std::optional<std::vector<std::string>> features;
  bool remove_unused_commands = false;
  std::vector<std::filesystem::path> additional_watch_folders;
};

struct PackagingSection {
  std::vector<std::string> icons;
  std::optional<std::string> publisher;
  std::optional<std::string> copyright;
  std::optional<std::string> category;
  std::optional<std::string> short_description;
  std::optional<std::string> long_description;
};

struct Config {
  std::optional<std::string> product_name;
  std::optional<std::string> main_binary_name;
  std::optional<std::string> version;
  std::string identifier;
  AppSection app;
  BuildSection build;
  PackagingSection packaging;
  std::map<std::string, boost::json::value> component_settings;
};

// The main window of this program.
WindowConfig main_window_config();

// This program's configuration, with the frontend origin it loads.
Config program_config(boost::urls::url frontend_origin);

}  // namespace zarv::app
