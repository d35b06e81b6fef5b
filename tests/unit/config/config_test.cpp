#include <gtest/gtest.h>

#include <boost/url/parse.hpp>

#include "config/config.hpp"

namespace zarv::app {
namespace {

TEST(Config, MainWindowIsTheOneRecordWithItsValues) {
  const Config config =
      program_config(boost::urls::url(*boost::urls::parse_uri("https://terminal.halvex.io/")));
  EXPECT_EQ(config.product_name, "ZARV Terminal");
  EXPECT_EQ(config.version, "0.0.1");
  EXPECT_EQ(config.identifier, "io.halvex.terminal");
  EXPECT_TRUE(config.component_settings.empty());
  EXPECT_FALSE(config.app.security.freeze_prototype);
  EXPECT_TRUE(config.app.security.capabilities.empty());
  EXPECT_TRUE(std::holds_alternative<BrownfieldPattern>(config.app.security.pattern));
  EXPECT_EQ(
      config.packaging.icons,
      (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                "icons/icon.icns", "icons/icon.ico"}));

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

}  // namespace
}  // namespace zarv::app
