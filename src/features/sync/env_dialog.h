#pragma once

namespace selvor {
struct SelvorApp;
}

namespace selvor::sync {

// The encryption dialog's close button, a press beside its card and Escape: the recovery key
// is put away; any other key step is cancelled unless the settings page shows it inline.
void dismiss_env_dialog(SelvorApp &app);

} // namespace selvor::sync
