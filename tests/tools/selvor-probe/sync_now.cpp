/*
 * Starts a full sync through the shared sync runner with one call, the settings pull, from which
 * the workspace pull and the push follow.
 */
#include "probe.h"
#include "sync_common.h"

namespace {

constexpr std::string_view sync_now_usage =
    "usage: selvor-probe sync now DATA WORKSPACE_ID [--url URL] [--answer TEXT]...\n"
    "  syncs as the Sync Now button does: the settings, the workspace pull, then the push\n";

int run_sync_now(probe::Args args) {
  return probe::run_sync_operation(args, sync_now_usage, [](probe::SyncOperation &o) {
    o.sync.pull_synced_settings(o.app, true);
  });
}

SELVOR_PROBE_COMMAND("sync now", sync_now_usage, run_sync_now);

} // namespace
