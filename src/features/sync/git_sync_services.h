#pragma once

#include "domain/records/sync.h"
#include "domain/sync/sync_entry.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace selvor {

struct SelvorApp;

// What a sync carries, by the position of its flag.
enum class SyncScopeKind : std::uint8_t { history, favorites, collections, environments, settings };
struct SyncScopeFlags {
  bool history = false, favorites = false, collections = false, environments = false,
       settings = false;
  bool has(SyncScopeKind kind) const {
    const bool flags[] = {history, favorites, collections, environments, settings};
    return flags[static_cast<std::size_t>(kind)];
  }
};

// Who started a push: only the user's own push reports its start and success, warns of an
// empty scope and shows git's questions.
enum class SyncPushMode : std::uint8_t { manual, scheduled, before_close };

// The answer to the settings choice and to the first-sync choice.
enum class SyncChoice : std::uint8_t { merge_both = 0, use_remote = 1, use_local = 2 };

// What the settings page's Sync section shows of the sync.
struct SyncSettingsView {
  // 0 idle, 1 connecting, 2 the pulled workspace waits for the first-sync choice, 3 the
  // settings choice, 4 a sync running, 5 a git question waits, 6 the repository does not exist
  // yet, 7 and above the environment key steps (7 set up, 8 unlock, 9 working, 10 the recovery
  // key shown, 11 change password, 12 reset, 13 turn off).
  std::uint8_t state = 0;
  // The step's text: the branch of a running or waiting sync, the working text, the recovery
  // key while it is shown, git's question.
  std::optional<std::string> step_text;
  // None while no repository is connected.
  std::optional<std::string> remote_url;
  SyncScopeFlags scope;
  // The last sync operation's message.
  std::optional<std::string> message;
  // This machine holds the sync workspace's environment key.
  bool has_env_key = false;
  std::string workspace_name;
  // The workspaces the repository holds that this machine has none of: each branch with the
  // name it is shown by.
  struct RemoteWorkspace {
    std::string branch, name;
  };
  std::vector<RemoteWorkspace> remote_workspaces;
};

// What one item changed since the last push.
struct SyncChangeSummary {
  std::string name;
  std::uint64_t added = 0, modified = 0, deleted = 0;
};

// The pending changes of the sync workspace, kept current while the sync panel is open.
struct PendingSyncChanges {
  // None until a preview has succeeded.
  std::optional<std::vector<sync::SyncEntry>> entries;
  // The last failed preview's message; the entries before it stay.
  std::optional<std::string> error;
  bool refreshing = false;
};

// What the sync-before-closing prompt and its progress overlay show.
struct CloseSyncView {
  // None while the check runs or after it failed.
  std::optional<std::vector<SyncChangeSummary>> changes;
  std::optional<std::string> failure;
  // The connected repository's label.
  std::optional<std::string> repository_label;
  // The workspace the running push carries.
  std::optional<std::string> pushing_workspace;
};

// What the application core needs of git sync and secret encryption.
class GitSyncServices {
public:
  virtual ~GitSyncServices() = default;
  // None while this machine is not connected.
  virtual std::optional<SyncRemote> load_sync_remote(const std::filesystem::path &data_folder) = 0;
  // How a finished background job reaches the root object: `run` calls its argument on the
  // main thread with the live root object.
  using RunOnApp = std::function<void(std::function<void(SelvorApp &)>)>;
  virtual void attach_main_thread(const RunOnApp &run) { (void)run; }
  // How a sync that was part of closing the window ends the application.
  virtual void attach_quit(std::function<void()> quit) { (void)quit; }
  virtual bool git_cli_available() = 0;
  virtual bool github_cli_available() = 0;
  // Whether the sync remote, as last listed, holds the workspace's branch.
  virtual bool remote_has_workspace_branch(const std::string &workspace_id) const {
    (void)workspace_id;
    return false;
  }
  // The two main-thread loops: the automatic sync timer and the 700 ms poll.
  virtual void start_sync_loops(SelvorApp &app) = 0;

