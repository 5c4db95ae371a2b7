/*
 * Runs connects, pulls and pushes of the sync repository without blocking the main thread. Each
 * operation checks on the main thread that no other step is running, takes a new generation
 * number, sets the step and hands run_job a job holding copies of what it needs. The worker
 * flushes the storage writer, does the git work and returns a function, which run_on_app_ takes to
 * the main thread. That function changes nothing if the generation has moved on; otherwise it sets
 * the next step, the notice and the status.
 */
#include "app/sync/app_git_sync.h"

#include "app/selvor_app.h"
#include "app/services/app_services.h"
#include "app/services/collection_storage_services.h"
#include "app/sync/pull_apply.h"
#include "app/unlocked_env_keys.h"
#include "domain/git/git_tools.h"
#include "domain/persistence/data_layout.h"
#include "domain/sync/sync_files.h"
#include "domain/sync/sync_push.h"
#include "platform/atomic_file.h"

namespace selvor::sync {
namespace {

// Builds a fresh copy of the unlocked keys, so a job can carry one to its thread. An entry whose
// key file text does not parse is left out.
std::map<std::string, StoredEnvKey> stored_keys(const SelvorApp &app) {
  std::map<std::string, StoredEnvKey> out;
  for (const auto &[id, unlocked] : app.unlocked_env_keys)
    if (auto file = deserialize_key_file(unlocked.keyfile_json))
      out[id] = StoredEnvKey{std::move(*file), unlocked.key};
  return out;
}

// The keys as "sync-env-keys.json" holds them. No keyring is part of this build, so the file is
// this user's alone (0600 in the private data folder), replaced whole.
void save_stored_env_keys(SelvorApp &app, const std::map<std::string, StoredEnvKey> &keys) {
  // Keeps the key file text in memory equal to what is written below. An id with no unlocked entry
  // goes to the file only; it is not unlocked here.
  for (const auto &[id, key] : keys)
    if (auto it = app.unlocked_env_keys.find(id); it != app.unlocked_env_keys.end())
      it->second.keyfile_json = serialize_key_file(key.keyfile);
  (void)platform::write_file_atomically(sync_env_keys_path(app.data_folder),
                                        stored_env_keys_text(keys),
                                        platform::FileAccess::private_to_user);
}

} // namespace

// The jobs capture this object, so it must outlive them. Every thread is waited for, including one
// whose operation was cancelled but whose git work still runs.
AppGitSync::~AppGitSync() {
  for (auto &worker : workers_)
    worker.thread.join();
}

// The qualified name is needed: inside the class a plain load_sync_remote would find this member
// instead of the free function.
std::optional<SyncRemote> AppGitSync::load_sync_remote(const std::filesystem::path &data_folder) {
  remote_ = selvor::load_sync_remote(sync_remote_path(data_folder));
  return remote_;
}

void AppGitSync::attach_main_thread(const RunOnApp &run) { run_on_app_ = run; }

bool AppGitSync::git_cli_available() { return git::git_cli_available(); }
bool AppGitSync::github_cli_available() { return git::github_cli_available(); }

void AppGitSync::save_remote(const SelvorApp &app) {
  (void)platform::write_file_atomically(sync_remote_path(app.data_folder),
                                        sync_remote_text(remote_));
}

// Starts a thread that runs the job and passes the function it returns to run_on_app_. Threads
// that have finished are collected here, at the start of the next job, so no separate cleanup is
// needed.
void AppGitSync::run_job(SelvorApp &app, std::function<std::function<void(SelvorApp &)>()> job) {
  (void)app;
  // Without a main loop to hand the result to, nothing could apply it.
  if (!run_on_app_)
    return;
  // A thread must be joined before its Worker is erased, as destroying a joinable std::thread ends
  // the program. The join is short, because done is set as the thread's last act.
  std::erase_if(workers_, [](Worker &w) {
    if (!w.done->load())
      return false;
    w.thread.join();
    return true;
  });
  // Shared between the thread and its Worker, since the Worker can move in memory when the vector
  // grows or is compacted.
  auto done = std::make_shared<std::atomic<bool>>(false);
  workers_.push_back({std::thread([run = run_on_app_, job = std::move(job), done] {
                        run(job());
                        done->store(true);
                      }),
                      done});
}

SyncSettingsView AppGitSync::sync_settings_view(const SelvorApp &app) {
  SyncSettingsView v;
  v.state = step_;
  v.workspace_name = "Default";
  for (const auto &w : app.workspaces)
    if (w.id == app.active_workspace_id)
      v.workspace_name = w.name;
  // Without a connected repository the URL and the scope keep the view's defaults. The five flags
  // are filled by position, so their order must follow the fields of the view's scope.
  if (remote_) {
    v.remote_url = remote_->url;
    const SyncScope &s = remote_->scope;
    v.scope = {s.history, s.favorites, s.collections, s.environments, s.settings};
  }
  v.message = notice_;
  v.has_env_key =
      app.active_workspace_id && app.unlocked_env_keys.contains(*app.active_workspace_id);
  return v;
}

// Refused unless idle, so the scope stays the one a running job copied at its start.
void AppGitSync::toggle_sync_scope(SelvorApp &app, SyncScopeKind kind) {
  if (!remote_ || step_ != 0)
    return;
  SyncScope &s = remote_->scope;
  // The kind is used as an index, so this order must match the enumerators of SyncScopeKind.
  bool *flags[] = {&s.history, &s.favorites, &s.collections, &s.environments, &s.settings};
  bool &flag = *flags[static_cast<std::size_t>(kind)];
  flag = !flag;
  save_remote(app);
}

void AppGitSync::open_sync_connect_form(SelvorApp &app) {
  (void)app;
  // Clears the message of an earlier operation, so that it is not taken for an answer to the new
  // form.
  notice_.reset();
  panel_.connect_form_open = true;
}

// The worker is not interrupted: it runs to its end, and only the applying of its result is
// skipped. Since the step returns to idle, another operation can start meanwhile.
void AppGitSync::cancel_sync_operation(SelvorApp &app) {
  if (step_ == 0)
    return;
  // A late completion finds another generation and changes nothing.
  ++generation_;
  step_ = 0;
  step_payload_.clear();
  // What a choice card held is dropped unapplied: the next sync asks again.
  pending_workspace_.reset();
  pending_settings_.reset();
  notice_ = "Cancelled";
  set_status(app, "Sync cancelled");
}

void AppGitSync::pull_synced_settings(SelvorApp &app, bool sync_now) {
  // The settings branch is read at connect; its own pull is not built yet, so the workspace
  // pull goes on as Sync Now asks.
  if (remote_ && sync_now)
    pull_sync_workspace(app, sync_now);
}

// Step 4 marks pushes as well as pulls. The settings go along only when the caller asks for them
// and the scope includes them.
void AppGitSync::start_push(SelvorApp &app, bool with_settings) {
  if (step_ != 0 || !remote_ || !app.active_workspace_id)
    return;
  const std::string workspace = *app.active_workspace_id;
  const std::string branch = persistence::path_safe_name(workspace);
  std::vector<PushItem> items{{branch, "work--" + branch}};
  if (with_settings && remote_->scope.settings)
    items.push_back({"settings", std::nullopt});
  auto keys = stored_keys(app);
  // Stays empty when environments are out of scope, even if the workspace's key is unlocked; the
  // push then receives a null key.
  std::optional<StoredEnvKey> key;
  if (remote_->scope.environments && keys.contains(workspace))
    key = keys.at(workspace);
  // If this push is generation 5 and the user cancels, the counter becomes 6; the completion
  // compares 5 with 6 and returns.
  const std::uint64_t generation = ++generation_;
  step_ = 4;
  set_status(app, "Pushing " + branch);
  auto storage = app.services.storage;
  run_job(app, [this, storage, remote = *remote_, key, items, root = app.data_folder, generation] {
    // Saves still waiting in the storage writer must reach the disk first, because the push works
    // from the files under the data folder.
    storage->flush_storage_writer();
    auto result = std::make_shared<std::expected<std::string, std::string>>(
        push_sync_items(remote, key ? &*key : nullptr, SyncPaths::of(root), items));
    return std::function<void(SelvorApp &)>([this, result, generation](SelvorApp &a) {
      if (generation != generation_)
        return;
      // A first-sync answer pushes the workspace alone; the settings then wait for theirs.
      step_ = pending_settings_ ? 3 : 0;
      notice_ = *result ? **result : result->error();
      set_status(a, *result ? "Sync push complete" : "Sync push failed", !*result);
      if (*result)
        refresh_sync_branches(a);
    });
  });
}

void AppGitSync::pull_sync_workspace(SelvorApp &app, bool sync_now) {
  if (step_ != 0)
    return;
  if (!remote_) {
    notice_ = "No repo connected yet";
    return;
  }
  if (!app.active_workspace_id)
    return;
  const std::string workspace = *app.active_workspace_id;
  const std::string branch = persistence::path_safe_name(workspace);
  const std::uint64_t generation = ++generation_;
  step_ = 4;
  set_status(app, "Pulling " + branch);
  PullJob job{*remote_, std::nullopt, branch, app.data_folder, "work--" + branch, nullptr};
  auto keys = stored_keys(app);
  if (remote_->scope.environments && keys.contains(workspace))
    job.key = keys.at(workspace);
  auto storage = app.services.storage;
  // The workspace, branch, URL and scope as they were at the start, for the user may switch
  // workspace while the worker runs.
  const PullStart start{workspace, branch, remote_->url, remote_->scope};
  run_job(app, [this, storage, job = std::move(job), start, generation, sync_now] {
    storage->flush_storage_writer();
    // std::function needs a copyable callable, so the outcome is held through a shared pointer and
    // moved out once, when it is applied.
    auto outcome = std::make_shared<PullOutcome>(run_workspace_pull(job));
    return std::function<void(SelvorApp &)>(
        [this, outcome, start, generation, sync_now](SelvorApp &a) {
          if (generation != generation_)
            return;
          // Back to idle before anything else, because start_push refuses to run while a step is
          // set.
          step_ = 0;
          // Read again rather than taken from the job, as keys may have been unlocked since the
          // pull began.
          auto keys = stored_keys(a);
          auto applied = apply_workspace_pull(a, std::move(*outcome), start, keys);
          if (applied.key_file_adopted)
            save_stored_env_keys(a, keys);
          notice_ = applied.notice;
          set_status(a, applied.status, applied.is_error);
          if (sync_now && applied.may_push)
            (void)push_sync_workspace(a, SyncPushMode::manual);
        });
  });
}

// Connects to the address typed into the form. The new remote is only a candidate until the job
// succeeds, so a failed attempt leaves the earlier connection in place.
void AppGitSync::submit_sync_remote(SelvorApp &app) {
  if (step_ != 0)
    return;
  auto url = connect_form_url(app.shell.field_texts[FieldKind::SyncRemoteUrl]);
  if (!url) {
    notice_ = url.error();
    return;
  }
  if (!app.active_workspace_id)
    return;
  const std::string branch = persistence::path_safe_name(*app.active_workspace_id);
  const std::uint64_t generation = ++generation_;
  step_ = 1;
  notice_.reset();
  set_status(app, "Connecting to the sync repo");
  // Connecting again keeps the scope already chosen; a first connection starts with the default
  // one.
  SyncRemote remote{*url, remote_ ? remote_->scope : SyncScope{}};
  auto storage = app.services.storage;
  ConnectJob job{remote, branch, app.data_folder, nullptr};
  run_job(app, [this, storage, job, generation] {
    storage->flush_storage_writer();
    auto result =
        std::make_shared<std::expected<ConnectResult, std::string>>(connect_sync_repo_job(job));
    return std::function<void(SelvorApp &)>([this, result, job, generation](SelvorApp &a) {
      if (generation != generation_)
        return;
      // Taken before the result is moved into apply_connect.
      const bool ok = result->has_value();
      auto applied = apply_connect(a, std::move(*result), job.remote, job.branch);
      if (ok) {
        remote_ = job.remote;
        a.shell.field_texts[FieldKind::SyncRemoteUrl].clear();
        panel_.connect_form_open = false;
      }
      step_ = applied.step;
      // Only step 2 carries a payload, the branch name; any other step empties it.
      step_payload_ = step_ == 2 ? job.branch : std::string();
      notice_ = applied.notice.empty() ? std::nullopt : std::optional(applied.notice);
      if (applied.pending_workspace)
        pending_workspace_ = std::move(applied.pending_workspace);
      if (applied.pending_settings)
        pending_settings_ = std::move(applied.pending_settings);
      set_status(a, applied.status, applied.is_error);
      if (ok)
        refresh_sync_branches(a);
    });
  });
}

} // namespace selvor::sync
