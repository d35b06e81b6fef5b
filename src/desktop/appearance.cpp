/*
 * Folds desktop settings, one at a time, into a DesktopAppearance, from which toolkit_style
 * derives what the toolkit is told.
 */
#include "desktop/appearance.hpp"

namespace zarv::desktop {

bool take_setting(DesktopAppearance& appearance, std::string_view setting_namespace,
                  std::string_view key, std::uint32_t value) {
  if (setting_namespace != kAppearanceNamespace) return false;
  // The copy lets the result report a real change, so receiving the same value twice returns false
  // the second time.
  DesktopAppearance before = appearance;
  if (key == "color-scheme") {
    appearance.color_scheme = value == 1   ? ColorScheme::PreferDark
                              : value == 2 ? ColorScheme::PreferLight
                                           : ColorScheme::NoPreference;
  } else if (key == "contrast") {
    appearance.contrast = value == 1 ? Contrast::High : Contrast::NoPreference;
  }
  return appearance != before;
}

ToolkitStyle toolkit_style(const DesktopAppearance& appearance,
                           std::optional<app::Theme> forced_theme) {
  ToolkitStyle style;
  // With neither a forced theme nor a desktop preference, dark stays unset. Contrast follows the
  // desktop even when the theme is forced.
  if (forced_theme) {
    style.dark = *forced_theme == app::Theme::Dark;
  } else if (appearance.color_scheme != ColorScheme::NoPreference) {
    style.dark = appearance.color_scheme == ColorScheme::PreferDark;
  }
  style.high_contrast = appearance.contrast == Contrast::High;
  return style;
}

}  // namespace zarv::desktop
