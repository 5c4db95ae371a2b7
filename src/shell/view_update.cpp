/*
 * Lets views change the app through a weak handle, and reports an element's painted bounds through
 * a similar handle.
 */
#include "shell/view_update.h"

#include "app/selvor_app.h"
#include "gui/window/window.h"
#include "shell/attach_shell.h"

#include <utility>

namespace selvor::shell {

ViewUpdate view_update_of(gui::Context<SelvorApp> &cx) {
  return [weak = cx.weak_self()](const AppChange &fn) {
    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &c) {
      attach_shell(a, c);
      fn(a, c);
      c.notify();
    });
  };
}

// `quiet` must not come from `view_update_of`: that one notifies on every call.
gui::Canvas bounds_probe(const ViewUpdate &quiet,
                         std::function<bool(SelvorApp &, gui::Bounds)> record) {
  return gui::canvas(
      [quiet, record = std::move(record)](gui::Bounds b, gui::Window &w) {
        // Stays false when `quiet` runs nothing, so no refresh follows.
        bool moved = false;
        quiet([&](SelvorApp &a, gui::Context<SelvorApp> &) { moved = record(a, b); });
        if (moved)
          w.refresh();
      },
      {});
}

} // namespace selvor::shell
