#pragma once

#include <gtk/gtk.h>

#include <optional>

#include "desktop/menu_model.hpp"

namespace zarv::gtk {

// The About dialog: one at a time, showing only what the About information sets.
class AboutPanel {
 public:
  AboutPanel() = default;
  AboutPanel(const AboutPanel&) = delete;
  AboutPanel& operator=(const AboutPanel&) = delete;
  ~AboutPanel();

  void show(GtkApplication* application, const std::optional<desktop::AboutInfo>& about);

 private:
  GtkWindow* dialog_ = nullptr;  // weak: cleared when the dialog goes away
};

}  // namespace zarv::gtk
