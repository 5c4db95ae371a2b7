/*
 * Turns environment sync off through the shared sync runner by opening the dialog and confirming
 * it at once, in that order because the confirm acts on the open dialog.
 */
#include "probe.h"
#include "sync_common.h"

namespace {

constexpr std::string_view sync_off_usage =
    "usage: selvor-probe sync off DATA WORKSPACE_ID\n"
    "  turns environment sync off and forgets the key on this machine\n";

int run_sync_off(probe::Args args) {
  return probe::run_sync_operation(args, sync_off_usage, [](probe::SyncOperation &o) {
    o.sync.open_turn_off_encryption_dialog(o.app);
    o.sync.confirm_sync_dialog(o.app);
  });
}

SELVOR_PROBE_COMMAND("sync off", sync_off_usage, run_sync_off);

} // namespace
