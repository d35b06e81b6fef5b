#include <gtest/gtest.h>

#include <stdexcept>

#include "app/config.hpp"
#include "app/context.hpp"

namespace zarv::app {
namespace {

TEST(Config, MainWindowIsTheOneRecordWithItsValues) {
  Context context = build_context("https://terminal.halvex.io/");
  const Config& config = context.config;
  EXPECT_EQ(config.product_name, "ZARV Terminal");
  EXPECT_EQ(config.version, "0.0.1");
  EXPECT_EQ(config.identifier, "io.halvex.terminal");
  EXPECT_TRUE(config.component_settings.empty());
  EXPECT_FALSE(config.app.security.freeze_prototype);
  EXPECT_TRUE(config.app.security.capabilities.empty());
  EXPECT_TRUE(std::holds_alternative<BrownfieldPattern>(config.app.security.pattern));
  EXPECT_EQ(config.packaging.icons,
            (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                      "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico"}));

  ASSERT_EQ(config.app.windows.size(), 1u);
  const WindowConfig& main = config.app.windows[0];
  EXPECT_EQ(main.label, "main");
  EXPECT_TRUE(main.create);
  EXPECT_EQ(std::get<AppPath>(main.url).path, "index.html");
  EXPECT_EQ(main.title, "ZARV Terminal");
  EXPECT_EQ(main.width, 1440);
  EXPECT_EQ(main.height, 900);
  EXPECT_EQ(main.min_width, 1024);
  EXPECT_EQ(main.min_height, 680);
  EXPECT_FALSE(main.max_width || main.max_height || main.x || main.y);
  EXPECT_FALSE(main.center || main.incognito || main.zoom_hotkeys_enabled ||
               main.javascript_disabled || main.data_store_identifier);
  EXPECT_TRUE(main.resizable && main.decorations && main.shadow && main.visible && main.focus &&
              main.allow_link_preview && main.drag_drop_enabled);
  EXPECT_EQ(main.title_bar_style, TitleBarStyle::Visible);
}

TEST(Context, CarriesThePackageInformationAndEmptyTables) {
  Context context = build_context("https://terminal.halvex.io/");
  EXPECT_EQ(context.package_info.name, "ZARV Terminal");
  EXPECT_EQ(context.package_info.version.to_string(), "0.0.1");
  EXPECT_EQ(context.package_info.authors, "ZARV");
  EXPECT_EQ(context.package_info.description, "ZARV Terminal");
  EXPECT_EQ(context.package_info.package_name, "zarv-terminal");
  EXPECT_TRUE(context.assets.empty());
  EXPECT_FALSE(context.assets.get("index.html").has_value());
  EXPECT_FALSE(context.permissions.has_app_acl);
  EXPECT_TRUE(context.permissions.allowed.empty() && context.permissions.denied.empty());
}

TEST(Context, DefaultIconIsA32PixelFigureWithTransparencyAround) {
  WindowIcon icon = build_context("https://terminal.halvex.io/").default_window_icon;
  ASSERT_EQ(icon.width, 32u);
  ASSERT_EQ(icon.height, 32u);
  ASSERT_EQ(icon.rgba.size(), 4096u);
  auto alpha = [&](int x, int y) { return icon.rgba[(y * 32 + x) * 4 + 3]; };
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(alpha(i, 0), 0);
    EXPECT_EQ(alpha(0, i), 0);
    EXPECT_EQ(alpha(i, 31), 0);
    EXPECT_EQ(alpha(31, i), 0);
  }
  EXPECT_EQ(alpha(16, 16), 255);
  // The figure is drawn in more than one colour.
  auto rgb = [&](int x, int y) {
    const auto* p = &icon.rgba[(y * 32 + x) * 4];
    return (p[0] << 16) | (p[1] << 8) | p[2];
  };
  EXPECT_NE(rgb(11, 12), rgb(5, 5));
}

TEST(Context, AFrontendThatDoesNotParseStopsTheBuild) {
  EXPECT_THROW(build_context("not a url"), std::runtime_error);
}

}  // namespace
}  // namespace zarv::app
