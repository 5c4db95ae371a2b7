/*
 * Wraps a row action in a listener that stops the press before running the action, so elements
 * around it don't react too.
 */
#include "features/request/rows/row_press.h"

#include "gui/window/window.h"

#include <utility>

namespace selvor::ui {

gui::Div::Listener<gui::MouseDownEvent> row_press(const shell::ViewUpdate &update, RowAction act) {
  return [update, act = std::move(act)](const gui::MouseDownEvent &, gui::Window &w) {
    w.stop_propagation();
    update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) { act(app, cx, w); });
  };
}

} // namespace selvor::ui
