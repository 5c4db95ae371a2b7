/*
 * Unlocks a branch's environments by checking its key, waiting for the answer, filling the unlock
 * field and confirming, as one step of the shared sync runner.
 */
#include "probe.h"
#include "sync_common.h"

namespace {

constexpr std::string_view usage =
    "usage: selvor-probe sync unlock DATA WORKSPACE_ID --secret-file FILE\n"
    "  unlocks the branch's environments with the password or recovery key on the first\n"
    "  line of FILE, then pulls\n";

int run_sync_unlock(probe::Args args) {
  return probe::run_sync_operation(args, usage, [](probe::SyncOperation &o) {
    o.sync.check_branch_env_key(o.app);
    o.settle();
    o.app.shell.field_texts[selvor::FieldKind::SyncEnvUnlock] =
        o.secrets.empty() ? "" : o.secrets[0];
    // The confirm is sent just in this state; otherwise the text stays in the field unused.
    if (o.sync.sync_settings_view(o.app).state == 8)
      o.sync.confirm_sync_dialog(o.app);
  });
}

SELVOR_PROBE_COMMAND("sync unlock", usage, run_sync_unlock);

} // namespace
