/*
 * Pulls a workspace's branch into a headless session and reports the merge as JSON. The remote
 * comes from the data folder or from --url, the pull job runs directly, and its outcome is then
 * applied to the app together with this machine's unlocked keys. Flushing the storage writer on
 * both sides matters: the job is given the data folder, and the base is read back from it
 * afterwards. The exit code follows the error flag of the applied result.
 */
#include "probe.h"
#include "sync_common.h"

#include "app/services/app_services.h"
#include "app/services/collection_storage_services.h"
#include "domain/persistence/data_layout.h"
#include "domain/sync/sync_files.h"
#include "features/sync/pull_apply.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using Json = nlohmann::ordered_json;
using namespace selvor;

constexpr std::string_view sync_pull_usage =
    "usage: selvor-probe sync pull DATA WORKSPACE_ID|- [--url URL]\n"
    "  starts Selvor headless on data folder DATA, pulls the workspace's branch from the\n"
    "  connected repository (DATA/local/sync-remote.json) or URL, merges and saves it\n";

// Gives the text printed for how the pulled environments were found; the last return is reached
// just for a value outside the enumerators.
const char *environments_label(sync::PulledEnvironments::Kind kind) {
  switch (kind) {
  case sync::PulledEnvironments::Kind::no_key_file:
    return "no key file";
  case sync::PulledEnvironments::Kind::locked_in_scope:
    return "locked";
  case sync::PulledEnvironments::Kind::locked_out_of_scope:
    return "locked, not ticked";
  case sync::PulledEnvironments::Kind::decrypted:
    return "decrypted";
  }
  return "";
}

// This machine's unlocked keys as the pull takes them.
std::map<std::string, StoredEnvKey> stored_keys(const SelvorApp &app) {
  std::map<std::string, StoredEnvKey> out;
  // A key whose stored key file cannot be read back is left out, so the pull treats that workspace
  // as having no key here.
  for (const auto &[id, unlocked] : app.unlocked_env_keys.all())
    if (auto file = deserialize_key_file(unlocked.keyfile_json))
      out[id] = StoredEnvKey{std::move(*file), unlocked.key};
  return out;
}

int run_sync_pull(probe::Args args) {
  if (args.size() < 2) {
    std::fputs(sync_pull_usage.data(), stderr);
    return 2;
  }
  const std::filesystem::path data(args[0]);
  const auto named = probe::workspace_argument(data, std::string(args[1]));
  if (!named)
    return 1;
  const std::string &workspace = *named;
  auto remote = load_sync_remote(sync_remote_path(data));
  // The bound guarantees a word after the one being tested. The URL replaces the saved one while
  // the saved scope is kept; if --url is repeated, the last one counts.
  for (std::size_t i = 2; i + 1 < args.size(); ++i)
    if (args[i] == "--url")
      remote = SyncRemote{std::string(args[++i]), remote ? remote->scope : SyncScope{}};
  Json out;
  if (!remote) {
    out["error"] = true;
    out["notice"] = "No repo connected yet";
    std::puts(out.dump(2).c_str());
    return 1;
  }
  probe::AppSession session;
  if (!probe::start_on_workspace(session, data, workspace))
    return 1;
  SelvorApp &app = session.app();
  probe::GitRunLog log;
  const std::string branch = persistence::path_safe_name(workspace);
  auto keys = stored_keys(app);
  sync::PullJob job{*remote, std::nullopt, branch, data, "work--" + branch, nullptr};
  // The job gets a key when environments are in scope and this machine has unlocked the workspace;
  // otherwise the key stays empty.
  if (remote->scope.environments && keys.contains(workspace))
    job.key = keys.at(workspace);
  app.services.storage->flush_storage_writer();
  auto outcome = sync::run_workspace_pull(job);
  // Taken before the outcome is applied, so the list holds the git runs of the pull itself.
  Json runs = log.take();
  // Both facts are copied out here because the outcome is moved into the apply call below.
  const auto environments = outcome.environments.kind;
  const bool pulled = outcome.kind == sync::PullOutcome::Kind::pulled;
  auto applied = sync::apply_workspace_pull(app, std::move(outcome),
                                            {workspace, branch, remote->url, remote->scope}, keys);
  // Lets the work queued by the merge finish, so that the flush and the counts below cover it.
  session.test().run_until_parked();
  app.services.storage->flush_storage_writer();
  auto base = find_sync_base(sync_bases_path(data), remote->url, branch);
  out["step"] = "pulling";
  out["error"] = applied.is_error;
  out["notice"] = applied.notice;
  out["status"] = applied.status;
  // Null when nothing was pulled, since the kind then says nothing about the branch.
  out["environments"] = pulled ? Json(environments_label(environments)) : Json(nullptr);
  out["base"] = base ? Json(base->sha) : Json(nullptr);
  out["history"] = app.history.size();
  out["favorites"] = app.favorites.size();
  out["collections"] = app.collections().size();
  out["git"] = runs;
  std::puts(out.dump(2).c_str());
  return applied.is_error ? 1 : 0;
}

SELVOR_PROBE_COMMAND("sync pull", sync_pull_usage, run_sync_pull);

} // namespace
