/*
 * Closes the encryption dialog in the way its current step needs and copies the recovery key to
 * the clipboard.
 */
#include "features/sync/env_dialog.h"

#include "app/selvor_app.h"
#include "app/services/app_services.h"
#include "features/settings/settings.h"
#include "features/sync/git_sync_services.h"
#include "features/sync/sync_panel_services.h"
#include "gui/platform/platform.h"

namespace selvor::sync {

void dismiss_env_dialog(SelvorApp &app) {
  auto &sync = app.services.git_sync;
  if (!sync)
    return;
  // Steps below 7 belong to no dialog card, so closing leaves them alone. Step 9, work in
  // progress, is cancelled like a form.
  const std::uint8_t step = sync->sync_settings_view(app).state;
  if (step < 7)
    return;
  if (step == 10)
    sync->dismiss_recovery_key(app);
  else if (!shell::subform_shows_env_step(app))
    sync->cancel_sync_operation(app);
}

void copy_recovery_key(SelvorApp &app, gui::Context<SelvorApp> &cx, const std::string &key) {
  cx.app().platform().write_to_clipboard(key);
  if (app.services.sync_panel)
    app.services.sync_panel->show_sync_message(app, "Copied the recovery key");
}

} // namespace selvor::sync