  // The quit steps: whether a quit already waits for a sync or the sync-before-close prompt
  // shows; otherwise whether the sync holds the quit (it then finishes or clears it).
  virtual bool quit_pending(const SelvorApp &app) = 0;
  virtual bool hold_quit_for_sync(SelvorApp &app) = 0;
  // A sync or encryption dialog is open (sync state 7 and above).
  virtual bool sync_dialog_open(const SelvorApp &app) = 0;
  virtual void confirm_sync_dialog(SelvorApp &app) = 0;
  virtual void submit_sync_remote(SelvorApp &app) = 0;
  virtual void submit_sync_secret(SelvorApp &app) = 0;
  // The sync waits for the answer to its credential prompt.
  virtual bool sync_secret_prompt_shown(const SelvorApp &app) = 0;
  virtual void cancel_sync_operation(SelvorApp &app) = 0;
  virtual bool sync_panel_has_open_selector(const SelvorApp &app) = 0;
  virtual void close_sync_panel_selector(SelvorApp &app) = 0;
  virtual void dismiss_sync_before_close_prompt(SelvorApp &app) = 0;
  virtual bool quit_waits_for_sync(const SelvorApp &app) = 0;
  virtual void cancel_waiting_quit(SelvorApp &app) = 0;
  virtual CloseSyncView close_sync_view(const SelvorApp &app) = 0;
  // Clears the prompt and starts the push of the workspace; false when none could start.
  virtual bool confirm_close_sync(SelvorApp &app) = 0;

  // The settings page's Sync section. The pulls take `sync_now` when the Sync Now button
  // started them, so that the settings pull goes on with the workspace's.
  virtual SyncSettingsView sync_settings_view(const SelvorApp &app) = 0;
  virtual void pull_synced_settings(SelvorApp &app, bool sync_now) = 0;
  virtual void pull_sync_workspace(SelvorApp &app, bool sync_now) = 0;
  virtual void toggle_sync_scope(SelvorApp &app, SyncScopeKind kind) = 0;
  // The sync views' repository form, its URL field already holding the stored URL.
  virtual void open_sync_connect_form(SelvorApp &app) = 0;
  // The recovery key shown once is erased and the environment-key steps go idle.
  virtual void dismiss_recovery_key(SelvorApp &app) = 0;
  virtual void clear_sync_message(SelvorApp &app) = 0;

  // Pushes the sync workspace (and the settings branch when ticked); false when none started.
  virtual bool push_sync_workspace(SelvorApp &app, SyncPushMode mode) {
    (void)app, (void)mode;
    return false;
  }
  // The settings branch alone, from this machine's settings.
  virtual void push_synced_settings(SelvorApp &app) { (void)app; }
  // Step 3's and step 2's answers.
  virtual void choose_synced_settings(SelvorApp &app, SyncChoice choice) {
    (void)app, (void)choice;
  }
  virtual void choose_first_sync(SelvorApp &app, SyncChoice choice) { (void)app, (void)choice; }
  // Forgets the repository on this machine; the repository itself is untouched.
  virtual void disconnect_sync_repo(SelvorApp &app) { (void)app; }

  // Environment encryption: the branch check that opens set up (7) or unlock (8), and the
  // dialogs opened from idle. Enter in a step is `confirm_sync_dialog`.
  virtual void check_branch_env_key(SelvorApp &app) { (void)app; }
  virtual void open_change_env_password(SelvorApp &app) { (void)app; }
  virtual void open_reset_encryption_dialog(SelvorApp &app) { (void)app; }
  virtual void open_turn_off_encryption_dialog(SelvorApp &app) { (void)app; }
  virtual void show_env_recovery_key(SelvorApp &app) { (void)app; }

  virtual PendingSyncChanges pending_sync_changes(const SelvorApp &app) {
    (void)app;
    return {};
  }
};

} // namespace selvor
