/*
 * Drives sync by time and at quit. Two detached loops call into AppGitSync: the slow one starts
 * scheduled pushes, the fast one follows autosave and refreshes the list of pending changes. Both
 * compare the storage's save counter with the revision last synced to tell whether there is
 * anything to do, and both stand back while another sync step runs or collections are loading. At
 * quit the same comparison decides whether to hold the window, preview the changes and offer a
 * push first.
 */
#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "core/unlocked_env_keys.h"
#include "domain/persistence/data_layout.h"
#include "domain/sync/key_file.h"
#include "features/sync/app_git_sync.h"
#include "features/sync/change_preview.h"
#include "features/sync/pull_apply.h"
#include "features/sync/sync_entry_labels.h"
#include "gui/core/app.h"
#include "gui/exec/foreground_executor.h"
#include "gui/exec/task.h"
#include "shell/tab_edits.h"

#include <chrono>

namespace selvor::sync {
namespace {

using namespace std::chrono_literals;

// Waits first, so nothing runs until one period has passed. The owner is locked only after each
// wait: a sleeping loop doesn't keep it alive, and the loop ends at the first tick after the owner
// or the app is gone.
gui::Task<void> sync_loop(gui::WeakEntity<SelvorApp> weak, gui::App *cx,
                          std::weak_ptr<AppGitSync> owner, gui::Duration every, bool schedule) {
  while (true) {
    co_await cx->foreground().timer(every);
    auto sync = owner.lock();
    if (!sync || !weak.alive())
      co_return;
    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &c) {
      bool redraw = false;
      if (schedule) {
        redraw = sync->schedule_tick(a, cx->foreground().now());
      } else {
        redraw = shell::follow_autosave(a);
        // The tick stands on the left so that it always runs; with `redraw` first, a true value
        // would skip it.
        redraw = sync->watcher_tick(a) || redraw;
      }
      if (redraw)
        c.notify();
    });
  }
}

// Gives 0 without storage, which equals the default used for an unset synced revision, so such an
// app never looks changed.
std::uint64_t save_counter(const SelvorApp &app) {
  return app.services.storage ? app.services.storage->data_revision() : 0;
}

// A workspace's collections are being loaded: saves wait, and so does everything that reads
// what they would write.
bool saving_suspended(const SelvorApp &app) {
  return app.collections_loading || app.workspace_switching;
}

bool nothing_ticked(const SyncScope &s) {
  return !s.history && !s.favorites && !s.collections && !s.environments && !s.settings;
}

} // namespace

// Keeps categories in the order they first appear. An entry with details is counted by its
// details, not once as a whole: one only here, one only on the branch and one on both sides add 1
// added, 1 deleted and 1 modified.
std::vector<SyncChangeSummary> summarize_sync_entries(const std::vector<SyncEntry> &entries) {
  std::vector<SyncChangeSummary> out;
  for (const SyncEntry &e : entries) {
    auto it = std::find_if(out.begin(), out.end(),
                           [&](const SyncChangeSummary &s) { return s.name == e.category; });
    if (it == out.end())
      it = out.insert(out.end(), SyncChangeSummary{e.category, 0, 0, 0});
    if (!e.details.empty()) {
      // The branch's side before, this machine's after.
      for (const auto &d : e.details) {
        if (!d.remote_preview && d.local_preview)
          ++it->added;
        else if (d.remote_preview && !d.local_preview)
          ++it->deleted;
        else
          ++it->modified;
      }
      continue;
    }
    switch (e.change) {
    case EntryChange::added:
      ++it->added;
      break;
    case EntryChange::changed:
      ++it->modified;
      break;
    case EntryChange::removed:
      ++it->deleted;
      break;
    }
  }
  return out;
}

void AppGitSync::start_sync_loops(SelvorApp &app) {
  // Whatever was saved before this point counts as synced, so merely starting the app triggers no
  // push. It is set even when there is no GUI to run the loops.
  synced_revision_ = save_counter(app);
  gui::App *cx = app.shell.gui_app;
  if (!cx)
    return;
  app.last_auto_sync_at = cx->foreground().now();
  // Needs this object to be owned by a shared_ptr; otherwise the weak pointer is empty and both
  // loops stop at their first tick.
  std::weak_ptr<AppGitSync> owner = weak_from_this();
  sync_loop(app.shell.self, cx, owner, 20s, true).detach();
  sync_loop(app.shell.self, cx, owner, 700ms, false).detach();
}

