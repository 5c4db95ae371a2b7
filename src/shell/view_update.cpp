#include "shell/view_update.h"

#include "app/selvor_app.h"
#include "shell/attach_shell.h"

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

} // namespace selvor::shell
