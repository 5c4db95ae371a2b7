/*
 * Pushes a workspace, and the settings when they are in scope, straight from the data folder
 * without starting the app. A list of items is built, the push is called once for all of them, and
 * the base saved for the workspace branch is then read back. A recorder installed around the push
 * collects the git commands for the JSON report. The exit code is 0 when the push succeeded and 1
 * when it failed.
 */
#include "probe.h"
#include "sync_common.h"

#include "domain/git/git_runner.h"
#include "domain/persistence/data_layout.h"
#include "domain/sync/sync_files.h"
#include "domain/sync/sync_push.h"
#include "features/sync/pull_apply.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view sync_push_usage =
    "usage: selvor-probe sync push DATA WORKSPACE_ID|- [--url URL]\n"
    "  pushes the workspace (and the settings when ticked) of data folder DATA to the\n"
    "  connected repository (DATA/local/sync-remote.json) or URL; environments stay locked\n";

int run_sync_push(probe::Args args) {
  if (args.size() < 2) {
    std::fputs(sync_push_usage.data(), stderr);
    return 2;
  }
  const std::filesystem::path data(args[0]);
  const auto named = probe::workspace_argument(data, std::string(args[1]));
  if (!named)
    return 1;
  const std::string &workspace = *named;
  auto remote = selvor::load_sync_remote(selvor::sync_remote_path(data));
  // A URL given here overrides the saved one but keeps its scope, so the saved choice about
  // settings still decides what is pushed.
  for (std::size_t i = 2; i + 1 < args.size(); ++i)
    if (args[i] == "--url")
      remote =
          selvor::SyncRemote{std::string(args[++i]), remote ? remote->scope : selvor::SyncScope{}};
  Json out;
  if (!remote) {
    out["error"] = true;
    out["notice"] = "No repo connected yet";
    std::puts(out.dump(2).c_str());
    return 1;
  }
  // Guards the list below in case git runs are reported from more than one thread.
  std::mutex mutex;
  Json runs = Json::array();
  // The recorder holds references to the mutex and the list, which are locals; it must be removed
  // before this function returns.
  selvor::git::set_git_run_recorder([&](const selvor::git::GitRunRecord &r) {
    std::lock_guard lock(mutex);
    runs.push_back({{"argv", r.argv}, {"exit", r.exit_code}});
  });
  const std::string branch = selvor::persistence::path_safe_name(workspace);
  std::vector<selvor::sync::PushItem> items{{branch, "work--" + branch}};
  // The collections kept in the program's own folders travel with the workspace, as the
  // window's push sends them.
  items.front().own_collections = selvor::sync::own_collections_on_disk(data, workspace);
  // Appended after the workspace, which therefore stays the front item. This one has no "work--"
  // name.
  if (remote->scope.settings)
    items.push_back({"settings", std::nullopt});
  const auto paths = selvor::sync::SyncPaths::of(data);
  auto result = selvor::sync::push_sync_items(*remote, nullptr, paths, items);
  // Cleared as soon as the push returns, which ends the use of the locals and keeps later git runs
  // out of the report.
  selvor::git::set_git_run_recorder({});
  auto base = selvor::find_sync_base(paths.bases, remote->url, branch);
  out["error"] = !result.has_value();
  // On success the push's own text is the notice; on failure the error's message takes its place.
  out["notice"] = result ? *result : result.error().message;
  out["status"] = result ? "Sync push complete" : "Sync push failed";
  out["base"] = base ? Json(base->sha) : Json(nullptr);
  out["git"] = runs;
  std::puts(out.dump(2).c_str());
  return result ? 0 : 1;
}

SELVOR_PROBE_COMMAND("sync push", sync_push_usage, run_sync_push);

} // namespace
