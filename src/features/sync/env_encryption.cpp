/*
 * Drives the key that encrypts a workspace's environments as a state machine on `step_`: 0 is
 * idle, 7, 8, 11, 12 and 13 are forms, 9 is work in progress and 10 shows the recovery key. Forms
 * open from step 0, and confirm_sync_dialog runs the current form's operation. Key work goes
 * through run_job: its first lambda works on captured copies and returns a second that applies the
 * result to the app. That second one drops a result whose number no longer matches `generation_`.
 * A changed key enters app.unlocked_env_keys first and is then saved in the background.
 */
#include "app/selvor_app.h"
#include "base/try.h"
#include "core/unlocked_env_keys.h"
#include "domain/crypto/digest.h"
#include "domain/persistence/data_layout.h"
#include "domain/sync/key_file.h"
#include "domain/sync/recovery_key.h"
#include "domain/sync/sync_files.h"
#include "domain/sync/sync_git.h"
#include "domain/text/blank.h"
#include "features/sync/app_git_sync.h"
#include "shell/focus.h"

#include <fmt/format.h>

namespace selvor::sync {
namespace {

// Counted in characters by scalar_count, not in bytes.
constexpr std::size_t min_password_chars = 8;

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx. "é" is C3
// A9: C3 counts and A9 does not, so the result is 1, and eight of them pass the minimum although
// they take 16 bytes.
std::size_t scalar_count(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text)
    n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// Gives the field's own text and leaves it in place, so a check that fails does not cost the user
// what was typed.
std::string &field(SelvorApp &app, FieldKind kind) { return app.shell.field_texts[kind]; }

void clear_password_fields(SelvorApp &app) {
  for (FieldKind k :
       {FieldKind::SyncEnvPassword, FieldKind::SyncEnvPasswordConfirm, FieldKind::SyncEnvUnlock})
    (void)take_sync_field(app, k);
}

void focus(SelvorApp &app, FieldKind kind) { shell::focus_field(app.shell, FieldId::of(kind)); }

// Returns the text to show, or nothing when the new password may be used. Length is checked before
// the match, so a short password is reported as short even if the confirmation differs too. Both
// fields keep their text.
std::optional<std::string> new_password_problem(SelvorApp &app) {
  const std::string &password = field(app, FieldKind::SyncEnvPassword);
  if (scalar_count(password) < min_password_chars)
    return fmt::format("Use a password of at least {} characters", min_password_chars);
  if (password != field(app, FieldKind::SyncEnvPasswordConfirm))
    return std::string("The passwords don't match");
  return std::nullopt;
}

// White space at both ends, ASCII or not, is not part of a password or a recovery key typed in.
std::string trimmed_secret(std::string_view text) { return std::string(trim_unicode(text)); }

} // namespace

// Empty both when no key is held for the workspace and when the held key file text does not parse,
// so callers treat the two alike.
std::optional<StoredEnvKey> stored_env_key(const SelvorApp &app, const std::string &workspace) {
  auto &keys = app.unlocked_env_keys.all();
  auto it = keys.find(workspace);
  if (it == keys.end())
    return std::nullopt;
  auto file = deserialize_key_file(it->second.keyfile_json);
  if (!file)
    return std::nullopt;
  return StoredEnvKey{std::move(*file), it->second.key};
}

// Builds the saved text from the whole key map, not just the key that changed. An entry whose key
// file does not parse is left out of it. `done` is told whether the save was kept.
void save_env_keys(SelvorApp &app, std::function<void(bool kept)> done) {
  std::map<std::string, StoredEnvKey> keys;
  for (const auto &[id, k] : app.unlocked_env_keys.all())
    if (auto file = deserialize_key_file(k.keyfile_json))
      keys[id] = StoredEnvKey{std::move(*file), k.key};
  app.unlocked_env_keys.save_in_background(app.data_folder, stored_env_keys_text(keys),
                                           std::move(done));
}

// Saves in the background and reports only a failure. The answer can come after this object is
// gone, so the callback holds a weak pointer and the shared `key_save_answers_` instead of `this`.
void AppGitSync::save_keys(SelvorApp &app) {
  save_env_keys(
      app, [run = run_on_app_, owner = weak_from_this(), answers = key_save_answers_](bool kept) {
        if (kept || !run)
          return;
        // `alive` is read and `run` is called under the same lock, so the flag cannot change
        // between the two for anyone who sets it under that mutex.
        std::lock_guard lock(answers->mutex);
        if (!answers->alive)
          return;
        // The report is handed to `run` to reach the app, and the owner is looked up again there
        // because it may have gone in the meantime.
        run([owner](SelvorApp &) {
          if (auto alive = owner.lock()) {
            alive->keys_saved(false);
            alive->say_keys_not_kept();
          }
        });
      });
}

namespace {

// Replaces the workspace's key in memory only; callers follow it with save_keys. The recovery text
// is derived from the key alone, so a new password for the same key leaves it unchanged.
void store_key(SelvorApp &app, const std::string &workspace, const StoredEnvKey &key) {
  app.unlocked_env_keys.all()[workspace] =
      UnlockedEnvKey{recovery_key_text(key.key), serialize_key_file(key.keyfile), key.key};
}

using KeyResult = std::expected<StoredEnvKey, Error>;

// Puts `key` into a new key file under `password`. Setup and reset pass fresh random bytes, while
// a password change passes the existing key. A failure to make the file is returned as the error.
KeyResult made_key_file(const std::string &key, const std::string &password) {
  auto file = SELVOR_TRY(new_key_file(key, password));
  return StoredEnvKey{std::move(file), key};
}

} // namespace

// Begins a background operation: shows `text` at step 9, clears the old notice and returns the
// operation's number. The result handler must compare that number with `generation_`, since a
// later operation raises it and makes the earlier result stale.
std::uint64_t AppGitSync::start_env_operation(SelvorApp &app, std::string text) {
  const std::uint64_t generation = ++generation_;
  set_step(9, std::move(text));
  shell::drop_focus(app.shell);
  notice_.reset();
  return generation;
}

// Ends the key steps with environments ticked in the sync scope. It sets step 0 and clears the
// notice, so a caller that wants another step or a notice must set it afterwards.
void AppGitSync::enable_environment_sync(SelvorApp &app, const std::string &workspace) {
  set_step(0);
  if (remote_)
    remote_->scope.environments = true;
  // Also without a remote: the file then says so.
  (void)save_remote(app);
  // Sealed again, the workspace's environments are no longer to be taken off the repo.
  if (remote_)
    (void)set_env_removal(sync_env_removals_path(app.data_folder), remote_->url,
                          persistence::path_safe_name(workspace), false);
  notice_.reset();
}

// Shared end of setup and reset. On failure it goes back to the form it came from, `back_to` being
// 7 or 12, with the error as notice; the password must be typed again because it was taken from
// its field before the job.
void AppGitSync::finish_new_key(SelvorApp &app, const std::string &workspace,
                                const std::expected<StoredEnvKey, Error> &made,
                                std::uint8_t back_to) {
  if (!made) {
    set_step(back_to);
    notice_ = made.error().message;
    focus(app, FieldKind::SyncEnvPassword);
    return;
  }
  store_key(app, workspace, *made);
  save_keys(app);
  enable_environment_sync(app, workspace);
  // Has to follow enable_environment_sync, which sets step 0 and would close the recovery key
  // card. The notice about unsaved keys comes last for the same reason.
  set_step(10, recovery_key_text(made->key));
  shell::drop_focus(app.shell);
  say_keys_not_kept();
}

// Decides how environment sync is turned on from two facts: whether the branch has a key file and
// whether this machine holds a key. A held key that opens the branch's file, or a held key with no
// file there, turns sync on directly. A file the held key does not open, or no held key, leads to
// the unlock form at step 8. Neither file nor key leads to the new password form at step 7.
void AppGitSync::check_branch_env_key(SelvorApp &app) {
  if (step_ != 0 || !remote_ || !sync_workspace_id(app))
    return;
  const std::string workspace = *sync_workspace_id(app);
  const std::string branch = persistence::path_safe_name(workspace);
  const std::uint64_t generation = start_env_operation(app, "Checking the branch…");
  run_job(app, [this, clone = sync_clone_dir(app.data_folder), branch, workspace, generation] {
    // Held by shared pointer so that the result handler, whose captures are const, can still move
    // the key file out of it.
    auto found = std::make_shared<std::optional<KeyFile>>(read_branch_key_file(clone, branch));
    return std::function<void(SelvorApp &)>([this, found, workspace, generation](SelvorApp &a) {
      if (generation != generation_)
        return;
      // The key of the workspace that is the sync workspace now: another may have been chosen
      // while the branch was read.
      const auto now = sync_workspace_id(a);
      auto stored = now ? stored_env_key(a, *now) : std::nullopt;
      // A key this machine already holds for the branch turns sync on without a form: asking
      // for a new password, or to unlock what is open, would only make a second key.
      if (*found && stored && key_opens_challenge(**found, stored->key)) {
        enable_environment_sync(a, workspace);
      } else if (*found) {
        // Kept for unlock_env_encryption, which refuses to run without it.
        pending_key_file_ = std::move(**found);
        (void)take_sync_field(a, FieldKind::SyncEnvUnlock);
        set_step(8);
        focus(a, FieldKind::SyncEnvUnlock);
      } else if (stored) {
        enable_environment_sync(a, workspace);
      } else {
        (void)take_sync_field(a, FieldKind::SyncEnvPassword);
        (void)take_sync_field(a, FieldKind::SyncEnvPasswordConfirm);
        set_step(7);
        focus(a, FieldKind::SyncEnvPassword);
      }
    });
  });
}

// Makes the first key for a workspace from the form at step 7. A password problem leaves the form
// as it is with a notice.
void AppGitSync::turn_on_env_encryption(SelvorApp &app) {
  if (step_ != 7 || !sync_workspace_id(app))
    return;
  if (auto problem = new_password_problem(app)) {
    notice_ = *problem;
    return;
  }
  // The workspace is fixed here and carried through the job, so the key is stored for the one the
  // form was confirmed for, even if another is chosen meanwhile.
  const std::string workspace = *sync_workspace_id(app);
  (void)take_sync_field(app, FieldKind::SyncEnvPasswordConfirm);
  std::string password = take_sync_field(app, FieldKind::SyncEnvPassword);
  const std::uint64_t generation = start_env_operation(app, "Encrypting…");
  run_job(app, [this, password = std::move(password), workspace, generation] {
    auto made = std::make_shared<KeyResult>(made_key_file(crypto::random_bytes(32), password));
    return std::function<void(SelvorApp &)>([this, made, workspace, generation](SelvorApp &a) {
      if (generation == generation_)
        finish_new_key(a, workspace, *made, 7);
    });
  });
}

// Opens the branch's existing key with a password or a recovery key. The text is read without
// taking it, and the job gets a copy of the pending key file, so a wrong entry returns to step 8
// with both ready for another try. They are cleared only on success.
void AppGitSync::unlock_env_encryption(SelvorApp &app) {
  if (step_ != 8 || !sync_workspace_id(app) || !pending_key_file_)
    return;
  std::string entered = trimmed_secret(field(app, FieldKind::SyncEnvUnlock));
  if (entered.empty())
    return;
  const std::string workspace = *sync_workspace_id(app);
  const std::uint64_t generation = start_env_operation(app, "Unlocking…");
  run_job(app, [this, file = *pending_key_file_, entered = std::move(entered), workspace,
                generation] {
    auto opened = std::make_shared<KeyResult>(std::unexpected(Error()));
    if (auto key = unlock_key_file(file, entered))
      *opened = StoredEnvKey{file, std::move(*key)};
    else
      *opened = std::unexpected(key.error());
    return std::function<void(SelvorApp &)>([this, opened, workspace, generation](SelvorApp &a) {
      if (generation != generation_)
        return;
      if (!*opened) {
        set_step(8);
        notice_ = opened->error().message;
        focus(a, FieldKind::SyncEnvUnlock);
        return;
      }
      (void)take_sync_field(a, FieldKind::SyncEnvUnlock);
      pending_key_file_.reset();
      // Said after the pull that follows, whose notice would hide it.
      store_key(a, workspace, **opened);
      // The key is stored and sync turned on before the pull, so the pull starts with the key in
      // place and the step back at 0.
      save_keys(a);
      enable_environment_sync(a, workspace);
      pull_sync_workspace(a, false);
    });
  });
}

// Puts the same key under a new password, after proving that the current password or recovery key
// opens it. Since the key does not change, neither does the recovery key.
void AppGitSync::change_env_password(SelvorApp &app) {
  if (step_ != 11 || !sync_workspace_id(app))
    return;
  const std::string workspace = *sync_workspace_id(app);
  auto stored = stored_env_key(app, workspace);
  if (!stored)
    return;
  std::string current = trimmed_secret(field(app, FieldKind::SyncEnvUnlock));
  if (current.empty()) {
    notice_ = "Enter the current password or the recovery key";
    focus(app, FieldKind::SyncEnvUnlock);
    return;
  }
  if (auto problem = new_password_problem(app)) {
    notice_ = *problem;
    return;
  }
  // Taken before clear_password_fields, which would empty this field as well.
  std::string password = take_sync_field(app, FieldKind::SyncEnvPassword);
  clear_password_fields(app);
  const std::uint64_t generation = start_env_operation(app, "Changing the password…");
  run_job(app, [this, stored = *stored, current = std::move(current),
                password = std::move(password), workspace, generation] {
    auto made = std::make_shared<KeyResult>(std::unexpected(Error()));
    // Opening the file is not enough: the key that comes out must equal the stored one, or the new
    // key file is not made.
    auto key = unlock_key_file(stored.keyfile, current);
    if (!key)
      *made = std::unexpected(key.error());
    else if (*key != stored.key)
      *made = std::unexpected(Error("That password or recovery key is for a different key"));
    else
      *made = made_key_file(stored.key, password);
    return std::function<void(SelvorApp &)>([this, made, workspace, generation](SelvorApp &a) {
      if (generation != generation_)
        return;
      if (!*made) {
        set_step(11);
        notice_ = made->error().message;
        focus(a, FieldKind::SyncEnvUnlock);
        return;
      }
      store_key(a, workspace, **made);
      save_keys(a);
      set_step(0);
      notice_ = "Password changed. The next sync updates it on the repo; the recovery key stays "
                "the same";
      say_keys_not_kept();
    });
  });
}

// Replaces the key with a new random one, without asking for the old password. It ends in
// finish_new_key, so the new recovery key is shown next.
void AppGitSync::reset_env_encryption(SelvorApp &app) {
  if (step_ != 12 || !sync_workspace_id(app))
    return;
  if (auto problem = new_password_problem(app)) {
    notice_ = *problem;
    return;
  }
  const std::string workspace = *sync_workspace_id(app);
  const std::string branch = persistence::path_safe_name(workspace);
  std::string password = take_sync_field(app, FieldKind::SyncEnvPassword);
  clear_password_fields(app);
  std::optional<std::string> kept;
  if (auto stored = stored_env_key(app, workspace))
    kept = stored->keyfile.challenge;
  const std::uint64_t generation = start_env_operation(app, "Making a new key…");
  run_job(app, [this, clone = sync_clone_dir(app.data_folder), branch, kept,
                password = std::move(password), workspace, generation] {
    // The new key file records the challenge of the one it replaces. The branch's own file takes
    // precedence over this machine's, and with neither the value stays empty.
    std::optional<std::string> replaces = kept;
    if (auto theirs = read_branch_key_file(clone, branch))
      replaces = theirs->challenge;
    auto made = std::make_shared<KeyResult>(made_key_file(crypto::random_bytes(32), password));
    if (*made)
      (*made)->keyfile.replaces = replaces;
    return std::function<void(SelvorApp &)>([this, made, workspace, generation](SelvorApp &a) {
      if (generation == generation_)
        finish_new_key(a, workspace, *made, 12);
    });
  });
}

// Unticks environments in the scope and forgets this machine's key. No job is needed, so it never
// passes through step 9.
void AppGitSync::turn_off_env_encryption(SelvorApp &app) {
  if (step_ != 13)
    return;
  set_step(0);
  if (remote_)
    remote_->scope.environments = false;
  (void)save_remote(app);
  // `erase` returns how many entries it removed, so a machine that held no key gets 0 and skips
  // both the save and the removal mark.
  if (sync_workspace_id(app) && app.unlocked_env_keys.all().erase(*sync_workspace_id(app))) {
    save_keys(app);
    // This machine sealed them: its next push takes them off the repo. A machine that never
    // held the key leaves them to the machines that do.
    const auto removals = sync_env_removals_path(app.data_folder);
    if (remote_ && !set_env_removal(removals, remote_->url,
                                    persistence::path_safe_name(*sync_workspace_id(app)), true))
      set_status(app, "Could not save: " + removals.string(), true);
  }
  notice_ = "Environments no longer sync. The next sync removes them from the repo; they stay on "
            "this machine";
  say_keys_not_kept();
}

// Opens only when a key is held, as change_env_password has nothing to rewrap without one.
void AppGitSync::open_change_env_password(SelvorApp &app) {
  if (step_ != 0 || !sync_workspace_id(app) ||
      !app.unlocked_env_keys.all().contains(*sync_workspace_id(app)))
    return;
  clear_password_fields(app);
  notice_.reset();
  set_step(11);
  focus(app, FieldKind::SyncEnvUnlock);
}

// Needs no held key, so a machine that cannot unlock the branch can still reach the reset.
void AppGitSync::open_reset_encryption_dialog(SelvorApp &app) {
  if (step_ != 0 || !remote_ || !sync_workspace_id(app))
    return;
  notice_.reset();
  clear_password_fields(app);
  set_step(12);
  focus(app, FieldKind::SyncEnvPassword);
}

void AppGitSync::open_turn_off_encryption_dialog(SelvorApp &app) {
  if (step_ != 0 || !remote_)
    return;
  notice_.reset();
  set_step(13);
  shell::drop_focus(app.shell);
}

// Rebuilds the recovery key from the key in memory, so it can be shown again without the password.
void AppGitSync::show_env_recovery_key(SelvorApp &app) {
  if (step_ != 0 || !sync_workspace_id(app))
    return;
  auto &keys = app.unlocked_env_keys.all();
  auto it = keys.find(*sync_workspace_id(app));
  if (it == keys.end())
    return;
  notice_.reset();
  set_step(10, recovery_key_text(it->second.key));
  shell::drop_focus(app.shell);
}

void AppGitSync::dismiss_recovery_key(SelvorApp &) {
  if (step_ != 10)
    return;
  set_step(0);
  notice_.reset();
}

// Runs the operation of the current step. Each one checks the step again itself, and step 9 falls
// to the default, so confirming during running work does nothing.
void AppGitSync::confirm_sync_dialog(SelvorApp &app) {
  switch (step_) {
  case 7:
    return turn_on_env_encryption(app);
  case 8:
    return unlock_env_encryption(app);
  case 10:
    return dismiss_recovery_key(app);
  case 11:
    return change_env_password(app);
  case 12:
    return reset_env_encryption(app);
  case 13:
    return turn_off_env_encryption(app);
  default:
    return;
  }
}

} // namespace selvor::sync
