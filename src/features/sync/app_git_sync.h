#pragma once

#include "base/error.h"
#include "base/try.h"
#include "core/unix_socket/askpass_server.h"
#include "features/sync/change_preview.h"
#include "features/sync/git_sync_services.h"
#include "features/sync/settings_sync.h"
#include "features/sync/sync_connect.h"
#include "features/sync/sync_panel_services.h"
#include "features/sync/workspace_pull.h"
#include "gui/exec/clock.h"
#include "input/field_id.h"

#include <algorithm>
#include <atomic>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace selvor::sync {

// Git sync of the running application over the sync engine: the connected repository, the
// sync step, pulls and connects on a worker thread whose results are applied on the main
// thread.
class AppGitSync : public GitSyncServices,
                   public SyncPanelServices,
                   public std::enable_shared_from_this<AppGitSync> {
public:
  AppGitSync() = default;
  ~AppGitSync() override;
  AppGitSync(const AppGitSync &) = delete;
  AppGitSync &operator=(const AppGitSync &) = delete;

  std::optional<SyncRemote> load_sync_remote(const std::filesystem::path &data_folder) override;
  void attach_main_thread(const RunOnApp &run) override;
  bool git_cli_available() override;
  bool github_cli_available() override;
  bool remote_has_workspace_branch(const std::string &workspace_id) const override;
  bool sync_dialog_open(const SelvorApp &) override { return step_ >= 7; }
  // Enter in the environment key step that is shown.
  void confirm_sync_dialog(SelvorApp &app) override;
  void submit_sync_remote(SelvorApp &app) override;
  // Enter in the answer field of git's question.
  void submit_sync_secret(SelvorApp &app) override;
  bool sync_secret_prompt_shown(const SelvorApp &) override { return step_ == 5; }
  void cancel_sync_operation(SelvorApp &app) override;
  bool sync_panel_has_open_selector(const SelvorApp &app) override;
  void close_sync_panel_selector(SelvorApp &app) override;

  SyncSettingsView sync_settings_view(const SelvorApp &app) override;
  void pull_synced_settings(SelvorApp &app, bool sync_now) override;
  void pull_sync_workspace(SelvorApp &app, bool sync_now) override;
  void toggle_sync_scope(SelvorApp &app, SyncScopeKind kind) override;
  void open_sync_connect_form(SelvorApp &app) override;
  void dismiss_recovery_key(SelvorApp &app) override;
  void clear_sync_message(SelvorApp &) override { notice_.reset(); }

  // The side panel's (sync_panel_ops.cpp).
  SyncPanelView sync_panel_view(const SelvorApp &app) override;
  SyncPanelState &sync_panel_state(SelvorApp &) override { return panel_; }
  void create_sync_repo(SelvorApp &app) override;
  void create_missing_sync_repo(SelvorApp &app) override;
  void refresh_sync_branches(SelvorApp &app) override;
  void delete_sync_branch(SelvorApp &app, const std::string &branch) override;
  void pull_remote_branch(SelvorApp &app, const std::string &branch) override;
  void choose_sync_workspace(SelvorApp &app, const std::string &workspace_id) override;
  void show_sync_message(SelvorApp &, std::string text) override { notice_ = std::move(text); }

  bool push_sync_workspace(SelvorApp &app, SyncPushMode mode) override;
  void push_synced_settings(SelvorApp &app) override;
  void choose_synced_settings(SelvorApp &app, SyncChoice choice) override;
  void choose_first_sync(SelvorApp &app, SyncChoice choice) override;
  void disconnect_sync_repo(SelvorApp &app) override;

  void attach_quit(std::function<void()> quit) override { quit_ = std::move(quit); }

  // Environment encryption.
  void check_branch_env_key(SelvorApp &app) override;
  void open_change_env_password(SelvorApp &app) override;
  void open_reset_encryption_dialog(SelvorApp &app) override;
  void open_turn_off_encryption_dialog(SelvorApp &app) override;
  void show_env_recovery_key(SelvorApp &app) override;
  void turn_on_env_encryption(SelvorApp &app);
  void unlock_env_encryption(SelvorApp &app);
  void change_env_password(SelvorApp &app);
  void reset_env_encryption(SelvorApp &app);
  void turn_off_env_encryption(SelvorApp &app);

  // The loops and the close flow.
  void start_sync_loops(SelvorApp &app) override;
  bool quit_pending(const SelvorApp &app) override;
  bool hold_quit_for_sync(SelvorApp &app) override;
  void dismiss_sync_before_close_prompt(SelvorApp &app) override;
  bool quit_waits_for_sync(const SelvorApp &) override { return close_after_sync_; }
  void cancel_waiting_quit(SelvorApp &app) override;
  CloseSyncView close_sync_view(const SelvorApp &app) override;
  bool confirm_close_sync(SelvorApp &app) override;
  PendingSyncChanges pending_sync_changes(const SelvorApp &) override { return pending_; }
  // One tick of each loop (every 20 s and every 700 ms); true when something changed.
  bool schedule_tick(SelvorApp &app, gui::Instant now);
  bool watcher_tick(SelvorApp &app);
  // A background job of the sync (an operation, a listing, a preview) has not handed back yet.
  bool jobs_running() const {
    return std::ranges::any_of(workers_, [](const Worker &w) { return !w.done->load(); });
  }

private:
  // `stoppable`: the sync operation's own job, whose git a cancel stops.
  void run_job(SelvorApp &app, std::function<std::function<void(SelvorApp &)>()> job,
               bool stoppable = true);
  // A job whose result draws a frame only when it says it changed what the window shows.
  void run_quiet_job(SelvorApp &app, std::function<std::function<bool(SelvorApp &)>()> job);
  void start_worker(std::function<void()> body, bool stoppable);
  // The workspace every sync operation acts on: the one chosen in the panel while it exists,
  // else the active one, else the first.
  std::optional<std::string> sync_workspace_id(const SelvorApp &app) const;
  std::string sync_workspace_name(const SelvorApp &app) const;
  // The sync workspace's collections in the program's own folders: copies of the open ones;
  // none for a workspace that is not open, whose job reads them from its folder.
  static std::shared_ptr<const OwnCollections> open_own_collections(const SelvorApp &app,
                                                                    const std::string &workspace);
  // Writes the connected remote; a failure goes to the status line. Whether it was written.
  bool save_remote(SelvorApp &app);
  void set_step(std::uint8_t step, std::optional<std::string> text = std::nullopt);
  // Makes the repository of `remote` and connects it (the create of the form and of the card).
  void start_create(SelvorApp &app, const SyncRemote &remote);
  // The settings choice follows a sync that ended while one waits.
  void raise_settings_choice();
  void finish_settings_pull(SelvorApp &app, SettingsPullOutcome outcome);
  // `workspace`: the one pushed, taken when the push started.
  void finish_workspace_push(SelvorApp &app, const std::expected<std::string, Error> &result,
                             std::uint64_t revision, SyncPushMode mode,
                             const std::string &workspace);
  void quit_application();
  // The fetch record of the operation starting now: the sync's own for a step that goes on
  // from the one before (`go_on`), a new one otherwise.
  std::shared_ptr<SyncFetch> operation_fetch();
  void forget_sync_answers();
  void go_on(const std::function<void()> &next_step);
  // The channel git's questions of one operation reach the main thread by; one that must not
  // ask (a scheduled or closing push) is closed at once, so every question is refused.
  std::shared_ptr<PromptQueue> open_prompt_channel(std::uint64_t generation, bool show);
  void show_sync_prompts(SelvorApp &app, const std::shared_ptr<PromptQueue> &queue,
                         std::uint64_t generation);
  // The working step of an encryption operation; the generation its completion must find.
  std::uint64_t start_env_operation(SelvorApp &app, std::string text);
  void enable_environment_sync(SelvorApp &app, const std::string &workspace);
  // A new key made (or not): stored and shown as its recovery key, or back to `back_to`.
  void finish_new_key(SelvorApp &app, const std::string &workspace,
                      const std::expected<StoredEnvKey, Error> &made, std::uint8_t back_to);
  // Saves the stored keys off the main thread; one that no keyring kept is said once, after
  // the operation's own notice (`say_keys_not_kept`).
  void save_keys(SelvorApp &app);
  void keys_saved(bool kept);
  void say_keys_not_kept();
  // Adds to the notice the workspaces that only the repository holds, by name.
  void name_remote_workspaces(const SelvorApp &app);

  std::optional<SyncRemote> remote_;
  std::optional<std::string> chosen_sync_workspace_;
  // The repository a connect found missing or a create is making: the card's create uses it.
  std::optional<SyncRemote> pending_remote_;
  // The values of `SyncSettingsView::state`.
  std::uint8_t step_ = 0;
  std::optional<std::string> step_text_;
  std::uint64_t generation_ = 0;
  std::optional<std::string> notice_;
  // What the pull of a sync said of the items that gave way: its push's notice says it too.
  std::vector<std::string> losses_after_pull_;
  bool keys_not_kept_due_ = false;
  bool keys_not_kept_said_ = false;
  // Held by the threads that save the keys, which nothing joins: once the service is gone they
  // hand nothing to the main loop any more.
  struct KeySaveAnswers {
    std::mutex mutex;
    bool alive = true;
  };
  std::shared_ptr<KeySaveAnswers> key_save_answers_ = std::make_shared<KeySaveAnswers>();
  std::optional<std::pair<SyncedProfile, std::string>> pending_workspace_;
  std::optional<JsonValue> pending_settings_;
  // The branch's key file this machine cannot open yet: the unlock step works on it.
  std::optional<KeyFile> pending_key_file_;
  // The reply git waits for while its question is shown, and the step the question covers.
  std::optional<AskpassReply> pending_reply_;
  // The answers given to git's questions in the sync under way, by question: its later gits
  // that ask the same (each push of a branch after the fetch) are answered without asking
  // again. Held in memory for that sync only, and wiped when the next operation starts.
  std::map<std::string, std::string> sync_answers_;
  // The question channels of the operations that may still ask.
  std::vector<std::weak_ptr<PromptQueue>> prompt_queues_;
  std::optional<std::pair<std::uint8_t, std::optional<std::string>>> return_step_;
  // A sync's chain: the settings pull goes on to the workspace pull, which goes on to the push;
  // a push refused because the remote moved pulls once and pushes again.
  bool pull_after_settings_ = false;
  bool push_after_pull_ = false;
  bool push_retry_ = false;
  // A connect found no branch of this workspace: the branch listing after it names the
  // workspaces the repository does hold, so that a second machine finds the first one's.
  bool name_remote_workspaces_ = false;
  // What the sync under way has fetched, and whether the operation starting is its next step.
  std::shared_ptr<SyncFetch> sync_fetch_;
  bool next_step_ = false;
  bool close_after_sync_ = false;
  bool close_sync_failed_ = false;
  // The storage's save counter at the last successful push: saves past it are unsynced.
  std::optional<std::uint64_t> synced_revision_;
  std::function<void()> quit_;
  SyncPushMode push_mode_ = SyncPushMode::manual;
  // Present while the close waits for the user; without summary and error while it is counted.
  struct CloseDialog {
    std::optional<std::vector<SyncChangeSummary>> summary;
    std::optional<std::string> error;
  };
  std::optional<CloseDialog> close_dialog_;
  PendingSyncChanges pending_;
  // Counts the previews whose entries differed from the last; with the library's and the
  // storage's revisions it names the rows built from them, which the panel reads every frame.
  std::uint64_t pending_revision_ = 0;
  std::tuple<std::uint64_t, std::uint64_t, std::uint64_t> pending_rows_key_{};
  std::shared_ptr<const std::vector<PendingSyncChange>> pending_rows_;
  // The save counter, the synced save counter and the branch the last preview was made for.
  std::optional<std::tuple<std::uint64_t, std::uint64_t, std::string>> pending_key_;
  // The side panel's view state and the repository's branches.
  SyncPanelState panel_;
  std::vector<std::string> branches_;
  std::map<std::string, std::string> branch_workspace_names_;
  RunOnApp run_on_app_;
  // Raised by a cancel: the running operation's git is stopped.
  std::shared_ptr<std::atomic<bool>> operation_stop_;
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Worker> workers_;
};

