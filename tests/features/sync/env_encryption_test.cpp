/*
 * Runs a started application's sync service against a git daemon and follows the environment key
 * from set-up to removal. The usual path is connect_to, check_branch_env_key, then settle_sync,
 * which gives state 7 when the branch has no key file and 8 when it has one. Typed fields and
 * confirm_sync_dialog lead on through 9 while working to 10 with the recovery key, or to 0 when
 * done. Stopping the window, deleting the stored keys and starting it again plays a second machine
 * on the same data folder. Results are read from the settings view, the data folder and the
 * repository, so a step must be settled before its result is checked.
 */
#include "app/services/app_services.h"
#include "app/services/collection_storage_services.h"
#include "core/unlocked_env_keys.h"
#include "domain/persistence/data_layout.h"
#include "domain/sync/key_file.h"
#include "domain/sync/recovery_key.h"
#include "domain/sync/sync_files.h"
#include "domain/sync/sync_git.h"
#include "features/sync/app_git_sync.h"
#include "features/sync/change_preview.h"
#include "shell/focus.h"

#include "support/git_peers.h"
#include "support/run_command.h"
#include "support/session_keyring.h"
#include "tests/features/sidebar/started_window.h"
#include "tests/features/sync/sync_test_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

namespace selvor::sync {
namespace {

namespace fs = std::filesystem;
using selvor::testing::StartedWindow;
using namespace selvor::sync::testing;

// Only fills the fields; the service reads them at confirm_sync_dialog. An accepted confirm
// empties the password field, so the passwords must be typed again for the next step.
void type_passwords(SelvorApp &app, const std::string &password, const std::string &confirm) {
  app.shell.field_texts[FieldKind::SyncEnvPassword] = password;
  app.shell.field_texts[FieldKind::SyncEnvPasswordConfirm] = confirm;
}

TEST(EnvEncryption, TurnOnUnlockElsewhereChangeThePasswordAndTurnOff) {
  // The keyring has to run before a key is made: without one the key stays in memory, and the
  // checks on the stored file below would find no file.
  support::start_session_keyring();
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  connect_to(w, peer->url());
  auto &sync = *w.app().services.git_sync;
  // A copy, as it is used after the restart below.
  const std::string workspace = *w.app().active_workspace_id;

  sync.check_branch_env_key(w.app());
  auto v = settle_sync(w);
  ASSERT_EQ(v.state, 7);
  // The password rule: length in characters first, then the confirmation.
  struct Case {
    // "seven77" has seven characters, so the length notice wins although the confirmation differs
    // too. Eight accented letters pass the length check and fail on the confirmation. Spaces are
    // not trimmed: the last password is long enough and fails only because its confirmation is one
    // space shorter.
    const char *password, *confirm, *notice;
  } rules[] = {
      {"seven77", "other", "Use a password of at least 8 characters"},
      {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", "x", "The passwords don't match"},
      {"        ", "       ", "The passwords don't match"},
  };
  for (const auto &r : rules) {
    type_passwords(w.app(), r.password, r.confirm);
    sync.confirm_sync_dialog(w.app());
    // Read without settle_sync: a refused confirm starts no job, so the notice is there at once.
    v = sync.sync_settings_view(w.app());
    EXPECT_EQ(v.state, 7) << r.password;
    EXPECT_EQ(v.message, r.notice) << r.password;
  }
  type_passwords(w.app(), "correct horse", "correct horse");
  sync.confirm_sync_dialog(w.app());
  // The field is emptied as soon as the confirm is accepted, while the job may still be running.
  EXPECT_TRUE(w.app().shell.field_texts[FieldKind::SyncEnvPassword].empty());
  v = settle_sync(w);
  ASSERT_EQ(v.state, 10) << v.message.value_or("");
  ASSERT_TRUE(v.step_text);
  // Kept for the rest of the test: it unlocks the second machine, and must be the same after the
  // password change.
  const std::string recovery = *v.step_text;
  EXPECT_TRUE(v.scope.environments);
  EXPECT_TRUE(v.has_env_key);
  // Masking with perms::all leaves just the permission bits, which must be exactly 0600.
  EXPECT_EQ(fs::status(sync_env_keys_path(w.data())).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(support::read_text_file(sync_env_keys_path(w.data())).find(recovery),
            std::string::npos);
  EXPECT_FALSE(v.message) << *v.message;
  // On step 10 the confirm only closes the recovery key. The push is a separate call, and it puts
  // the key file on the branch that the second machine needs.
  sync.confirm_sync_dialog(w.app());
  EXPECT_EQ(sync.sync_settings_view(w.app()).state, 0);
  ASSERT_TRUE(sync.push_sync_workspace(w.app(), SyncPushMode::manual));
  settle_sync(w);
  ASSERT_EQ(w.app().status_message, "Sync push complete");

  // Another machine: the branch's key file, no stored key.
  w.stop();
  // Deleted between stop and start, so that the new run finds no stored key. The clone and the
  // workspace stay.
  fs::remove(sync_env_keys_path(w.data()));
  w.start();
  // Fetched again from the restarted application; the reference taken before the stop is not used
  // any more.
  auto &other = *w.app().services.git_sync;
  // Locked here: a push keeps the branch's sealed files, so the preview lists none of them.
  auto locked =
      preview_changes_job(w.data(), workspace, "work--" + workspace, SyncScope{}, std::nullopt);
  ASSERT_TRUE(locked) << locked.error();
  EXPECT_TRUE(std::none_of(locked->begin(), locked->end(), [](const SyncEntry &e) {
    return e.category == "Environments";
  })) << locked->front().label.value_or("");
  other.check_branch_env_key(w.app());
  v = settle_sync(w);
  ASSERT_EQ(v.state, 8);
  // Blank is any Unicode white space, not only the common spaces.
  w.app().shell.field_texts[FieldKind::SyncEnvUnlock] = "  \u3000\u205f\u1680 ";
  // A blank secret is ignored without a message, and the step stays open.
  other.confirm_sync_dialog(w.app());
  EXPECT_EQ(other.sync_settings_view(w.app()).state, 8);
  EXPECT_FALSE(other.sync_settings_view(w.app()).message);
  const auto head = [&] {
    // ls-remote asks the remote itself and not the clone's own refs, so a push would show up here
    // even if the clone looked unchanged.
    return run_sync_git(sync_clone_dir(w.data()), {"ls-remote", "origin"}).value_or("");
  };
  const std::string head_before = head();
  w.app().shell.field_texts[FieldKind::SyncEnvUnlock] = "wrong horse";
  other.confirm_sync_dialog(w.app());
  v = settle_sync(w);
  EXPECT_EQ(v.state, 8);
  EXPECT_EQ(v.message, unlock_failed_message);
  // A wrong secret stores nothing and changes nothing on the repository.
  EXPECT_FALSE(fs::exists(sync_env_keys_path(w.data())));
  EXPECT_EQ(head(), head_before);
  // A wrong secret stays in its field, unlike an accepted password, so it can be corrected instead
  // of typed again.
  EXPECT_EQ(w.app().shell.field_texts[FieldKind::SyncEnvUnlock], "wrong horse");
  // The unlock field takes the recovery key as well as the password. U+2007 and U+202F around it
  // must be trimmed off, or the key would not match.
  w.app().shell.field_texts[FieldKind::SyncEnvUnlock] = "\u2007 " + recovery + " \u202f";
  other.confirm_sync_dialog(w.app());
  v = settle_sync(w);
  EXPECT_EQ(v.state, 0) << v.message.value_or("");
  EXPECT_TRUE(v.has_env_key);
  EXPECT_TRUE(v.scope.environments);
  // Nothing here asked for a pull: the unlock starts one itself, and settle_sync waited for both.
  EXPECT_EQ(w.app().status_message, "Sync pull complete");

  // A new password keeps the key and so the recovery key.
  other.open_change_env_password(w.app());
  ASSERT_EQ(other.sync_settings_view(w.app()).state, 11);
  // The unlock field is empty at this point, and new passwords alone are refused.
  type_passwords(w.app(), "battery staple", "battery staple");
  other.confirm_sync_dialog(w.app());
  EXPECT_EQ(other.sync_settings_view(w.app()).message,
            "Enter the current password or the recovery key");
  // Only this field is typed, as the refused confirm left both new passwords in theirs.
  w.app().shell.field_texts[FieldKind::SyncEnvUnlock] = "correct horse";
  other.confirm_sync_dialog(w.app());
  v = settle_sync(w);
  EXPECT_EQ(v.state, 0);
  EXPECT_EQ(v.message, "Password changed. The next sync updates it on the repo; the recovery key "
                       "stays the same");
  other.show_env_recovery_key(w.app());
  EXPECT_EQ(other.sync_settings_view(w.app()).step_text, recovery);
  other.dismiss_recovery_key(w.app());
  // Reads the key file held in memory for this workspace. The new password must open it and the
  // old one must not, while the recovery key checked above is unchanged.
  auto stored = deserialize_key_file(w.app().unlocked_env_keys.all().at(workspace).keyfile_json);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(unlock_key_file(*stored, "battery staple"));
  EXPECT_FALSE(unlock_key_file(*stored, "correct horse"));

  // Turning off forgets the key here.
  other.open_turn_off_encryption_dialog(w.app());
  other.confirm_sync_dialog(w.app());
  // No settle_sync here: turning off is finished when the confirm returns.
  v = other.sync_settings_view(w.app());
  EXPECT_EQ(v.state, 0);
  EXPECT_FALSE(v.scope.environments);
  EXPECT_FALSE(v.has_env_key);
  EXPECT_EQ(v.message, "Environments no longer sync. The next sync removes them from the repo; "
                       "they stay on this machine");
}

// Turned off here, the sealed environments leave the repo with the next push; the push that
// took them off leaves nothing behind to remove again.
TEST(EnvEncryption, TurningOffTakesTheEnvironmentsOffTheRepoWithTheNextPush) {
  support::start_session_keyring();
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  connect_to(w, peer->url());
  auto &sync = *w.app().services.git_sync;
  // The branch is named after the workspace id in its path-safe form, and the repository checks
  // below need that same name.
  const std::string branch = persistence::path_safe_name(*w.app().active_workspace_id);
  sync.check_branch_env_key(w.app());
  ASSERT_EQ(settle_sync(w).state, 7);
  type_passwords(w.app(), "correct horse", "correct horse");
  sync.confirm_sync_dialog(w.app());
  ASSERT_EQ(settle_sync(w).state, 10);
  sync.confirm_sync_dialog(w.app());
  // ASSERT macros need a function that returns void, so the lambda gives nothing back and checks
  // the result itself.
  const auto push = [&] {
    ASSERT_TRUE(sync.push_sync_workspace(w.app(), SyncPushMode::manual));
    const auto v = settle_sync(w);
    ASSERT_EQ(w.app().status_message, "Sync push complete") << v.message.value_or("");
  };
  // Looks in the bare repository, not the clone. Either the key file or one sealed environment is
  // enough to say that something is still there.
  const auto sealed_on_repo = [&] {
    const std::string files =
        run_sync_git(peer->bare(), {"ls-tree", "-r", "--name-only", branch}).value_or("");
    return files.find("encryption.json") != std::string::npos ||
           files.find("environments/") != std::string::npos;
  };
  push();
  // Seeing the files here first gives the later false its meaning: they were there and the push
  // removed them.
  ASSERT_TRUE(sealed_on_repo());
  sync.open_turn_off_encryption_dialog(w.app());
  sync.confirm_sync_dialog(w.app());
  ASSERT_FALSE(sync.sync_settings_view(w.app()).scope.environments);
  push();
  EXPECT_FALSE(sealed_on_repo());
  // The pending removal is recorded per repository URL and branch. It must be gone after the push,
  // or a later push would take environments off again.
  EXPECT_FALSE(env_removal_pending(sync_env_removals_path(w.data()), peer->url(), branch));

  // Turned off and unlocked again before a push: nothing is left to take off the repo later.
  sync.check_branch_env_key(w.app());
  ASSERT_EQ(settle_sync(w).state, 7);
  type_passwords(w.app(), "correct horse", "correct horse");
  sync.confirm_sync_dialog(w.app());
  ASSERT_EQ(settle_sync(w).state, 10);
  sync.confirm_sync_dialog(w.app());
  push();
  sync.open_turn_off_encryption_dialog(w.app());
  sync.confirm_sync_dialog(w.app());
  // Turning off only notes the removal; the repository is untouched until a push.
  ASSERT_TRUE(env_removal_pending(sync_env_removals_path(w.data()), peer->url(), branch));
  sync.check_branch_env_key(w.app());
  // State 8 and not 7, because no push has yet taken the key file off the branch.
  ASSERT_EQ(settle_sync(w).state, 8);
  w.app().shell.field_texts[FieldKind::SyncEnvUnlock] = "correct horse";
  sync.confirm_sync_dialog(w.app());
  EXPECT_EQ(settle_sync(w).state, 0);
  // Unlocking withdraws the noted removal. If it stayed, a later push could remove environments
  // that sync again.
  EXPECT_FALSE(env_removal_pending(sync_env_removals_path(w.data()), peer->url(), branch));
}

// Every file of a data folder but the clone and the scratch, which a sync may change.
std::map<std::string, std::string> profile_files(const fs::path &data) {
  // Maps each path, relative to the data folder, to its content, so comparing two maps finds
  // added, removed and changed files alike.
  std::map<std::string, std::string> files;
  const fs::path clone = sync_clone_dir(data), scratch = data / "local" / "tmp";
  for (auto it = fs::recursive_directory_iterator(data); it != fs::recursive_directory_iterator();
       ++it) {
    if (it->path() == clone || it->path() == scratch) {
      // continue alone would skip just the folder's own entry; this call keeps the iterator from
      // going into it.
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file())
      files[it->path().lexically_relative(data).string()] = support::read_text_file(it->path());
  }
  return files;
}

// Another machine's commit on `branch` of the bare repository: `edit` changes its checkout.
void commit_elsewhere(const fs::path &bare, const fs::path &scratch, const std::string &branch,
                      const std::function<void(const fs::path &)> &edit) {
  const fs::path tree = scratch / "elsewhere";
  // Clears the checkout of an earlier call, since git does not clone into a folder that already
  // has files.
  fs::remove_all(tree);
  ASSERT_TRUE(
      run_sync_git(scratch, {"clone", "-q", "-b", branch, "--", bare.string(), tree.string()}));
  edit(tree);
  // -a takes in only files git already tracks, so `edit` must change an existing file: a new one
  // would be left out, and an edit that changes nothing makes the commit fail. The identity is
  // given here so that the commit does not depend on the machine's git settings.
  ASSERT_TRUE(run_sync_git(tree, {"-c", "user.name=Elsewhere", "-c", "user.email=e@x.invalid",
                                  "commit", "-qam", "Elsewhere"}));
  auto pushed = run_sync_git(tree, {"push", "-q", "origin", "HEAD"});
  ASSERT_TRUE(pushed) << pushed.error();
}

// A machine without the key: a wrong password, another workspace's recovery key or a key file
// whose costs are hostile gives the one unlock message and changes no file here and nothing on
// the repository; a sealed file changed on the branch fails the pull and applies nothing.
TEST(EnvEncryption, AWrongSecretOrAHostileKeyFileUnlocksNothingAndChangesNothing) {
  support::start_session_keyring();
  auto peer = support::GitDaemonPeer::start();
  support::TempDir scratch;
  StartedWindow w;
  Environment dev;
  dev.id = "0190a000-0000-7000-8000-0000000000e1";
  dev.name = "Dev";
  dev.variables = {{.key = "token", .value = "SAMPLE-SECRET", .secret = true, .kind = {}}};
  // Added before the first push, so that the branch holds a sealed environment that can be changed
  // later.
  w.app().environments.push_back(dev);
  connect_to(w, peer->url());
  auto &sync = *w.app().services.git_sync;
  const std::string workspace = *w.app().active_workspace_id;
  const std::string branch = persistence::path_safe_name(workspace);
  sync.check_branch_env_key(w.app());
  ASSERT_EQ(settle_sync(w).state, 7);
  type_passwords(w.app(), "correct horse", "correct horse");
  sync.confirm_sync_dialog(w.app());
  ASSERT_EQ(settle_sync(w).state, 10);
  sync.confirm_sync_dialog(w.app());
  ASSERT_TRUE(sync.push_sync_workspace(w.app(), SyncPushMode::manual));
  settle_sync(w);
  ASSERT_EQ(w.app().status_message, "Sync push complete");

  w.stop();
  fs::remove(sync_env_keys_path(w.data()));
  w.start();
  auto &other = *w.app().services.git_sync;
  const fs::path clone = sync_clone_dir(w.data());
  // The good key file as pushed. Each edited row starts from this text, and it is put back
  // afterwards.
  const std::string key_file_text =
      run_sync_git(peer->bare(), {"show", branch + ":encryption.json"}).value_or("");
  ASSERT_TRUE(deserialize_key_file(key_file_text)) << key_file_text;
  const auto head = [&] { return run_sync_git(peer->bare(), {"rev-parse", branch}).value_or(""); };
  struct Case {
    const char *name;
    // Null leaves the key file as it is and the entered secret is the wrong part. Otherwise the
    // password is right and the edited value alone must stop the unlock. The large m_cost is 4 *
    // 1024 * 1024 = 4194304, which makes 4 GiB counted in KiB.
    void (*edit)(PasswordWrap &);
    std::string entered;
  } cases[] = {
      {"wrong password", nullptr, "wrong horse"},
      {"another workspace's recovery key", nullptr, recovery_key_text(std::string(32, 'x'))},
      {"kdf scrypt", [](PasswordWrap &p) { p.kdf = "scrypt"; }, "correct horse"},
      {"m_cost 7", [](PasswordWrap &p) { p.m_cost = 7; }, "correct horse"},
      {"m_cost 4 GiB", [](PasswordWrap &p) { p.m_cost = 4u * 1024 * 1024; }, "correct horse"},
      {"t_cost 10^9", [](PasswordWrap &p) { p.t_cost = 1000000000; }, "correct horse"},
  };
  auto put_key_file = [&](const std::string &text) {
    commit_elsewhere(peer->bare(), scratch.path(), branch, [&](const fs::path &tree) {
      support::write_text_file(tree / "encryption.json", text);
    });
    // As the last sync's fetch leaves the clone.
    ASSERT_TRUE(run_sync_git(clone, {"fetch", "-q", "origin"}));
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    if (c.edit) {
      KeyFile hostile = deserialize_key_file(key_file_text).value();
      c.edit(hostile.password);
      put_key_file(serialize_key_file(hostile));
    }
    other.check_branch_env_key(w.app());
    // An edited key file still leads to the unlock step; it is refused only when a secret is
    // tried.
    ASSERT_EQ(settle_sync(w).state, 8);
    // Taken after the edit and the check, so a difference can only come from the confirm.
    const auto files = profile_files(w.data());
    const std::string head_before = head();
    w.app().shell.field_texts[FieldKind::SyncEnvUnlock] = c.entered;
    other.confirm_sync_dialog(w.app());
    auto v = settle_sync(w);
    EXPECT_EQ(v.state, 8);
    EXPECT_EQ(v.message, unlock_failed_message);
    EXPECT_EQ(profile_files(w.data()), files);
    EXPECT_EQ(head(), head_before);
    // Closes the failed step, so that the next row's check starts from no open dialog.
    other.cancel_sync_operation(w.app());
    settle_sync(w);
    if (c.edit)
      put_key_file(key_file_text);
  }
  // Holds after all rows together: none of them left a stored key.
  ASSERT_FALSE(fs::exists(sync_env_keys_path(w.data())));

  // The right password unlocks, and the pull brings the environment.
  other.check_branch_env_key(w.app());
  ASSERT_EQ(settle_sync(w).state, 8);
  w.app().shell.field_texts[FieldKind::SyncEnvUnlock] = "correct horse";
  // Succeeds with the restored key file, which shows that the failures above came from the secret
  // or the edit and not from a damaged branch.
  other.confirm_sync_dialog(w.app());
  auto v = settle_sync(w);
  ASSERT_EQ(v.state, 0) << v.message.value_or("");
  ASSERT_EQ(w.app().status_message, "Sync pull complete");

  // One byte of the sealed environment changed on the branch: the pull fails and applies nothing.
  std::string sealed;
  commit_elsewhere(peer->bare(), scratch.path(), branch, [&](const fs::path &tree) {
    for (const auto &e : fs::directory_iterator(tree / "environments")) {
      if (e.path().extension() != ".yml")
        continue;
      sealed = e.path().lexically_relative(tree).string();
      std::string text = support::read_text_file(e.path());
      // Finds the start of the last line and goes into it. Searching from size() - 2 passes over
      // the final newline: in a text of 100 bytes whose last line follows a newline at 60, `at` is
      // 80, the 20th character of that line. The file must have a line break before its last line,
      // and that line at least 20 characters.
      const auto at = text.rfind('\n', text.size() - 2) + 20;
      // Swapping to B when the byte is already A makes sure that it really changes.
      text[at] = text[at] == 'A' ? 'B' : 'A';
      support::write_text_file(e.path(), text);
      // One changed file is enough, and `sealed` must name exactly that one for the message check.
      return;
    }
  });
  // Without a file found, nothing would have been changed and the pull would have no reason to
  // fail.
  ASSERT_FALSE(sealed.empty());
  // Saves and flushes what is still waiting, so that an ordinary late write is not taken for a
  // change made by the pull.
  w.app().services.storage->save_profile_tree(w.app());
  w.flush();
  const auto files = profile_files(w.data());
  other.pull_sync_workspace(w.app(), false);
  v = settle_sync(w);
  EXPECT_EQ(w.app().status_message, "Sync pull failed");
  EXPECT_EQ(v.message, sealed + ": Wrong key, or the file was changed");
  // Flushes again before comparing, so that anything the failed pull had queued for writing would
  // show.
  w.flush();
  EXPECT_EQ(profile_files(w.data()), files);
  // The environment in memory must be untouched as well, not only the files.
  ASSERT_EQ(w.app().environments.size(), 1u);
  EXPECT_EQ(w.app().environments[0].variables.at(0).value, "SAMPLE-SECRET");
}

// A key step that ends after the remote went (the record read back as absent) still writes
// the record, so that the file says what this machine holds.
TEST(EnvEncryption, ResetAndTurnOffWithoutARemoteWriteTheRecordAsAbsent) {
  support::start_session_keyring();
  auto peer = support::GitDaemonPeer::start();
  struct Case {
    const char *name;
    // Opens the step while the remote is still recorded; the record is deleted only after that.
    std::function<void(GitSyncServices &, SelvorApp &)> open;
    std::uint8_t last_step;
  } cases[] = {
      {"reset", [](GitSyncServices &s, SelvorApp &a) { s.open_reset_encryption_dialog(a); }, 10},
      {"turn off", [](GitSyncServices &s, SelvorApp &a) { s.open_turn_off_encryption_dialog(a); },
       0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    StartedWindow w;
    connect_to(w, peer->url());
    auto &sync = *w.app().services.git_sync;
    c.open(sync, w.app());
    const auto record = sync_remote_path(w.data());
    fs::remove(record);
    // Reads the record again after the deletion, so the service itself now has no remote when the
    // step is confirmed.
    ASSERT_FALSE(sync.load_sync_remote(w.data()));
    type_passwords(w.app(), "correct horse", "correct horse");
    sync.confirm_sync_dialog(w.app());
    // A reset makes a new key and ends by showing its recovery key, so it stops at 10. Turning off
    // has nothing to show and ends at 0.
    EXPECT_EQ(settle_sync(w).state, c.last_step);
    EXPECT_EQ(support::read_text_file(record), "null\n");
  }
}

TEST(EnvEncryption, ACancelWhileWorkingDropsTheLateResult) {
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  connect_to(w, peer->url());
  auto &sync = *w.app().services.git_sync;
  sync.check_branch_env_key(w.app());
  ASSERT_EQ(settle_sync(w).state, 7);
  type_passwords(w.app(), "correct horse", "correct horse");
  sync.confirm_sync_dialog(w.app());
  // Read without settling, while the job is still running. Calling settle_sync first would let it
  // finish and leave nothing to cancel.
  ASSERT_EQ(sync.sync_settings_view(w.app()).state, 9);
  sync.cancel_sync_operation(w.app());
  // Lets the cancelled job come to its end. Its result must not open step 10, keep a key or write
  // the key store.
  auto v = settle_sync(w);
  EXPECT_EQ(v.state, 0);
  EXPECT_EQ(v.message, "Cancelled");
  EXPECT_FALSE(v.has_env_key);
  EXPECT_FALSE(fs::exists(sync_env_keys_path(w.data())));
}

TEST(EnvEncryption, ACancelTakesTheFocusOffThePasswordField) {
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  connect_to(w, peer->url());
  auto &sync = *w.app().services.git_sync;
  sync.check_branch_env_key(w.app());
  ASSERT_EQ(settle_sync(w).state, 7);
  shell::focus_field(w.app().shell, FieldId::of(FieldKind::SyncEnvPassword));
  w.app().shell.field_texts[FieldKind::SyncEnvPassword] = "correct";
  sync.cancel_sync_operation(w.app());
  // Typing after the step closed must not go into its hidden password field.
  EXPECT_TRUE(w.app().shell.focus.focused_field.is_none());
  // The half-typed password is wiped too, not just left without focus.
  EXPECT_EQ(w.app().shell.field_texts[FieldKind::SyncEnvPassword], "");
}

// With no session bus, and so no keyring, a key made here works until the program ends and
// never reaches the disk; the panel says so once, beside what the step itself says.
TEST(EnvEncryption, WithoutAKeyringTheKeyIsNotStoredAndThePanelSaysSoOnce) {
  // The first run only starts this same test in a child process that has no runtime folder and a
  // bus address leading nowhere. The variable marks the child, which skips this block and does the
  // real work.
  if (!std::getenv("SELVOR_NO_KEYRING_CHILD")) {
    auto run = support::run_command(support::rerun_this_test_command(
        "-u XDG_RUNTIME_DIR DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus "
        "SELVOR_NO_KEYRING_CHILD=1"));
    EXPECT_EQ(run.status, 0) << run.out;
    // The exit status alone is not enough: a run whose filter matches no test also ends with 0.
    EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
    return;
  }
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  connect_to(w, peer->url());
  auto &sync = *w.app().services.git_sync;
  sync.check_branch_env_key(w.app());
  ASSERT_EQ(settle_sync(w).state, 7);
  type_passwords(w.app(), "correct horse", "correct horse");
  sync.confirm_sync_dialog(w.app());
  auto v = settle_sync(w);
  ASSERT_EQ(v.state, 10);
  EXPECT_TRUE(v.has_env_key);
  EXPECT_EQ(v.message, std::string(env_keys_not_kept_notice));
  EXPECT_FALSE(fs::exists(sync_env_keys_path(w.data())));
  sync.confirm_sync_dialog(w.app());

  sync.open_change_env_password(w.app());
  type_passwords(w.app(), "battery staple", "battery staple");
  w.app().shell.field_texts[FieldKind::SyncEnvUnlock] = "correct horse";
  sync.confirm_sync_dialog(w.app());
  v = settle_sync(w);
  EXPECT_EQ(v.state, 0);
  // The whole message is the step's own text, so the notice about the missing keyring is not
  // repeated.
  EXPECT_EQ(v.message, "Password changed. The next sync updates it on the repo; the recovery key "
                       "stays the same");
  EXPECT_FALSE(fs::exists(sync_env_keys_path(w.data())));

  w.stop();
  w.start();
  // The key lived in memory only, so a restart loses it.
  EXPECT_TRUE(w.app().unlocked_env_keys.all().empty());
}

} // namespace
} // namespace selvor::sync