bool AppGitSync::schedule_tick(SelvorApp &app, gui::Instant now) {
  const std::uint64_t minutes = app.git_sync_interval_minutes;
  // A keyring still being read would hold the window until it answers: the loop tries later.
  if (minutes == 0 || !remote_ || step_ != 0 || close_after_sync_ || saving_suspended(app) ||
      save_counter(app) == synced_revision_.value_or(0) || app.unlocked_env_keys.reading())
    return false;
  // A last time that lies ahead of `now` counts as 0 seconds; a negative count would turn huge in
  // the unsigned comparison below.
  const auto elapsed =
      now < app.last_auto_sync_at
          ? 0
          : std::chrono::duration_cast<std::chrono::seconds>(now - app.last_auto_sync_at).count();
  // With an interval of 15 minutes the push waits for 900 whole seconds. The loop looks every 20
  // seconds, so it can start that much later.
  if (static_cast<std::uint64_t>(elapsed) < minutes * 60)
    return false;
  // Recorded whether or not the push starts, so that the next try waits a whole interval.
  app.last_auto_sync_at = now;
  return push_sync_workspace(app, SyncPushMode::scheduled);
}

// The git panel's timed work is not driven from here: it runs its own status poll, which keeps
// going while the sync panel is closed.
bool AppGitSync::watcher_tick(SelvorApp &app) {
  if (!app.layout.sync_panel_open || pending_.refreshing || step_ != 0 || !remote_ ||
      saving_suspended(app) || !sync_workspace_id(app) || app.unlocked_env_keys.reading())
    return false;
  const std::string workspace = *sync_workspace_id(app);
  const std::string branch = persistence::path_safe_name(workspace);
  // Names the state the preview is made for: the saves so far, the last synced revision and the
  // branch. While all three stay the same the shown list is current and the tick costs nothing
  // more.
  auto key = std::tuple(save_counter(app), synced_revision_.value_or(0), branch);
  if (pending_key_ == key)
    return false;
  // Blocks further ticks until the result is back, so previews don't pile up when one takes longer
  // than 700 ms.
  pending_.refreshing = true;
  std::optional<StoredEnvKey> env_key;
  if (remote_->scope.environments)
    env_key = stored_env_key(app, workspace);
  auto storage = app.services.storage;
  // Nothing shown changes until the preview is back, and then only when its rows differ: an
  // idle window draws no frame for the loop.
  run_quiet_job(app, [this, storage, key, root = app.data_folder, scope = remote_->scope, env_key,
                      workspace, own = open_own_collections(app, workspace)]() mutable {
    // The preview works from the data folder, so queued writes must reach the disk first or the
    // latest edits would be missing.
    if (storage)
      storage->flush_storage_writer();
    // Collections not open in the app are read from disk here, inside the job, rather than on the
    // tick.
    if (!own)
      own = own_collections_on_disk(root, workspace);
    auto result =
        std::make_shared<std::expected<std::vector<SyncEntry>, Error>>(preview_changes_job(
            root, std::get<2>(key), "work--" + std::get<2>(key), scope, env_key, true, own.get()));
    return std::function<bool(SelvorApp &)>([this, result, key](SelvorApp &) {
      pending_.refreshing = false;
      // Stores the key taken at the start, so a save made during the job differs from it and
      // brings a new preview. It is stored on failure too: the same state is not retried every 700
      // ms.
      pending_key_ = key;
      if (!*result) {
        const bool changed = pending_.error != result->error().message;
        pending_.error = result->error().message;
        return changed;
      }
      const bool changed = pending_.error || pending_.entries != **result;
      // Compared before the move below empties the result. The revision grows only when the rows
      // really differ.
      if (pending_.entries != **result)
        ++pending_revision_;
      pending_.entries = std::move(**result);
      pending_.error.reset();
      return changed;
    });
  });
  // Starting the job changes nothing visible; the job's callback reports a redraw itself.
  return false;
}

