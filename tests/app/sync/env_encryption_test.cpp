/*
 * Drives the environment encryption dialogs against a real git daemon, filling the shell's text
 * fields, confirming, and reading the outcome from `sync_settings_view`. Work that runs in the
 * background is awaited with `settle_sync`, while a view read straight after a confirm shows what
 * that call did by itself. The first test is one long story in which each stage relies on the key,
 * password and pushed branch left by the stage before. The second cancels a setup in flight and
 * checks that no key remains.
 */
#include "app/services/app_services.h"
#include "app/services/collection_storage_services.h"
#include "app/sync/app_git_sync.h"
#include "app/sync/change_preview.h"
#include "app/unlocked_env_keys.h"
#include "domain/sync/key_file.h"
#include "domain/sync/sync_files.h"
#include "domain/sync/sync_git.h"

#include "app/sidebar/started_window.h"
#include "app/sync/sync_test_window.h"
#include "support/git_peers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace selvor::sync {
namespace {

namespace fs = std::filesystem;
using selvor::testing::StartedWindow;
using namespace selvor::sync::testing;

// Only fills the fields; nothing is checked until `confirm_sync_dialog` reads them.
void type_passwords(SelvorApp &app, const std::string &password, const std::string &confirm) {
  app.shell.field_texts[FieldKind::SyncEnvPassword] = password;
  app.shell.field_texts[FieldKind::SyncEnvPasswordConfirm] = confirm;
}

TEST(EnvEncryption, TurnOnUnlockElsewhereChangeThePasswordAndTurnOff) {
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  connect_to(w, peer->url());
  auto &sync = *w.app().services.git_sync;
  const std::string workspace = *w.app().active_workspace_id;

  sync.check_branch_env_key(w.app());
  auto v = settle_sync(w);
  ASSERT_EQ(v.state, 7);
  // The password rule: length in characters first, then the confirmation.
  struct Case {
    // The first row breaks both rules (7 characters, and a different confirmation) and gets the
    // length notice, which proves the order. The last row is eight spaces against seven: it gets
    // past the length rule, so spaces count and aren't trimmed.
    const char *password, *confirm, *notice;
  } rules[] = {
      {"seven77", "other", "Use a password of at least 8 characters"},
      {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", "x", "The passwords don't match"},
      {"        ", "       ", "The passwords don't match"},
  };
  for (const auto &r : rules) {
    type_passwords(w.app(), r.password, r.confirm);
    sync.confirm_sync_dialog(w.app());
    v = sync.sync_settings_view(w.app());
    EXPECT_EQ(v.state, 7) << r.password;
    EXPECT_EQ(v.message, r.notice) << r.password;
  }
  type_passwords(w.app(), "correct horse", "correct horse");
  sync.confirm_sync_dialog(w.app());
  // An accepted password leaves the text field at once, before the background work settles.
  EXPECT_TRUE(w.app().shell.field_texts[FieldKind::SyncEnvPassword].empty());
  v = settle_sync(w);
  ASSERT_EQ(v.state, 10) << v.message.value_or("");
  ASSERT_TRUE(v.step_text);
  // Copied because the later unlock and the check after the password change both compare against
  // this first recovery key.
  const std::string recovery = *v.step_text;
  EXPECT_TRUE(v.scope.environments);
  EXPECT_TRUE(v.has_env_key);
  // Equality, not a subset test: any group, other or execute bit fails it.
  EXPECT_EQ(fs::status(sync_env_keys_path(w.data())).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  sync.confirm_sync_dialog(w.app());
  EXPECT_EQ(sync.sync_settings_view(w.app()).state, 0);
  // The simulated second machine learns of the encryption from the branch, so the key file has to
  // be pushed before the restart.
  ASSERT_TRUE(sync.push_sync_workspace(w.app(), SyncPushMode::manual));
  settle_sync(w);
  ASSERT_EQ(w.app().status_message, "Sync push complete");

  // Another machine: the branch's key file, no stored key.
  w.stop();
  // Removed between stop and start so that the new run can't load the key.
  fs::remove(sync_env_keys_path(w.data()));
  w.start();
  auto &other = *w.app().services.git_sync;
  // Locked here: a push keeps the branch's sealed files, so the preview lists none of them.
  auto locked =
      preview_changes_job(w.data(), workspace, "work--" + workspace, SyncScope{}, std::nullopt);
  ASSERT_TRUE(locked) << locked.error();
  // An empty preview passes too. The message after it is evaluated only on failure, when at least
  // one entry exists, so `front()` is valid there.
  EXPECT_TRUE(std::none_of(locked->begin(), locked->end(), [](const SyncEntry &e) {
    return e.category == "Environments";
  })) << locked->front().label.value_or("");
  other.check_branch_env_key(w.app());
  v = settle_sync(w);
  ASSERT_EQ(v.state, 8);
  // Blank input, including the wide space U+3000, is ignored: same state, no message.
  w.app().shell.field_texts[FieldKind::SyncEnvUnlock] = "  \u3000 ";
  other.confirm_sync_dialog(w.app());
  EXPECT_EQ(other.sync_settings_view(w.app()).state, 8);
  EXPECT_FALSE(other.sync_settings_view(w.app()).message);
  const auto head = [&] {
    return run_sync_git(sync_clone_dir(w.data()), {"ls-remote", "origin"}).value_or("");
  };
  // Taken from the remote itself, so the later comparison covers every ref there.
  const std::string head_before = head();
  w.app().shell.field_texts[FieldKind::SyncEnvUnlock] = "wrong horse";
  other.confirm_sync_dialog(w.app());
  v = settle_sync(w);
  EXPECT_EQ(v.state, 8);
  EXPECT_EQ(v.message, unlock_failed_message);
  // A wrong secret stores nothing and changes nothing on the repository.
  EXPECT_FALSE(fs::exists(sync_env_keys_path(w.data())));
  EXPECT_EQ(head(), head_before);
  // Unlike an accepted password, a refused secret stays in the field to be corrected.
  EXPECT_EQ(w.app().shell.field_texts[FieldKind::SyncEnvUnlock], "wrong horse");
  // The recovery key works in place of the password, and spaces pasted around it do no harm.
  w.app().shell.field_texts[FieldKind::SyncEnvUnlock] = " " + recovery + " ";
  other.confirm_sync_dialog(w.app());
  v = settle_sync(w);
  EXPECT_EQ(v.state, 0) << v.message.value_or("");
  EXPECT_TRUE(v.has_env_key);
  EXPECT_TRUE(v.scope.environments);
  EXPECT_EQ(w.app().status_message, "Sync pull complete");

  // A new password keeps the key and so the recovery key.
  other.open_change_env_password(w.app());
  ASSERT_EQ(other.sync_settings_view(w.app()).state, 11);
  type_passwords(w.app(), "battery staple", "battery staple");
  other.confirm_sync_dialog(w.app());
  EXPECT_EQ(other.sync_settings_view(w.app()).message,
            "Enter the current password or the recovery key");
  // Only the missing field is filled in; the new password typed before the refusal is still there.
  w.app().shell.field_texts[FieldKind::SyncEnvUnlock] = "correct horse";
  other.confirm_sync_dialog(w.app());
  v = settle_sync(w);
  EXPECT_EQ(v.state, 0);
  EXPECT_EQ(v.message, "Password changed. The next sync updates it on the repo; the recovery key "
                       "stays the same");
  other.show_env_recovery_key(w.app());
  EXPECT_EQ(other.sync_settings_view(w.app()).step_text, recovery);
  other.dismiss_recovery_key(w.app());
  auto stored = deserialize_key_file(w.app().unlocked_env_keys.at(workspace).keyfile_json);
  ASSERT_TRUE(stored);
  // The new password opens the key file and the old one no longer does, though the recovery key is
  // unchanged.
  EXPECT_TRUE(unlock_key_file(*stored, "battery staple"));
  EXPECT_FALSE(unlock_key_file(*stored, "correct horse"));

  // Turning off forgets the key here.
  other.open_turn_off_encryption_dialog(w.app());
  other.confirm_sync_dialog(w.app());
  // Read without settling: turning off takes effect within the confirm.
  v = other.sync_settings_view(w.app());
  EXPECT_EQ(v.state, 0);
  EXPECT_FALSE(v.scope.environments);
  EXPECT_FALSE(v.has_env_key);
  EXPECT_EQ(v.message, "Environments no longer sync. The next sync removes them from the repo; "
                       "they stay on this machine");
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
  // Read without settling, since waiting here would let the work finish and leave nothing to
  // cancel.
  ASSERT_EQ(sync.sync_settings_view(w.app()).state, 9);
  sync.cancel_sync_operation(w.app());
  // Settling after the cancel gives the late result its chance to arrive, so the checks below show
  // it was dropped.
  auto v = settle_sync(w);
  EXPECT_EQ(v.state, 0);
  EXPECT_EQ(v.message, "Cancelled");
  EXPECT_FALSE(v.has_env_key);
  EXPECT_FALSE(fs::exists(sync_env_keys_path(w.data())));
}

} // namespace
} // namespace selvor::sync
