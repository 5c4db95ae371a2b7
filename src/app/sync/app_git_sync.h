/*
 * Puts the services of the sync settings and of the side panel into one object, so both work on
 * the same remote, step and notice. An operation moves step_ away from 0, runs its git work
 * through run_job and applies the result on the main thread if generation_ is unchanged. The
 * members need no lock, as jobs work on copies and leave the members to the functions they return.
 * Several services are answered inline with a fixed value or do nothing.
 */
#pragma once

#include "app/services/git_sync_services.h"
#include "app/services/sync_panel_services.h"
#include "app/sync/sync_connect.h"
#include "app/sync/workspace_pull.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace selvor::sync {

// Git sync of the running application over the sync engine: the connected repository, the
// sync step, pulls and connects on a worker thread whose results are applied on the main
// thread.
class AppGitSync : public GitSyncServices, public SyncPanelServices {
public:
  AppGitSync() = default;
  ~AppGitSync() override;
  // Running jobs hold a pointer to this object and workers_ owns their threads, so it can be
  // neither copied nor moved.
  AppGitSync(const AppGitSync &) = delete;
  AppGitSync &operator=(const AppGitSync &) = delete;

  std::optional<SyncRemote> load_sync_remote(const std::filesystem::path &data_folder) override;
  // Must come before the first operation: run_job starts nothing while run_on_app_ is empty.
  void attach_main_thread(const RunOnApp &run) override;
  std::optional<std::string> unprotect_env_keys(const std::string &) override {
    return std::nullopt;
  }
  bool git_cli_available() override;
  bool github_cli_available() override;
  void start_sync_loops(SelvorApp &) override {}
  // The quit hooks answer no, so a running job does not delay a quit through them; the destructor
  // waits for it instead.
  bool quit_pending(const SelvorApp &) override { return false; }
  bool hold_quit_for_sync(SelvorApp &) override { return false; }
  bool sync_dialog_open(const SelvorApp &) override { return false; }
  void confirm_sync_dialog(SelvorApp &) override {}
  void submit_sync_remote(SelvorApp &app) override;
  void submit_sync_secret(SelvorApp &) override {}
  bool sync_secret_prompt_shown(const SelvorApp &) override { return false; }
  void cancel_sync_operation(SelvorApp &app) override;
  bool sync_panel_has_open_selector(const SelvorApp &app) override;
  void close_sync_panel_selector(SelvorApp &app) override;
  void dismiss_sync_before_close_prompt(SelvorApp &) override {}
  bool quit_waits_for_sync(const SelvorApp &) override { return false; }
  void cancel_waiting_quit(SelvorApp &) override {}
  CloseSyncView close_sync_view(const SelvorApp &) override { return {}; }
  bool confirm_close_sync(SelvorApp &) override { return false; }

  SyncSettingsView sync_settings_view(const SelvorApp &app) override;
  void pull_synced_settings(SelvorApp &app, bool sync_now) override;
  void pull_sync_workspace(SelvorApp &app, bool sync_now) override;
  void toggle_sync_scope(SelvorApp &app, SyncScopeKind kind) override;
  void open_sync_connect_form(SelvorApp &app) override;
  void dismiss_recovery_key(SelvorApp &) override {}
  // Removes the message only; a running step goes on and may set a new one.
  void clear_sync_message(SelvorApp &) override { notice_.reset(); }

  // The side panel's (sync_panel_ops.cpp).
  SyncPanelView sync_panel_view(const SelvorApp &app) override;
  // Hands out the state itself, not a copy, so the panel's changes are seen by the methods here.
  SyncPanelState &sync_panel_state(SelvorApp &) override { return panel_; }
  bool push_sync_workspace(SelvorApp &app, SyncPushMode mode) override;
  void create_sync_repo(SelvorApp &app) override;
  void create_missing_sync_repo(SelvorApp &app) override;
  void disconnect_sync_repo(SelvorApp &app) override;
  void refresh_sync_branches(SelvorApp &app) override;
  void delete_sync_branch(SelvorApp &app, const std::string &branch) override;
  void open_sync_branch(SelvorApp &app, const std::string &branch) override;
  void choose_sync_workspace(SelvorApp &app, const std::string &workspace_id) override;
  void show_sync_message(SelvorApp &, std::string text) override { notice_ = std::move(text); }
  void choose_first_sync(SelvorApp &app, SyncChoice choice) override;
  void choose_synced_settings(SelvorApp &app, SyncChoice choice) override;

private:
  // The job runs on a worker and must not touch members; what it returns runs on the main thread
  // and may.
  void run_job(SelvorApp &app, std::function<std::function<void(SelvorApp &)>()> job);
  void save_remote(const SelvorApp &app);
  // The push of the sync workspace's branch, with the settings branch when `with_settings`.
  void start_push(SelvorApp &app, bool with_settings);

  // Empty while no repository is connected. A connect replaces it only on success.
  std::optional<SyncRemote> remote_;
  // 0 idle, 1 connecting, 2 pulled data waits for a choice, 3 the settings differ, 4 pulling,
  // 6 the repository does not exist yet.
  std::uint8_t step_ = 0;
  // Goes up with each start and each cancel, never down, so a completion can tell whether it is
  // still wanted.
  std::uint64_t generation_ = 0;
  std::optional<std::string> notice_;
  // Set when a connect's result brings one, and dropped by a cancel.
  std::optional<std::pair<SyncedProfile, std::string>> pending_workspace_;
  // While this is set, a finished push returns to step 3 instead of 0.
  std::optional<std::string> pending_settings_;
  // The side panel's view state, the repository's branches and the running step's payload.
  SyncPanelState panel_;
  std::vector<std::string> branches_;
  std::map<std::string, std::string> branch_workspace_names_;
  std::string step_payload_;
  RunOnApp run_on_app_;
  // A thread and the flag it sets when nothing but its end is left to do, so the main thread can
  // collect it without a long wait.
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  // Finished entries stay until the next run_job or the destructor joins them.
  std::vector<Worker> workers_;
};

} // namespace selvor::sync
