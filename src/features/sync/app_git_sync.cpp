#include "features/sync/app_git_sync.h"

#include "app/selvor_app.h"
#include "app/services/app_services.h"
#include "app/services/collection_storage_services.h"
#include "core/unlocked_env_keys.h"
#include "domain/git/git_tools.h"
#include "domain/persistence/data_layout.h"
#include "domain/sync/sync_files.h"
#include "domain/sync/sync_git.h"
#include "domain/sync/sync_push.h"
#include "features/settings/settings.h"
#include "features/sidebar/sidebar.h"
#include "features/sync/pull_apply.h"
#include "features/sync/sync_entry_labels.h"
#include "gui/core/app.h"
#include "gui/exec/foreground_executor.h"
#include "platform/atomic_file.h"
#include "shell/focus.h"
#include "shell/workspace_switcher.h"

#include <algorithm>

namespace selvor::sync {
namespace {

std::map<std::string, StoredEnvKey> stored_keys(const SelvorApp &app) {
  std::map<std::string, StoredEnvKey> out;
  for (const auto &[id, unlocked] : app.unlocked_env_keys.all())
    if (auto file = deserialize_key_file(unlocked.keyfile_json))
      out[id] = StoredEnvKey{std::move(*file), unlocked.key};
  return out;
}

// The branch's newer key file adopted by a pull replaces the stored one.
void adopt_stored_env_keys(SelvorApp &app, const std::map<std::string, StoredEnvKey> &keys) {
  for (const auto &[id, key] : keys)
    if (auto it = app.unlocked_env_keys.all().find(id); it != app.unlocked_env_keys.all().end())
      it->second.keyfile_json = serialize_key_file(key.keyfile);
}

} // namespace

AppGitSync::~AppGitSync() {
  {
    std::lock_guard lock(key_save_answers_->mutex);
    key_save_answers_->alive = false;
  }
  // A question that waits for an answer holds its git, and so the join below, for ever: every
  // shown or queued question is refused and the operation's git stopped first.
  if (pending_reply_)
    pending_reply_->drop();
  for (const auto &weak : prompt_queues_)
    if (auto queue = weak.lock())
      queue->close();
  if (operation_stop_)
    operation_stop_->store(true);
  for (auto &worker : workers_)
    worker.thread.join();
}

void AppGitSync::keys_saved(bool kept) {
  if (!kept && !keys_not_kept_said_)
    keys_not_kept_due_ = true;
}

void AppGitSync::say_keys_not_kept() {
  if (!std::exchange(keys_not_kept_due_, false))
    return;
  keys_not_kept_said_ = true;
  const std::string text(env_keys_not_kept_notice);
  notice_ = notice_ ? *notice_ + ". " + text : text;
}

std::optional<SyncRemote> AppGitSync::load_sync_remote(const std::filesystem::path &data_folder) {
  remote_ = selvor::load_sync_remote(sync_remote_path(data_folder));
  return remote_;
}

std::optional<std::string> AppGitSync::sync_workspace_id(const SelvorApp &app) const {
  if (chosen_sync_workspace_ && std::ranges::any_of(app.workspaces, [&](const auto &w) {
        return w.id == *chosen_sync_workspace_;
      }))
    return chosen_sync_workspace_;
  if (app.active_workspace_id)
    return app.active_workspace_id;
  if (!app.workspaces.empty())
    return app.workspaces.front().id;
  return std::nullopt;
}

std::string AppGitSync::sync_workspace_name(const SelvorApp &app) const {
  const auto id = sync_workspace_id(app);
  for (const auto *wanted : {&id, &app.active_workspace_id})
    for (const auto &w : app.workspaces)
      if (*wanted && w.id == **wanted)
        return w.name;
  return "Default";
}

std::shared_ptr<const OwnCollections>
AppGitSync::open_own_collections(const SelvorApp &app, const std::string &workspace) {
  return app.active_workspace_id == workspace ? own_linked_collections(app) : nullptr;
}

void AppGitSync::attach_main_thread(const RunOnApp &run) { run_on_app_ = run; }

bool AppGitSync::git_cli_available() { return git::git_cli_available(); }
bool AppGitSync::github_cli_available() { return git::github_cli_available(); }

// Written at once rather than queued on the storage writer: the main thread is its only
// writer, so call order is queue order, and a connect is on disk before anything reads it
// back (a probe, the next process).
bool AppGitSync::save_remote(SelvorApp &app) {
  if (auto unsaved = write_sync_remote(app.data_folder, remote_)) {
    set_status(app, *unsaved, true);
    return false;
  }
  return true;
}

void AppGitSync::start_worker(std::function<void()> body, bool stoppable) {
  std::erase_if(workers_, [](Worker &w) {
    if (!w.done->load())
      return false;
    w.thread.join();
    return true;
  });
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> stop;
  if (stoppable)
    operation_stop_ = stop = std::make_shared<std::atomic<bool>>(false);
  workers_.push_back({std::thread([body = std::move(body), done, stop] {
                        git::GitStopScope scope(stop);
                        body();
                        done->store(true);
                      }),
                      done});
}

std::shared_ptr<SyncFetch> AppGitSync::operation_fetch() {
  if (!std::exchange(next_step_, false) || !sync_fetch_) {
    sync_fetch_ = std::make_shared<SyncFetch>();
    forget_sync_answers();
  }
  return sync_fetch_;
}

void AppGitSync::forget_sync_answers() {
  for (auto &[question, answer] : sync_answers_)
    std::fill(answer.begin(), answer.end(), '\0');
  sync_answers_.clear();
}

void AppGitSync::go_on(const std::function<void()> &next_step) {
  next_step_ = true;
  next_step();
  next_step_ = false;
}

void AppGitSync::run_job(SelvorApp &app, std::function<std::function<void(SelvorApp &)>()> job,
                         bool stoppable) {
  (void)app;
  // Without a main loop to hand the result to, nothing could apply it.
  if (!run_on_app_)
    return;
  start_worker(
      [run = run_on_app_, owner = weak_from_this(), job = std::move(job)] {
        // The result may reach the main loop after the service is gone: then it does nothing.
        run([owner, apply = job()](SelvorApp &a) {
          if (auto alive = owner.lock())
            apply(a);
        });
      },
      stoppable);
}

void AppGitSync::run_quiet_job(SelvorApp &app,
                               std::function<std::function<bool(SelvorApp &)>()> job) {
  gui::App *cx = app.shell.gui_app;
  if (!cx) {
    run_job(app, [job = std::move(job)] {
      return std::function<void(SelvorApp &)>([apply = job()](SelvorApp &a) { (void)apply(a); });
    });
    return;
  }
  start_worker(
      [cx, weak = app.shell.self, owner = weak_from_this(), job = std::move(job)] {
        cx->foreground().post([weak, owner, apply = job()] {
          (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &c) {
            if (auto alive = owner.lock(); alive && apply(a))
              c.notify();
          });
        });
      },
      false);
}

