/*
 * Deletes a branch through the sync panel service of a headless session, then reads the result
 * back from the panel's view and the app's status. It prints the message, the error flag and the
 * git runs as JSON.
 */
#include "probe.h"
#include "sync_common.h"

#include "features/sync/sync_panel_services.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;
using namespace selvor;

constexpr std::string_view sync_delete_usage =
    "usage: selvor-probe sync delete DATA BRANCH\n"
    "  deletes the branch from the connected repository, for every machine, with the two\n"
    "  presses of the Branches tab\n";

int run_sync_delete(probe::Args args) {
  if (args.size() < 2) {
    std::fputs(sync_delete_usage.data(), stderr);
    return 2;
  }
  probe::AppSession session;
  if (!session.start(std::filesystem::path(args[0])))
    return 1;
  SelvorApp &app = session.app();
  auto &panel = *app.services.sync_panel;
  const std::string branch(args[1]);
  probe::GitRunLog log;
  // One call for each press of the tab; the result is not read until the sync work has settled.
  panel.delete_sync_branch(app, branch);
  panel.delete_sync_branch(app, branch);
  probe::settle_sync(session);
  const SyncPanelView view = panel.sync_panel_view(app);
  // A data folder with no connected repository counts as a failure too, even when the app's status
  // shows no error.
  const bool failed = !view.remote || app.status_is_error;
  Json out;
  out["error"] = failed;
  out["notice"] = view.message ? Json(*view.message) : Json(nullptr);
  out["git"] = log.take();
  std::puts(out.dump(2).c_str());
  return failed ? 1 : 0;
}

SELVOR_PROBE_COMMAND("sync delete", sync_delete_usage, run_sync_delete);

} // namespace
