/*
 * Disconnects the sync repository by passing the shared sync runner a single step, which calls the
 * sync service on the running app.
 */
#include "probe.h"
#include "sync_common.h"

namespace {

constexpr std::string_view usage =
    "usage: selvor-probe sync disconnect DATA WORKSPACE_ID\n"
    "  forgets the sync repository on this machine and removes its clone\n";

int run_sync_disconnect(probe::Args args) {
  return probe::run_sync_operation(
      args, usage, [](probe::SyncOperation &o) { o.sync.disconnect_sync_repo(o.app); });
}

SELVOR_PROBE_COMMAND("sync disconnect", usage, run_sync_disconnect);

} // namespace
