/*
 * Feeds desktop settings into an appearance record and derives the toolkit's style from it.
 * take_setting updates the record in place and returns whether it changed, which tells a real
 * change from a repeated or foreign setting. toolkit_style then combines the record with an
 * optional forced theme, which overrides the colour scheme but not the contrast.
 */
#include "desktop/appearance.hpp"

#include <gtest/gtest.h>

namespace zarv::desktop {
namespace {

TEST(DesktopAppearance, TakesTheAppearanceKeysOfTheDesktopsSettings) {
  DesktopAppearance appearance;
  EXPECT_TRUE(take_setting(appearance, kAppearanceNamespace, "color-scheme", 1));
  EXPECT_EQ(appearance.color_scheme, ColorScheme::PreferDark);
  EXPECT_FALSE(take_setting(appearance, kAppearanceNamespace, "color-scheme", 1));
  EXPECT_TRUE(take_setting(appearance, kAppearanceNamespace, "color-scheme", 2));
  EXPECT_EQ(appearance.color_scheme, ColorScheme::PreferLight);
  EXPECT_TRUE(take_setting(appearance, kAppearanceNamespace, "contrast", 1));
  EXPECT_EQ(appearance.contrast, Contrast::High);

  // Values the desktop may add later count as no preference.
  EXPECT_TRUE(take_setting(appearance, kAppearanceNamespace, "color-scheme", 7));
  // The record holds High here, so falling back to no preference is itself a change and returns
  // true.
  EXPECT_TRUE(take_setting(appearance, kAppearanceNamespace, "contrast", 2));
  EXPECT_EQ(appearance, DesktopAppearance{});

  // Other keys and namespaces change nothing.
  EXPECT_FALSE(take_setting(appearance, kAppearanceNamespace, "accent-color", 1));
  EXPECT_FALSE(take_setting(appearance, "org.gnome.desktop.interface", "color-scheme", 1));
  // The namespace must match in full; one that merely starts with the right name is refused.
  EXPECT_FALSE(take_setting(appearance, "org.freedesktop.appearance.x", "contrast", 1));
  EXPECT_EQ(appearance, DesktopAppearance{});
}

TEST(ToolkitStyle, FollowsTheDesktopUnlessTheRecordForcesATheme) {
  using enum ColorScheme;
  struct Case {
    ColorScheme scheme;
    std::optional<app::Theme> forced;
    // Empty when neither the desktop nor a forced theme decides; false is a definite choice of
    // light.
    std::optional<bool> dark;
  };
  for (const Case& c : {
           Case{NoPreference, std::nullopt, std::nullopt},
           Case{PreferDark, std::nullopt, true},
           Case{PreferLight, std::nullopt, false},
           Case{PreferDark, app::Theme::Light, false},
           Case{PreferLight, app::Theme::Dark, true},
           Case{NoPreference, app::Theme::Dark, true},
       }) {
    for (Contrast contrast : {Contrast::NoPreference, Contrast::High}) {
      ToolkitStyle style = toolkit_style({c.scheme, contrast}, c.forced);
      EXPECT_EQ(style.dark, c.dark) << static_cast<int>(c.scheme);
      // A forced theme leaves the desktop's contrast in force.
      EXPECT_EQ(style.high_contrast, contrast == Contrast::High);
    }
  }
}

}  // namespace
}  // namespace zarv::desktop
