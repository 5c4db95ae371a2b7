/*
 * Builds a canvas that reports its left edge through `measure` and asks for a redraw only when
 * record_tab_row returns true, so a still row causes none.
 */
#include "features/request/panels/tab_row_probe.h"

#include "features/request/panels/page_actions.h"
#include "gui/window/window.h"

namespace selvor::ui {

gui::Canvas tab_row_probe(const shell::ViewUpdate &measure, shell::PanelKind panel) {
  return gui::canvas(
      [measure, panel](gui::Bounds b, gui::Window &w) {
        bool moved = false;
        measure([&](SelvorApp &a, gui::Context<SelvorApp> &) {
          moved = panels::record_tab_row(a, panel, b.left());
        });
        if (moved)
          w.refresh();
      },
      {});
}

} // namespace selvor::ui