SyncSettingsView AppGitSync::sync_settings_view(const SelvorApp &app) {
  SyncSettingsView v;
  v.state = step_;
  v.step_text = step_text_;
  v.workspace_name = sync_workspace_name(app);
  const auto workspace = sync_workspace_id(app);
  if (remote_) {
    v.remote_url = remote_->url;
    const SyncScope &s = remote_->scope;
    v.scope = {s.history, s.favorites, s.collections, s.environments, s.settings};
  }
  v.message = notice_;
  v.has_env_key = workspace && app.unlocked_env_keys.holds_now(*workspace);
  if (remote_)
    for (const auto &b : branches_) {
      const bool local = std::ranges::any_of(
          app.workspaces, [&](const auto &w) { return persistence::path_safe_name(w.id) == b; });
      if (b != "settings" && !local)
        v.remote_workspaces.push_back({b, branch_workspace_name(app, branch_workspace_names_, b)});
    }
  return v;
}

// Beside a running operation too: each job took its own copy of the scope when it started.
void AppGitSync::toggle_sync_scope(SelvorApp &app, SyncScopeKind kind) {
  if (!remote_)
    return;
  SyncScope &s = remote_->scope;
  // Environments go up sealed only: without this machine's key for the workspace, the box
  // leads to where the key is set up instead. A press is a use of the keys, so it waits for
  // the start-up read: a key still being read is a stored key.
  const auto workspace = sync_workspace_id(app);
  if (kind == SyncScopeKind::environments && !s.environments &&
      !(workspace && app.unlocked_env_keys.all().contains(*workspace))) {
    shell::open_encryption_settings(app);
    return;
  }
  bool *flags[] = {&s.history, &s.favorites, &s.collections, &s.environments, &s.settings};
  bool &flag = *flags[static_cast<std::size_t>(kind)];
  flag = !flag;
  // The last result spoke of the scope before this change.
  notice_.reset();
  (void)save_remote(app);
}

