#pragma once

#include "app/selvor_app.h"
#include "gui/element/media.h"
#include "gui/window/window.h"
#include "shell/tab_metrics.h"

namespace selvor::ui {

// Reports a panel's tab row left edge to the shell's tab metrics, redrawing when it moved.
inline gui::Canvas tab_row_probe(gui::WeakEntity<SelvorApp> weak, shell::PanelKind panel) {
  return gui::canvas(
      [weak, panel](gui::Bounds b, gui::Window &w) {
        bool moved = false;
        (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
          moved = shell::record_tab_row_x(a.shell, panel, b.left());
        });
        if (moved)
          w.refresh();
      },
      {});
}

} // namespace selvor::ui
