#include "features/request/rows/row_press.h"

#include "app/selvor_app.h"
#include "gui/window/window.h"

#include <utility>

namespace selvor::ui {

gui::Div::Listener<gui::MouseDownEvent> row_press(const gui::WeakEntity<SelvorApp> &weak,
                                                  RowAction act) {
  return [weak, act = std::move(act)](const gui::MouseDownEvent &, gui::Window &w) {
    w.stop_propagation();
    (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
      act(app, cx, w);
      cx.notify();
    });
  };
}

} // namespace selvor::ui