void AppGitSync::open_sync_connect_form(SelvorApp &app) {
  (void)app;
  notice_.reset();
  panel_.connect_form_open = true;
  panel_.connect_mode = SyncConnectMode::connect;
}

void AppGitSync::set_step(std::uint8_t step, std::optional<std::string> text) {
  step_ = step;
  step_text_ = std::move(text);
}

void AppGitSync::raise_settings_choice() {
  if (step_ == 0 && pending_settings_)
    set_step(3);
}

void AppGitSync::quit_application() {
  if (quit_)
    quit_();
}

std::shared_ptr<PromptQueue> AppGitSync::open_prompt_channel(std::uint64_t generation, bool show) {
  auto queue = std::make_shared<PromptQueue>();
  if (!show || !run_on_app_) {
    queue->close();
    return queue;
  }
  std::weak_ptr<PromptQueue> weak = queue;
  std::erase_if(prompt_queues_, [](const auto &q) { return q.expired(); });
  prompt_queues_.push_back(weak);
  queue->on_push([owner = weak_from_this(), run = run_on_app_, weak, generation] {
    run([owner, weak, generation](SelvorApp &a) {
      auto alive = owner.lock();
      if (auto q = weak.lock(); alive && q)
        alive->show_sync_prompts(a, q, generation);
    });
  });
  return queue;
}

void AppGitSync::show_sync_prompts(SelvorApp &app, const std::shared_ptr<PromptQueue> &queue,
                                   std::uint64_t generation) {
  for (AskpassRequest &request : queue->take_all()) {
    // A question of a cancelled or superseded operation never reaches the screen.
    if (generation != generation_) {
      request.reply.drop();
      continue;
    }
    if (auto known = sync_answers_.find(request.prompt); known != sync_answers_.end()) {
      request.reply.fill(known->second);
      continue;
    }
    if (step_ != 5)
      return_step_.emplace(step_, step_text_);
    if (pending_reply_)
      pending_reply_->drop();
    pending_reply_.emplace(std::move(request.reply));
    (void)take_sync_field(app, FieldKind::SyncSecret);
    set_step(5, std::move(request.prompt));
    shell::focus_field(app.shell, FieldId::of(FieldKind::SyncSecret));
  }
}

std::string take_sync_field(SelvorApp &app, FieldKind kind) {
  std::string text = std::exchange(app.shell.field_texts[kind], {});
  sidebar::set_field_text(app, kind, {});
  return text;
}

void AppGitSync::submit_sync_secret(SelvorApp &app) {
  if (!pending_reply_)
    return;
  AskpassReply reply = std::move(*pending_reply_);
  pending_reply_.reset();
  std::string answer = take_sync_field(app, FieldKind::SyncSecret);
  if (step_text_)
    sync_answers_[*step_text_] = answer;
  reply.fill(std::move(answer));
  if (return_step_) {
    auto [step, text] = std::move(*return_step_);
    return_step_.reset();
    set_step(step, std::move(text));
  }
}

