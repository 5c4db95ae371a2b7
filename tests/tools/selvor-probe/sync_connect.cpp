/*
 * Connects a data folder to a sync repository without pressing buttons: the connect job is called
 * directly, and its result is then applied to a headless app session. The storage writer is
 * flushed before the job, which is given the data folder itself, and again before the saved base
 * is looked up. The outcome goes to standard output as one JSON object. Exit code 2 means missing
 * arguments, 1 a failure and 0 success.
 */
#include "probe.h"
#include "sync_common.h"

#include "app/services/app_services.h"
#include "app/services/collection_storage_services.h"
#include "domain/persistence/data_layout.h"
#include "domain/sync/sync_files.h"
#include "features/sync/sync_connect.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using Json = nlohmann::ordered_json;
using namespace selvor;

constexpr std::string_view sync_connect_usage =
    "usage: selvor-probe sync connect DATA WORKSPACE_ID|- URL [--environments]\n"
    "  starts Selvor headless on data folder DATA and connects it to the sync repository URL:\n"
    "  the workspace's branch is pulled when this machine has no data, the settings branch is\n"
    "  read or made\n";

int run_sync_connect(probe::Args args) {
  if (args.size() < 3) {
    std::fputs(sync_connect_usage.data(), stderr);
    return 2;
  }
  const std::filesystem::path data(args[0]);
  const auto named = probe::workspace_argument(data, std::string(args[1]));
  if (!named)
    return 1;
  const std::string &workspace = *named;
  Json out;
  // Checked before the session starts, so a rejected URL costs no app start and prints just
  // "error" and "notice".
  auto url = sync::connect_form_url(args[2]);
  if (!url) {
    out["error"] = true;
    out["notice"] = url.error().message;
    std::puts(out.dump(2).c_str());
    return 1;
  }
  SyncRemote remote{*url, {}};
  for (std::size_t i = 3; i < args.size(); ++i)
    if (args[i] == "--environments")
      remote.scope.environments = true;
  probe::AppSession session;
  if (!probe::start_on_workspace(session, data, workspace))
    return 1;
  SelvorApp &app = session.app();
  probe::GitRunLog log;
  const std::string branch = persistence::path_safe_name(workspace);
  app.services.storage->flush_storage_writer();
  auto result = sync::connect_sync_repo_job({remote, branch, data, nullptr});
  // Taken between the job and its application, so "git" lists the runs of the connect job and
  // leaves out whatever applying the result may start.
  Json runs = log.take();
  auto applied = sync::apply_connect(app, std::move(result), remote, branch);
  // Work queued by the apply step has to finish, and its writes be flushed, before the base and
  // the counts below are read.
  session.test().run_until_parked();
  app.services.storage->flush_storage_writer();
  auto base = find_sync_base(sync_bases_path(data), remote.url, branch);
  out["step"] = applied.step;
  out["error"] = applied.is_error;
  out["notice"] = applied.notice;
  out["status"] = applied.status;
  out["base"] = base ? Json(base->sha) : Json(nullptr);
  out["pending_settings"] = applied.pending_settings.has_value();
  out["history"] = app.history.size();
  out["favorites"] = app.favorites.size();
  out["collections"] = app.collections().size();
  out["git"] = runs;
  std::puts(out.dump(2).c_str());
  return applied.is_error ? 1 : 0;
}

SELVOR_PROBE_COMMAND("sync connect", sync_connect_usage, run_sync_connect);

} // namespace
