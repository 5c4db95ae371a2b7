/*
 * Drives the change-password dialog through the shared sync runner: open it, fill its fields,
 * confirm.
 */
#include "probe.h"
#include "sync_common.h"

namespace {

constexpr std::string_view sync_change_password_usage =
    "usage: selvor-probe sync change-password DATA WORKSPACE_ID --secret-file FILE\n"
    "  FILE: the current password or recovery key, then the new password\n";

int run_sync_change_password(probe::Args args) {
  return probe::run_sync_operation(args, sync_change_password_usage, [](probe::SyncOperation &o) {
    o.sync.open_change_env_password(o.app);
    auto &f = o.app.shell.field_texts;
    f[selvor::FieldKind::SyncEnvUnlock] = o.secrets.size() > 0 ? o.secrets[0] : "";
    // The second line of the secret file fills both the new password and its confirmation, so the
    // two always match. A missing line leaves its field empty.
    f[selvor::FieldKind::SyncEnvPassword] = o.secrets.size() > 1 ? o.secrets[1] : "";
    f[selvor::FieldKind::SyncEnvPasswordConfirm] = o.secrets.size() > 1 ? o.secrets[1] : "";
    o.sync.confirm_sync_dialog(o.app);
  });
}

SELVOR_PROBE_COMMAND("sync change-password", sync_change_password_usage, run_sync_change_password);

} // namespace
