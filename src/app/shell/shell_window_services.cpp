/*
 * Passes window actions on to the shell, attaching the seams before settings toggle, and clears a
 * pending delete with its armed time.
 */
#include "app/shell/shell_window_services.h"

#include "app/selvor_app.h"
#include "app/shell/app_menu_rows.h"

namespace selvor {

void ShellWindowServices::toggle_settings(SelvorApp &app) {
  app.shell_seams->attach(app);
  shell::toggle_settings(app.shell);
}

void ShellWindowServices::cancel_pending_delete(SelvorApp &app) {
  app.shell.overlays.pending_delete = false;
  app.pending_delete_armed_at.reset();
}

} // namespace selvor