bool AppGitSync::quit_pending(const SelvorApp &) {
  return close_after_sync_ || close_dialog_.has_value();
}

// True means the quit must wait. After a failed sync at close it answers false, so the user can
// still leave.
bool AppGitSync::hold_quit_for_sync(SelvorApp &app) {
  if (!app.settings.git_sync_on_close || !remote_ || close_sync_failed_)
    return false;
  if (step_ == 4) {
    // A push already started for closing does not hold a further quit request.
    if (push_mode_ == SyncPushMode::before_close)
      return false;
    // The push already running is the sync before closing: its progress shows, with Cancel.
    close_after_sync_ = true;
    app.shell.overlays.close_sync_running = true;
    return true;
  }
  if (step_ != 0 || save_counter(app) == synced_revision_.value_or(0) || saving_suspended(app) ||
      !sync_workspace_id(app) || nothing_ticked(remote_->scope))
    return false;
  const std::string workspace = *sync_workspace_id(app);
  const std::string branch = persistence::path_safe_name(workspace);
  // Opened before the preview is ready, so the prompt shows at once; its summary or error is
  // filled in when the job returns.
  close_dialog_.emplace();
  app.shell.overlays.close_sync_prompt = true;
  std::optional<StoredEnvKey> env_key;
  if (remote_->scope.environments)
    env_key = stored_env_key(app, workspace);
  auto storage = app.services.storage;
  run_job(
      app,
      [this, storage, branch, root = app.data_folder, scope = remote_->scope, env_key, workspace,
       own = open_own_collections(app, workspace)]() mutable {
        if (storage)
          storage->flush_storage_writer();
        if (!own)
          own = own_collections_on_disk(root, workspace);
        auto result = std::make_shared<std::expected<std::vector<SyncEntry>, Error>>(
            preview_changes_job(root, branch, "work--" + branch, scope, env_key, false, own.get()));
        return std::function<void(SelvorApp &)>([this, result](SelvorApp &a) {
          // Dismissed meanwhile: the user chose to stay.
          if (!close_dialog_)
            return;
          if (!*result) {
            close_dialog_->error = result->error().message;
            return;
          }
          // The counter moved but nothing differs from the branch, so there is nothing to ask and
          // the app quits.
          if ((*result)->empty()) {
            close_dialog_.reset();
            a.shell.overlays.close_sync_prompt = false;
            quit_application();
            return;
          }
          close_dialog_->summary = summarize_sync_entries(**result);
        });
      },
      false);
  return true;
}

void AppGitSync::dismiss_sync_before_close_prompt(SelvorApp &app) {
  close_dialog_.reset();
  app.shell.overlays.close_sync_prompt = false;
}

void AppGitSync::cancel_waiting_quit(SelvorApp &app) {
  // Cleared before cancelling, so that the end of the operation no longer leads to a quit.
  close_after_sync_ = false;
  app.shell.overlays.close_sync_running = false;
  cancel_sync_operation(app);
}

CloseSyncView AppGitSync::close_sync_view(const SelvorApp &app) {
  CloseSyncView v;
  if (close_dialog_) {
    v.changes = close_dialog_->summary;
    v.failure = close_dialog_->error;
  }
  if (remote_)
    v.repository_label = remote_->url;
  // In step 4 the step text holds the branch being pushed, which is turned into the workspace's
  // name.
  if (step_ == 4 && step_text_)
    v.pushing_workspace = branch_workspace_name(app, branch_workspace_names_, *step_text_);
  return v;
}

bool AppGitSync::confirm_close_sync(SelvorApp &app) {
  close_dialog_.reset();
  app.shell.overlays.close_sync_prompt = false;
  // The quit is tied to the push only once it has started; otherwise the app would wait for a sync
  // that isn't running.
  if (!push_sync_workspace(app, SyncPushMode::before_close))
    return false;
  close_after_sync_ = true;
  return true;
}

} // namespace selvor::sync
