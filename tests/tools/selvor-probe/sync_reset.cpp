/*
 * Makes a new environment key by opening the reset dialog, filling both password fields and
 * confirming, as one step of the shared sync runner. The fields are filled after opening and
 * before the confirm, which acts on them.
 */
#include "probe.h"
#include "sync_common.h"

namespace {

constexpr std::string_view sync_reset_usage =
    "usage: selvor-probe sync reset DATA WORKSPACE_ID --secret-file FILE\n"
    "  makes a new environment key under the password on the first line of FILE\n";

int run_sync_reset(probe::Args args) {
  return probe::run_sync_operation(args, sync_reset_usage, [](probe::SyncOperation &o) {
    o.sync.open_reset_encryption_dialog(o.app);
    const std::string password = o.secrets.empty() ? "" : o.secrets[0];
    o.app.shell.field_texts[selvor::FieldKind::SyncEnvPassword] = password;
    o.app.shell.field_texts[selvor::FieldKind::SyncEnvPasswordConfirm] = password;
    o.sync.confirm_sync_dialog(o.app);
  });
}

SELVOR_PROBE_COMMAND("sync reset", sync_reset_usage, run_sync_reset);

} // namespace