void AppGitSync::cancel_sync_operation(SelvorApp &app) {
  // Idle too: what a cancel drops (typed secrets, queued follow-ups) may be there without a
  // running step. A late completion finds another generation and changes nothing; its git is
  // stopped. Menus and the connect form are left to their own controls: a cancel ends the
  // operation, not the views around it.
  ++generation_;
  if (operation_stop_)
    operation_stop_->store(true);
  set_step(0);
  push_mode_ = SyncPushMode::manual;
  pending_workspace_.reset();
  pending_settings_.reset();
  pending_key_file_.reset();
  pending_remote_.reset();
  if (pending_reply_)
    pending_reply_->drop();
  pending_reply_.reset();
  forget_sync_answers();
  return_step_.reset();
  pull_after_settings_ = push_after_pull_ = push_retry_ = false;
  // A password field of the step just closed keeps no focus: typing would go into it unseen.
  for (FieldKind k :
       {FieldKind::SyncEnvPassword, FieldKind::SyncEnvPasswordConfirm, FieldKind::SyncEnvUnlock})
    if (app.shell.focus.focused_field == FieldId::of(k))
      shell::drop_focus(app.shell);
  for (FieldKind k : {FieldKind::SyncEnvPassword, FieldKind::SyncEnvPasswordConfirm,
                      FieldKind::SyncEnvUnlock, FieldKind::SyncSecret})
    (void)take_sync_field(app, k);
  notice_ = "Cancelled";
}

void AppGitSync::pull_synced_settings(SelvorApp &app, bool sync_now) {
  // Sync Now while the settings question waits asks the repository again: the copy held since
  // the last pull may be older than what another machine pushed since, and Use Remote would
  // apply it.
  if (step_ == 3 && sync_now && remote_) {
    pending_settings_.reset();
    set_step(0);
  }
  if (step_ != 0)
    return;
  if (!remote_) {
    notice_ = "No repo connected yet";
    return;
  }
  pull_after_settings_ = sync_now;
  const std::uint64_t generation = ++generation_;
  set_step(4, "settings");
  set_status(app, "Pulling settings");
  auto storage = app.services.storage;
  auto queue = open_prompt_channel(generation, true);
  run_job(app, [this, storage, remote = *remote_, root = app.data_folder, generation, queue,
                fetched = operation_fetch()] {
    storage->flush_storage_writer();
    auto got = with_askpass(queue, [&](const git::GitBridge *bridge) {
      return run_settings_pull(remote, root, bridge, fetched.get());
    });
    SettingsPullOutcome failed;
    failed.kind = SettingsPullOutcome::Kind::failed;
    if (!got)
      failed.message = got.error().message;
    auto outcome = std::make_shared<SettingsPullOutcome>(got ? std::move(*got) : failed);
    return std::function<void(SelvorApp &)>([this, outcome, generation](SelvorApp &a) {
      if (generation == generation_)
        finish_settings_pull(a, std::move(*outcome));
    });
  });
}

void AppGitSync::finish_settings_pull(SelvorApp &app, SettingsPullOutcome outcome) {
  set_step(0);
  const bool go_on_to_pull = std::exchange(pull_after_settings_, false);
  bool differ = false;
  switch (outcome.kind) {
  case SettingsPullOutcome::Kind::failed:
    notice_ = outcome.message;
    set_status(app, "Sync pull failed", true);
    return;
  case SettingsPullOutcome::Kind::absent:
    notice_ = "The repo has no settings branch yet — Push Settings to upload this machine's";
    set_status(app, "Nothing to pull");
    break;
  case SettingsPullOutcome::Kind::pulled:
    if (!synced_settings_differ(app, outcome.value)) {
      notice_ = "Settings are already up to date";
      set_status(app, "Sync pull complete");
    } else {
      differ = true;
      pending_settings_ = std::move(outcome.value);
      // The question says the settings differ; an earlier "settings is already up to date"
      // left beside it would say the opposite.
      notice_.reset();
      set_step(3);
      set_status(app, "Settings differ");
    }
    break;
  }
  if (go_on_to_pull && !differ)
    go_on([&] { pull_sync_workspace(app, true); });
}

