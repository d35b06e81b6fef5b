/*
 * Builds the application context from a frontend URL and checks what it carries: package data, an
 * empty asset table, an authority that grants nothing, and a default icon. The icon is examined
 * pixel by pixel in its raw RGBA bytes, and a URL that cannot be parsed has to end the build with
 * an exception.
 */
#include "app/app_context.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zarv::app {
namespace {

TEST(AppContext, CarriesThePackageInformationAndEmptyTables) {
  AppContext context = build_context("https://terminal.halvex.io/");
  EXPECT_EQ(context.package_info.name, "ZARV Terminal");
  EXPECT_EQ(context.package_info.version.to_string(), "0.0.1");
  EXPECT_EQ(context.package_info.authors, "ZARV");
  EXPECT_EQ(context.package_info.description, "ZARV Terminal");
  EXPECT_EQ(context.package_info.package_name, "zarv-terminal");
  EXPECT_TRUE(context.assets.empty());
  EXPECT_FALSE(context.assets.get("index.html").has_value());
  // The table is empty: no application permissions, and no command that any grant would cover.
  ASSERT_TRUE(context.authority);
  EXPECT_FALSE(context.authority->lock().has_app_acl());
  // Two plugin commands and a plain one are asked for from a local page, so even the application's
  // own page gets no access without a grant.
  for (const char* cmd : {"plugin:window|set_title", "plugin:channel|fetch", "greet"}) {
    EXPECT_FALSE(context.authority->resolve_access(cmd, "main", "main", access::LocalPage{}))
        << cmd;
  }
}

TEST(AppContext, DefaultIconIsA32PixelFigureWithTransparencyAround) {
  WindowIcon icon = build_context("https://terminal.halvex.io/").default_window_icon;
  ASSERT_EQ(icon.width, 32u);
  ASSERT_EQ(icon.height, 32u);
  ASSERT_EQ(icon.rgba.size(), 4096u);
  // Four bytes per pixel, row by row, alpha last: pixel (16, 16) has its alpha at (16 * 32 + 16) *
  // 4 + 3 = 2115. The size asserted above keeps the furthest read, (31, 31) at 4095, in range.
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

TEST(AppContext, AFrontendThatDoesNotParseStopsTheBuild) {
  EXPECT_THROW(build_context("not a url"), std::runtime_error);
}

}  // namespace
}  // namespace zarv::app
