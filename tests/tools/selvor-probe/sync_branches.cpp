/*
 * Starts the app on a data folder, refreshes the branch list through the sync panel service and
 * prints the result as JSON. Without a connected repository it prints an error object and exits
 * with 1 before fetching.
 */
#include "probe.h"
#include "sync_common.h"

#include "features/sync/sync_panel_services.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;
using namespace selvor;

constexpr std::string_view usage =
    "usage: selvor-probe sync branches DATA\n"
    "  fetches the connected repository and lists its branches with their workspace names, as\n"
    "  the sync panel's Branches tab does\n";

int run_sync_branches(probe::Args args) {
  if (args.empty()) {
    std::fputs(usage.data(), stderr);
    return 2;
  }
  probe::AppSession session;
  if (!session.start(std::filesystem::path(args[0])))
    return 1;
  SelvorApp &app = session.app();
  auto &panel = *app.services.sync_panel;
  Json out;
  if (!panel.sync_panel_view(app).remote) {
    out["error"] = true;
    out["notice"] = "No repo connected yet";
    std::puts(out.dump(2).c_str());
    return 1;
  }
  // The log must exist before the refresh, or the git runs that the refresh starts would be
  // missing from the output.
  probe::GitRunLog log;
  panel.refresh_sync_branches(app);
  probe::settle_sync(session);
  // The view is taken again after the wait, as the earlier one predates the fetch. A branch
  // without a known workspace name gets null.
  const SyncPanelView view = panel.sync_panel_view(app);
  out["error"] = false;
  out["branches"] = Json::array();
  for (const auto &b : view.branches) {
    auto name = view.branch_names.find(b);
    out["branches"].push_back(
        {{"branch", b},
         {"workspace", name == view.branch_names.end() ? Json(nullptr) : Json(name->second)}});
  }
  out["git"] = log.take();
  std::puts(out.dump(2).c_str());
  return 0;
}

SELVOR_PROBE_COMMAND("sync branches", usage, run_sync_branches);

} // namespace