void AppGitSync::choose_synced_settings(SelvorApp &app, SyncChoice choice) {
  if (!pending_settings_)
    return;
  const JsonValue pulled = std::move(*pending_settings_);
  pending_settings_.reset();
  set_step(0);
  switch (choice) {
  case SyncChoice::use_remote:
    if (apply_synced_settings(app, pulled, notice_))
      notice_ = "This machine now uses the synced settings";
    break;
  case SyncChoice::merge_both:
    if (apply_synced_settings(app, merge_synced_settings(app, pulled), notice_))
      notice_ = "Merged settings; the remote won where they differ";
    break;
  case SyncChoice::use_local:
    notice_ = "Keeping local settings; overwriting the settings branch";
    push_synced_settings(app);
    break;
  }
}

void AppGitSync::choose_first_sync(SelvorApp &app, SyncChoice choice) {
  if (step_ != 2)
    return;
  const std::string branch = step_text_.value_or("");
  const std::string words = branch_in_words(app, branch, branch_workspace_names_);
  if (!pending_workspace_) {
    set_step(0);
    return;
  }
  auto [pulled, commit] = std::move(*pending_workspace_);
  pending_workspace_.reset();
  set_step(0);
  std::vector<SyncScopeKind> emptied;
  if (remote_) {
    if (!commit.empty())
      record_sync_base(sync_bases_path(app.data_folder), remote_->url, branch, commit,
                       remote_->scope);
    const SyncScope &s = remote_->scope;
    if (!s.history)
      pulled.history.clear();
    if (!s.favorites)
      pulled.favorites.clear();
    if (!s.collections)
      pulled.collections.clear();
  }
  switch (choice) {
  case SyncChoice::use_local:
    notice_ = "Keeping local data; overwriting " + words + " with a push";
    push_sync_workspace(app, SyncPushMode::manual);
    break;
  case SyncChoice::use_remote:
    if (remote_) {
      // What the scope does not carry stays as this machine has it.
      if (!remote_->scope.history)
        pulled.history = app.history;
      if (!remote_->scope.favorites)
        pulled.favorites = app.favorites;
      if (!remote_->scope.collections)
        pulled.collections = app.collections();
    }
    // A collection in a folder of the user's is never replaced or dropped by synced data.
    for (const auto &c : app.collections())
      if (!c.linked_path.empty() && !is_own_collection_folder(app.data_folder, c.linked_path) &&
          std::none_of(pulled.collections.begin(), pulled.collections.end(),
                       [&](const LibraryCollection &p) { return p.id == c.id; }))
        pulled.collections.push_back(c);
    install_synced_profile(app, std::move(pulled));
    notice_ = "This machine now uses " + words;
    set_status(app, "Sync pull complete");
    raise_settings_choice();
    break;
  case SyncChoice::merge_both:
    apply_pulled_profile_two_way(app, std::move(pulled));
    notice_ = "Merged with " + words + "; pushing the result";
    push_sync_workspace(app, SyncPushMode::manual);
    break;
  }
}