// The workspace's key this machine holds, and all of them saved to "sync-env-keys.json"
// (this user's alone, replaced whole, sealed under the keyring's key) on a thread of their
// own; `done` hears there whether a keyring kept them.
std::optional<StoredEnvKey> stored_env_key(const SelvorApp &app, const std::string &workspace);
void save_env_keys(SelvorApp &app, std::function<void(bool kept)> done = {});
// A sync field's text, taken out of the model and out of its input, which keeps a copy of its
// own: left there, a secret would stay in memory and the next typing would add to it.
std::string take_sync_field(SelvorApp &app, FieldKind kind);

// The close dialog's lines: one per category, in the order of its first entry; a settings
// entry counts each of its settings.
std::vector<SyncChangeSummary> summarize_sync_entries(const std::vector<SyncEntry> &entries);

// Runs `body` with the password bridge of `queue` (none without a queue); a bridge that cannot
// start is the job's failure.
template <class F>
auto with_askpass(const std::shared_ptr<PromptQueue> &queue, F &&body)
    -> std::expected<decltype(body(static_cast<const git::GitBridge *>(nullptr))), Error> {
  if (!queue)
    return body(nullptr);
  auto server = AskpassServer::start(queue);
  if (!server)
    return std::unexpected(Error(server.error()));
  const git::GitBridge bridge = (*server)->bridge();
  return body(&bridge);
}

template <class T>
std::expected<T, Error> flatten(std::expected<std::expected<T, Error>, Error> r) {
  auto inner = SELVOR_TRY(std::move(r));
  return inner;
}

} // namespace selvor::sync
