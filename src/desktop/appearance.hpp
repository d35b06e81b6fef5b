#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "config/config.hpp"

namespace zarv::desktop {

enum class ColorScheme { NoPreference, PreferDark, PreferLight };
enum class Contrast { NoPreference, High };

// What the desktop says about how applications should look.
struct DesktopAppearance {
  ColorScheme color_scheme = ColorScheme::NoPreference;
  Contrast contrast = Contrast::NoPreference;
  bool operator==(const DesktopAppearance&) const = default;
};

// The namespace of the desktop's settings that holds its appearance keys.
inline constexpr std::string_view kAppearanceNamespace = "org.freedesktop.appearance";

// Takes one of the desktop's settings ("color-scheme": 0 no preference, 1 prefer dark, 2 prefer
// light; "contrast": 0 no preference, 1 higher contrast) into `appearance`. An unknown value counts
// as no preference; other namespaces and keys change nothing. True when `appearance` changed.
bool take_setting(DesktopAppearance& appearance, std::string_view setting_namespace,
                  std::string_view key, std::uint32_t value);

// How the toolkit is to draw the shell's widgets and pages.
struct ToolkitStyle {
  std::optional<bool> dark;  // none: the toolkit's own default
  bool high_contrast = false;
  bool operator==(const ToolkitStyle&) const = default;
};

// The style for the desktop's appearance; a theme the window record forces wins over the desktop's
// colour scheme.
ToolkitStyle toolkit_style(const DesktopAppearance& appearance,
                           std::optional<app::Theme> forced_theme);

}  // namespace zarv::desktop