bool AppGitSync::push_sync_workspace(SelvorApp &app, SyncPushMode mode) {
  if (step_ != 0)
    return false;
  if (!remote_) {
    notice_ = "No repo connected yet";
    return false;
  }
  const SyncScope &scope = remote_->scope;
  if (!scope.history && !scope.favorites && !scope.collections && !scope.environments &&
      !scope.settings) {
    if (mode == SyncPushMode::manual)
      notice_ = "Nothing selected to sync — tick at least one box";
    return false;
  }
  const auto chosen = sync_workspace_id(app);
  if (!chosen)
    return false;
  const std::string &workspace = *chosen;
  const std::string branch = persistence::path_safe_name(workspace);
  std::vector<PushItem> items{{branch, "work--" + branch, open_own_collections(app, workspace),
                               branch_in_words(app, branch)}};
  // The pull before it said, per item, what was kept and what replaced: the commit says so too.
  for (const auto &line : losses_after_pull_)
    items.front().note += (items.front().note.empty() ? "" : "\n") + line;
  if (scope.settings)
    items.push_back({"settings", std::nullopt});
  auto keys = stored_keys(app);
  std::optional<StoredEnvKey> key;
  if (scope.environments && keys.contains(workspace))
    key = keys.at(workspace);
  const std::uint64_t generation = ++generation_;
  set_step(4, branch);
  push_mode_ = mode;
  if (mode == SyncPushMode::manual)
    set_status(app, "Pushing " + branch_in_words(app, branch));
  auto storage = app.services.storage;
  const std::uint64_t revision = storage->data_revision();
  auto queue = open_prompt_channel(generation, mode == SyncPushMode::manual);
  run_job(app, [this, storage, remote = *remote_, key, items, root = app.data_folder, generation,
                revision, mode, queue, workspace, fetched = operation_fetch()] {
    storage->flush_storage_writer();
    auto pushed = items;
    if (!pushed.front().own_collections)
      pushed.front().own_collections = own_collections_on_disk(root, workspace);
    auto result = std::make_shared<std::expected<std::string, Error>>(
        flatten(with_askpass(queue, [&](const git::GitBridge *bridge) {
          return push_sync_items(remote, key ? &*key : nullptr, SyncPaths::of(root), pushed, bridge,
                                 fetched.get());
        })));
    return std::function<void(SelvorApp &)>(
        [this, result, generation, revision, mode, workspace](SelvorApp &a) {
          if (generation == generation_)
            finish_workspace_push(a, *result, revision, mode, workspace);
        });
  });
  return true;
}

void AppGitSync::finish_workspace_push(SelvorApp &app,
                                       const std::expected<std::string, Error> &result,
                                       std::uint64_t revision, SyncPushMode mode,
                                       const std::string &workspace) {
  const bool closing = std::exchange(close_after_sync_, false);
  const bool retried = std::exchange(push_retry_, false);
  set_step(0);
  push_mode_ = SyncPushMode::manual;
  // The pull syncs the active workspace: after a switch during the push it would pull and push
  // another one, and the refusal of this one would never be shown.
  if (!result && result.error() == unpulled_changes_message && !closing && !retried &&
      mode != SyncPushMode::before_close && app.active_workspace_id == workspace) {
    // Another machine pushed first: pull its data in, then push once more.
    push_retry_ = push_after_pull_ = true;
    pull_sync_workspace(app, true);
    if (step_ != 0)
      return;
    push_retry_ = push_after_pull_ = false;
  }
  if (result) {
    synced_revision_ = revision;
    close_sync_failed_ = false;
    notice_ = *result + losses_in_words(std::exchange(losses_after_pull_, {}));
    if (mode == SyncPushMode::manual)
      set_status(app, "Sync push complete");
    if (closing || mode == SyncPushMode::before_close) {
      quit_application();
      return;
    }
    // A first push makes the workspace's branch: without a refresh the list would go on
    // saying the repository lacks it.
    go_on([&] { refresh_sync_branches(app); });
  } else {
    losses_after_pull_.clear();
    const std::string &e = result.error().message;
    // The status bar holds one line: the first line of git's error, the rest in the notice.
    std::string line = e.substr(0, e.find('\n'));
    if (line.ends_with('\r'))
      line.pop_back();
    notice_ = e;
    if (closing || mode == SyncPushMode::before_close) {
      close_sync_failed_ = true;
      app.shell.overlays.close_sync_running = false;
      set_status(app,
                 "Sync before closing failed: " + line + ". Close again to quit without syncing",
                 true);
    } else if (mode == SyncPushMode::scheduled) {
      set_status(app, "Auto sync failed: " + line, true);
    } else {
      set_status(app, "Sync push failed", true);
    }
  }
  raise_settings_choice();
}

