/*
 * Turns environment encryption on by checking the branch's key, filling both password fields and
 * confirming the dialog, as one step of the shared sync runner.
 */
#include "probe.h"
#include "sync_common.h"

namespace {

constexpr std::string_view sync_encrypt_usage =
    "usage: selvor-probe sync encrypt DATA WORKSPACE_ID --secret-file FILE\n"
    "  turns environment encryption on with the password on the first line of FILE and\n"
    "  prints the recovery key\n";

int run_sync_encrypt(probe::Args args) {
  return probe::run_sync_operation(args, sync_encrypt_usage, [](probe::SyncOperation &o) {
    o.sync.check_branch_env_key(o.app);
    // The view's state is read below, so the key check has to finish first.
    o.settle();
    const std::string password = o.secrets.empty() ? "" : o.secrets[0];
    o.app.shell.field_texts[selvor::FieldKind::SyncEnvPassword] = password;
    o.app.shell.field_texts[selvor::FieldKind::SyncEnvPasswordConfirm] = password;
    // In any other state the fields stay filled but nothing is confirmed.
    if (o.sync.sync_settings_view(o.app).state == 7)
      o.sync.confirm_sync_dialog(o.app);
  });
}

SELVOR_PROBE_COMMAND("sync encrypt", sync_encrypt_usage, run_sync_encrypt);

} // namespace
