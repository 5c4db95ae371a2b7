#pragma once

#include "app/selvor_app.h"
#include "gui/core/entity.h"
#include "gui/window/window.h"
#include "shell/attach_shell.h"

#include <utility>

namespace selvor::ui {

using AppHandle = gui::WeakEntity<SelvorApp>;

// Runs `fn(app, cx)` on the live root object and redraws; nothing once it is gone.
template <class F> void with_app(const AppHandle &weak, gui::Window &w, F &&fn) {
  (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) {
    attach_shell(a);
    fn(a, cx);
    cx.notify();
  });
  w.refresh();
}

// A left-press listener that stops the press there and runs `fn` on the root object.
template <class F> auto on_left_press(AppHandle weak, F fn) {
  return [weak = std::move(weak), fn = std::move(fn)](const gui::MouseDownEvent &, gui::Window &w) {
    w.stop_propagation();
    with_app(weak, w, [&](SelvorApp &a, gui::Context<SelvorApp> &cx) { fn(a, cx, w); });
  };
}

} // namespace selvor::ui