void AppGitSync::push_synced_settings(SelvorApp &app) {
  if (step_ != 0)
    return;
  if (!remote_) {
    notice_ = "No repo connected yet";
    return;
  }
  const std::uint64_t generation = ++generation_;
  set_step(4, "settings");
  set_status(app, "Pushing settings");
  auto storage = app.services.storage;
  auto queue = open_prompt_channel(generation, true);
  run_job(app, [this, storage, remote = *remote_, root = app.data_folder, generation, queue,
                fetched = operation_fetch()] {
    storage->flush_storage_writer();
    auto result = std::make_shared<std::expected<std::string, Error>>(
        flatten(with_askpass(queue, [&](const git::GitBridge *bridge) {
          return push_sync_items(remote, nullptr, SyncPaths::of(root), {{"settings", std::nullopt}},
                                 bridge, fetched.get());
        })));
    return std::function<void(SelvorApp &)>([this, result, generation](SelvorApp &a) {
      if (generation != generation_)
        return;
      set_step(0);
      notice_ = *result ? **result : result->error().message;
      set_status(a, *result ? "Sync push complete" : "Sync push failed", !*result);
      raise_settings_choice();
    });
  });
}

void AppGitSync::disconnect_sync_repo(SelvorApp &app) {
  if (step_ != 0 || !remote_)
    return;
  remote_.reset();
  // A late answer of anything started against the old remote finds another generation.
  ++generation_;
  (void)save_remote(app);
  branches_.clear();
  branch_workspace_names_.clear();
  panel_.pending_branch_delete.reset();
  // Under the clone lock, so that a job a cancel left running finishes first.
  run_job(
      app,
      [clone = sync_clone_dir(app.data_folder)] {
        std::lock_guard lock(sync_clone_lock());
        std::error_code ec;
        std::filesystem::remove_all(clone, ec);
        return std::function<void(SelvorApp &)>([](SelvorApp &) {});
      },
      false);
  notice_ = "Disconnected";
}

void AppGitSync::pull_sync_workspace(SelvorApp &app, bool sync_now) {
  if (step_ != 0)
    return;
  if (!remote_) {
    notice_ = "No repo connected yet";
    return;
  }
  // The pull goes into the open workspace: the sync workspace is opened first.
  const auto chosen = sync_workspace_id(app);
  if (!chosen)
    return;
  if (app.active_workspace_id != chosen) {
    // The switch says why when it refuses.
    (void)shell::switch_workspace_now(app, *chosen);
    if (app.active_workspace_id != chosen)
      return;
  }
  if (sync_now)
    push_after_pull_ = true;
  const std::string &workspace = *chosen;
  const std::string branch = persistence::path_safe_name(workspace);
  const std::uint64_t generation = ++generation_;
  set_step(4, branch);
  set_status(app, "Pulling " + branch_in_words(app, branch));
  PullJob job{*remote_,
              std::nullopt,
              branch,
              app.data_folder,
              "work--" + branch,
              nullptr,
              own_linked_collections(app),
              operation_fetch()};
  auto keys = stored_keys(app);
  if (remote_->scope.environments && keys.contains(workspace))
    job.key = keys.at(workspace);
  auto storage = app.services.storage;
  const PullStart start{workspace, branch, remote_->url, remote_->scope};
  auto queue = open_prompt_channel(generation, true);
  run_job(app, [this, storage, job = std::move(job), start, generation, queue] {
    storage->flush_storage_writer();
    auto got = with_askpass(queue, [&](const git::GitBridge *bridge) {
      PullJob with_bridge = job;
      with_bridge.bridge = bridge;
      return run_workspace_pull(with_bridge);
    });
    // Without the password bridge no git ran: the branch's key file is read with the next pull.
    PullOutcome failed;
    if (!got)
      failed.message = got.error().message;
    auto outcome = std::make_shared<PullOutcome>(got ? std::move(*got) : std::move(failed));
    return std::function<void(SelvorApp &)>([this, outcome, start, generation](SelvorApp &a) {
      if (generation != generation_)
        return;
      set_step(0);
      auto keys = stored_keys(a);
      auto applied = apply_workspace_pull(a, std::move(*outcome), start, keys);
      if (applied.key_file_adopted) {
        adopt_stored_env_keys(a, keys);
        save_keys(a);
      }
      notice_ = applied.notice;
      say_keys_not_kept();
      set_status(a, applied.status, applied.is_error);
      const bool push_next = std::exchange(push_after_pull_, false) && applied.may_push;
      losses_after_pull_ = push_next ? applied.losses : std::vector<std::string>();
      // A settings question waiting for the user comes before the push of a sync.
      if (step_ == 0 && pending_settings_) {
        push_retry_ = false;
        set_step(3);
        return;
      }
      if (push_next) {
        go_on([&] { push_sync_workspace(a, SyncPushMode::manual); });
        return;
      }
      push_retry_ = false;
    });
  });
}

