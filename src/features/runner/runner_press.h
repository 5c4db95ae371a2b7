#pragma once

#include "gui/element/div.h"
#include "gui/window/window.h"
#include "shell/view_update.h"

#include <utility>

namespace selvor::runner {

// A left press that stops there, runs `fn(app, cx)` through `update` and redraws. The page's
// controls act on the press, not on press and release, as every other button of the window does.
template <class F>
gui::Div::Listener<gui::MouseDownEvent> on_press(shell::ViewUpdate update, F fn) {
  return [update = std::move(update), fn = std::move(fn)](const gui::MouseDownEvent &,
                                                          gui::Window &w) {
    w.stop_propagation();
    update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) { fn(a, cx); });
    w.refresh();
  };
}

} // namespace selvor::runner
