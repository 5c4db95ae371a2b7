/*
 * Starts a settings sync when none is under way and gives one answer to each choice that comes up,
 * using the shared sync runner.
 */
#include "probe.h"
#include "sync_common.h"

namespace {

constexpr std::string_view usage =
    "usage: selvor-probe sync choose DATA WORKSPACE_ID merge|remote|local [--url URL] [--answer "
    "TEXT]...\n"
    "  syncs (connecting to URL first when given) and answers the first-sync and settings\n"
    "  choices that come up with the one answer\n";

int run_sync_choose(probe::Args args) {
  return probe::run_sync_operation(args, usage, [](probe::SyncOperation &o) {
    const std::string answer = o.rest.empty() ? "" : o.rest[0];
    // Any answer other than remote or local, including none, means merge.
    const auto choice = answer == "remote"  ? selvor::SyncChoice::use_remote
                        : answer == "local" ? selvor::SyncChoice::use_local
                                            : selvor::SyncChoice::merge_both;
    if (o.sync.sync_settings_view(o.app).state == 0)
      o.sync.pull_synced_settings(o.app, true);
    // One choice can lead to another, so the state is read again after each wait. Four rounds at
    // most keep a returning question from looping forever.
    for (int i = 0; i < 4; ++i) {
      o.settle();
      const auto step = o.sync.sync_settings_view(o.app).state;
      if (step == 2)
        o.sync.choose_first_sync(o.app, choice);
      else if (step == 3)
        o.sync.choose_synced_settings(o.app, choice);
      else
        break;
    }
  });
}

SELVOR_PROBE_COMMAND("sync choose", usage, run_sync_choose);

} // namespace
