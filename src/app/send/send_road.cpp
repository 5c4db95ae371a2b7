/*
 * Links the send state to the root object and application, then raises the cancel flags at quit
 * through a weak handle that does not keep the root alive.
 */
#include "app/send/send_road.h"

#include "app/selvor_app.h"

namespace selvor::send {

void attach_send_road(gui::App &cx, const gui::Entity<SelvorApp> &entity) {
  auto weak = entity.downgrade();
  (void)entity.update([&](SelvorApp &app, gui::Context<SelvorApp> &) {
    app.sends.self = weak;
    app.sends.gui_app = &cx;
  });
  cx.on_quit([weak]() -> gui::Task<void> {
    (void)weak.update([](SelvorApp &app, gui::Context<SelvorApp> &) {
      for (auto &[id, flag] : app.sends.cancel_handles)
        flag->store(true);
    });
    co_return;
  });
}

} // namespace selvor::send
