#pragma once

#include "gui/core/app.h"

#include <string>

namespace selvor {
struct SelvorApp;
}

namespace selvor::sync {

// The encryption dialog's close button, a press beside its card and Escape: the recovery key
// is put away; any other key step is cancelled unless the settings page shows it inline.
void dismiss_env_dialog(SelvorApp &app);
// Copy: the recovery key goes to the clipboard and the sync's message says so.
void copy_recovery_key(SelvorApp &app, gui::Context<SelvorApp> &cx, const std::string &key);

} // namespace selvor::sync