void AppGitSync::submit_sync_remote(SelvorApp &app) {
  if (step_ != 0)
    return;
  auto url = connect_form_url(app.shell.field_texts[FieldKind::SyncRemoteUrl]);
  if (!url) {
    notice_ = url.error().message;
    return;
  }
  const auto workspace = sync_workspace_id(app);
  if (!workspace)
    return;
  const std::string branch = persistence::path_safe_name(*workspace);
  const std::uint64_t generation = ++generation_;
  set_step(1);
  notice_.reset();
  set_status(app, "Connecting to the sync repo");
  // A new URL for a connected sync keeps what the user chose to sync; a first connect starts
  // from the default boxes.
  SyncRemote remote{*url, remote_ ? remote_->scope : SyncScope{}};
  auto storage = app.services.storage;
  ConnectJob job{remote, branch, app.data_folder, nullptr, operation_fetch()};
  auto queue = open_prompt_channel(generation, true);
  run_job(app, [this, storage, job, generation, queue] {
    storage->flush_storage_writer();
    auto result = std::make_shared<std::expected<ConnectResult, Error>>(
        flatten(with_askpass(queue, [&](const git::GitBridge *bridge) {
          ConnectJob with_bridge = job;
          with_bridge.bridge = bridge;
          return connect_sync_repo_job(with_bridge);
        })));
    return std::function<void(SelvorApp &)>([this, result, job, generation](SelvorApp &a) {
      if (generation != generation_)
        return;
      const bool ok = result->has_value();
      auto applied = apply_connect(a, std::move(*result), job.remote, job.branch);
      if (applied.step == sync_step::repo_missing)
        pending_remote_ = job.remote;
      name_remote_workspaces_ = ok && applied.no_own_branch;
      if (ok) {
        remote_ = job.remote;
        (void)take_sync_field(a, FieldKind::SyncRemoteUrl);
        panel_.connect_form_open = false;
      }
      set_step(applied.step, applied.step == 2 ? std::optional(job.branch) : std::nullopt);
      notice_ = applied.notice.empty() ? std::nullopt : std::optional(applied.notice);
      if (applied.pending_workspace)
        pending_workspace_ = std::move(applied.pending_workspace);
      if (applied.pending_settings)
        pending_settings_ = std::move(applied.pending_settings);
      set_status(a, applied.status, applied.is_error);
      if (ok)
        go_on([&] { refresh_sync_branches(a); });
    });
  });
}

} // namespace selvor::sync
