#include "app/services/app_services.h"
#include "app/services/collection_storage_services.h"
#include "core/unlocked_env_keys.h"
#include "domain/persistence/data_layout.h"
#include "domain/sync/key_file.h"
#include "domain/sync/recovery_key.h"
#include "domain/sync/sync_files.h"
#include "domain/sync/sync_git.h"
#include "domain/sync/sync_push.h"
#include "features/settings/settings_pages.h"
#include "features/sync/app_git_sync.h"
#include "features/sync/pull_apply.h"
#include "shell/workspace_switcher.h"

#include "base/read_file.h"
#include "domain/json/reader.h"
#include "domain/json/writer.h"
#include "domain/sync/git_trace.h"
#include "support/git_peers.h"
#include "support/process.h"
#include "tests/features/sidebar/started_window.h"
#include "tests/features/sync/sync_test_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <thread>

namespace selvor::sync {
namespace {

namespace fs = std::filesystem;
using selvor::testing::StartedWindow;
using namespace selvor::sync::testing;

GitSyncServices &sync_of(StartedWindow &w) { return *w.app().services.git_sync; }

std::string git_out(const fs::path &folder, const GitArgs &args) {
  auto r = run_sync_git(folder, args);
  EXPECT_TRUE(r) << r.error();
  return r.value_or("");
}

// Another machine's commit on the branch, made in a clone of its own.
std::string push_from_elsewhere(const std::string &url, const std::string &branch,
                                const fs::path &scratch) {
  const fs::path other = scratch / "other";
  git_out({}, {"clone", "-q", "--", url, other.string()});
  git_out(other, {"checkout", "-q", branch});
  git_out(other, {"-c", "user.name=Other", "-c", "user.email=o@example.test", "commit", "-q",
                  "--allow-empty", "-m", "elsewhere"});
  git_out(other, {"push", "-q", "origin", branch});
  return git_out(other, {"rev-parse", "HEAD"});
}

TEST(SyncChain, SettingsPullReportsTheDifferenceAndEachChoiceEndsIt) {
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  connect_to(w, peer->url());
  auto &app = w.app();
  auto &sync = sync_of(w);

  sync.pull_synced_settings(app, false);
  EXPECT_EQ(app.status_message, "Pulling settings");
  auto v = settle_sync(w);
  EXPECT_EQ(v.message, "Settings are already up to date");
  EXPECT_EQ(app.status_message, "Sync pull complete");

  // Only local-only settings changed: still the same.
  app.settings.git_sync_interval_minutes = 30;
  app.services.storage->save_profile_tree(app);
  sync.push_synced_settings(app);
  settle_sync(w);
  EXPECT_EQ(app.status_message, "Sync push complete");
  app.settings.git_sync_interval_minutes = 0;
  sync.pull_synced_settings(app, false);
  v = settle_sync(w);
  EXPECT_EQ(v.message, "Settings are already up to date");

  // Use Local: this machine's settings overwrite the branch.
  app.settings.compact_sidebar = true;
  app.services.storage->save_profile_tree(app);
  sync.pull_synced_settings(app, false);
  v = settle_sync(w);
  EXPECT_EQ(v.state, 3);
  EXPECT_EQ(app.status_message, "Settings differ");
  sync.choose_synced_settings(app, SyncChoice::use_local);
  v = settle_sync(w);
  EXPECT_EQ(v.state, 0);
  EXPECT_EQ(app.status_message, "Sync push complete");
  sync.pull_synced_settings(app, false);
  v = settle_sync(w);
  EXPECT_EQ(v.message, "Settings are already up to date");

  // Use Remote: the branch's value comes back.
  app.settings.compact_sidebar = false;
  sync.pull_synced_settings(app, false);
  ASSERT_EQ(settle_sync(w).state, 3);
  sync.choose_synced_settings(app, SyncChoice::use_remote);
  v = settle_sync(w);
  EXPECT_EQ(v.state, 0);
  EXPECT_EQ(v.message, "This machine now uses the synced settings");
  EXPECT_TRUE(app.settings.compact_sidebar);

  // A cancel leaves no pending choice behind.
  app.settings.compact_sidebar = false;
  sync.pull_synced_settings(app, false);
  ASSERT_EQ(settle_sync(w).state, 3);
  sync.cancel_sync_operation(app);
  sync.choose_synced_settings(app, SyncChoice::use_remote);
  EXPECT_FALSE(app.settings.compact_sidebar);
}

TEST(SyncChain, SyncNowGoesOnFromTheSettingsToThePullAndThePush) {
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  connect_to(w, peer->url());
  auto &app = w.app();
  const std::string branch = *app.active_workspace_id;
  sync_of(w).pull_synced_settings(app, true);
  auto v = settle_sync(w);
  EXPECT_EQ(app.status_message, "Sync push complete");
  EXPECT_EQ(v.message, "Pushed \"Default\"; settings is already up to date");
  EXPECT_TRUE(run_sync_git(sync_clone_dir(w.data()),
                           {"rev-parse", "--verify", "refs/remotes/origin/" + branch}));

  // Settings that differ stop the chain there, and the push's word on them goes.
  app.settings.animations = false;
  sync_of(w).pull_synced_settings(app, true);
  v = settle_sync(w);
  EXPECT_EQ(v.state, 3);
  EXPECT_EQ(app.status_message, "Settings differ");
  EXPECT_EQ(v.message, std::nullopt);
}

// Another machine's change to the settings branch, made in a clone of its own.
void settings_from_elsewhere(const std::string &url, const fs::path &other,
                             const std::string &member, bool value) {
  if (!fs::exists(other))
    git_out({}, {"clone", "-q", "--", url, other.string()});
  git_out(other, {"fetch", "-q", "origin"});
  git_out(other, {"checkout", "-q", "-B", "settings", "origin/settings"});
  auto doc = parse_json(*whole_file_if_readable(other / "settings.json"));
  ASSERT_TRUE(doc);
  JsonValue *field = doc->find(member);
  ASSERT_NE(field, nullptr) << member;
  *field = JsonValue::boolean(value);
  JsonWriter out;
  out.value(*doc);
  std::ofstream(other / "settings.json", std::ios::binary) << out.text();
  git_out(other, {"-c", "user.name=Other", "-c", "user.email=o@example.test", "commit", "-q", "-am",
                  "settings elsewhere"});
  git_out(other, {"push", "-q", "origin", "settings"});
}

// The settings question holds the copy its pull read. Another machine pushes again while it
// waits; Sync Now asks the repository anew, so Use Remote takes the newest copy.
TEST(SyncChain, SyncNowWhileTheSettingsQuestionWaitsPullsTheNewestCopy) {
  auto peer = support::GitDaemonPeer::start();
  support::TempDir scratch;
  StartedWindow w;
  connect_to(w, peer->url());
  auto &app = w.app();
  auto &sync = sync_of(w);
  ASSERT_TRUE(app.settings.animations);
  ASSERT_FALSE(app.settings.compact_sidebar);

  settings_from_elsewhere(peer->url(), scratch.path() / "other", "compact_sidebar", true);
  sync.pull_synced_settings(app, false);
  ASSERT_EQ(settle_sync(w).state, 3);
  settings_from_elsewhere(peer->url(), scratch.path() / "other", "animations", false);

  shell::start_sync_now(app);
  auto v = settle_sync(w);
  ASSERT_EQ(v.state, 3) << v.message.value_or("");
  EXPECT_EQ(app.status_message, "Settings differ");
  sync.choose_synced_settings(app, SyncChoice::use_remote);
  v = settle_sync(w);
  EXPECT_EQ(v.message, "This machine now uses the synced settings");
  EXPECT_TRUE(app.settings.compact_sidebar);
  EXPECT_FALSE(app.settings.animations) << "the copy of the first pull was applied";
}

TEST(SyncChain, APushRefusedBecauseAnotherMachinePushedPullsAndPushesAgain) {
  auto peer = support::GitDaemonPeer::start();
  support::TempDir scratch;
  StartedWindow w;
  connect_to(w, peer->url());
  auto &app = w.app();
  auto &sync = sync_of(w);
  const std::string branch = *app.active_workspace_id;
  ASSERT_TRUE(sync.push_sync_workspace(app, SyncPushMode::manual));
  settle_sync(w);
  ASSERT_EQ(app.status_message, "Sync push complete");

  const std::string elsewhere = push_from_elsewhere(peer->url(), branch, scratch.path());
  app.history.insert(app.history.begin(), sent_request("0190a000-0000-7000-8000-0000000000a7",
                                                       "http://127.0.0.1:9/after"));
  app.services.storage->save_profile_tree(app);
  ASSERT_TRUE(sync.push_sync_workspace(app, SyncPushMode::manual));
  auto v = settle_sync(w);
  EXPECT_EQ(app.status_message, "Sync push complete") << v.message.value_or("");
  EXPECT_TRUE(v.message && v.message->starts_with("Pushed \"Default\"")) << v.message.value_or("");
  const fs::path clone = sync_clone_dir(w.data());
  const std::string head = git_out(clone, {"rev-parse", "refs/remotes/origin/" + branch});
  EXPECT_TRUE(run_sync_git(clone, {"merge-base", "--is-ancestor", elsewhere, head}));
  const auto base = find_sync_base(sync_bases_path(w.data()), peer->url(), branch);
  ASSERT_TRUE(base);
  EXPECT_EQ(base->sha, head);

  // Nothing ticked: the user's push says so and starts nothing; the schedule's is silent.
  sync.toggle_sync_scope(app, SyncScopeKind::history);
  sync.toggle_sync_scope(app, SyncScopeKind::favorites);
  sync.toggle_sync_scope(app, SyncScopeKind::collections);
  sync.toggle_sync_scope(app, SyncScopeKind::settings);
  // A change of the scope clears the last result ("Pushed …").
  EXPECT_FALSE(sync.sync_settings_view(app).message)
      << sync.sync_settings_view(app).message.value_or("");
  EXPECT_FALSE(sync.push_sync_workspace(app, SyncPushMode::scheduled));
  EXPECT_FALSE(sync.sync_settings_view(app).message);
  EXPECT_FALSE(sync.push_sync_workspace(app, SyncPushMode::manual));
  EXPECT_EQ(sync.sync_settings_view(app).message,
            "Nothing selected to sync — tick at least one box");
}

// The pull that follows a refused push syncs the active workspace: after a switch during the
// push it would take another workspace's branch, so the refusal is shown instead.
TEST(SyncChain, ARefusedPushOfAWorkspaceSwitchedAwayIsShownAndPullsNothing) {
  auto peer = support::GitDaemonPeer::start();
  support::TempDir scratch;
  StartedWindow w;
  connect_to(w, peer->url());
  auto &app = w.app();
  auto &sync = sync_of(w);
  const std::string branch = *app.active_workspace_id;
  ASSERT_TRUE(sync.push_sync_workspace(app, SyncPushMode::manual));
  settle_sync(w);
  ASSERT_EQ(app.status_message, "Sync push complete");
  push_from_elsewhere(peer->url(), branch, scratch.path());

  const std::string other = "0190a000-0000-7000-8000-0000000000e1";
  app.workspaces.push_back({other, "Other"});
  ASSERT_TRUE(sync.push_sync_workspace(app, SyncPushMode::manual));
  ASSERT_TRUE(shell::switch_workspace_now(app, other));
  auto v = settle_sync(w);
  EXPECT_EQ(v.state, 0);
  EXPECT_EQ(app.status_message, "Sync push failed");
  EXPECT_TRUE(app.status_is_error);
  EXPECT_EQ(v.message, std::string(unpulled_changes_message));
  const fs::path clone = sync_clone_dir(w.data());
  git_out(clone, {"fetch", "-q", "origin"});
  EXPECT_FALSE(run_sync_git(clone, {"rev-parse", "--verify", "-q", "refs/remotes/origin/" + other}))
      << "the other workspace was pushed";
}

// A connect that finds both the workspace and other settings on the repository leaves a
// settings question waiting; when the first sync's push is refused and pulls first, the
// question comes up after the pull and the push waits for the user.
TEST(SyncChain, ASettingsQuestionWaitingComesBeforeTheRetriedPush) {
  auto peer = support::GitDaemonPeer::start();
  support::TempDir scratch;
  StartedWindow w;
  auto &app = w.app();
  auto &sync = sync_of(w);
  app.history.insert(app.history.begin(),
                     sent_request("0190a000-0000-7000-8000-0000000000c1", "http://127.0.0.1:9/c"));
  connect_to(w, peer->url());
  const std::string branch = *app.active_workspace_id;
  ASSERT_TRUE(sync.push_sync_workspace(app, SyncPushMode::manual));
  settle_sync(w);
  ASSERT_EQ(app.status_message, "Sync push complete");

  app.settings.compact_sidebar = !app.settings.compact_sidebar;
  sync.disconnect_sync_repo(app);
  settle_sync(w);
  connect_to(w, peer->url());
  ASSERT_EQ(sync.sync_settings_view(app).state, 2);
  app.history.insert(app.history.begin(),
                     sent_request("0190a000-0000-7000-8000-0000000000c2", "http://127.0.0.1:9/d"));
  const std::string elsewhere = push_from_elsewhere(peer->url(), branch, scratch.path());

  sync.choose_first_sync(app, SyncChoice::merge_both);
  auto v = settle_sync(w);
  EXPECT_EQ(v.state, 3) << v.message.value_or("");
  EXPECT_EQ(app.status_message, "Sync pull complete");
  EXPECT_EQ(git_out(peer->bare(), {"rev-parse", "refs/heads/" + branch}), elsewhere);
}

// Also waits for the branch list a step starts beside the operation.
void settle_jobs(StartedWindow &w) {
  auto sync = std::dynamic_pointer_cast<AppGitSync>(w.app().services.git_sync);
  for (int i = 0; i < 1000 && (settle_sync(w), sync->jobs_running()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  settle_sync(w);
}

// Each step of a sync after the first (the workspace pull, the push, the branch list) reads
// what the first one fetched; a connect's clone is that fetch. A push refused because another
// machine pushed since fetches anew for the pull it goes on to, and the push after that pull reads
// that fetch.
TEST(SyncChain, ASyncFetchesOnceAndARefusedPushFetchesAgain) {
  auto peer = support::GitDaemonPeer::start();
  support::TempDir scratch;
  GitTrace trace;
  StartedWindow w;
  auto &app = w.app();
  auto &sync = sync_of(w);
  const std::string branch = *app.active_workspace_id;
  int other = 0;
  struct Case {
    const char *name;
    std::function<void()> start;
    const char *status;
    int fetches;
  };
  const Case cases[] = {
      {"connect and its branch list", [&] { connect_to(w, peer->url()); },
       "Connected the sync repo", 0},
      {"sync now", [&] { sync.pull_synced_settings(app, true); }, "Sync push complete", 1},
      {"a push after another machine's",
       [&] {
         push_from_elsewhere(peer->url(), branch, scratch.path() / std::to_string(++other));
         app.history.insert(app.history.begin(),
                            sent_request("0190a000-0000-7000-8000-0000000000c1",
                                         "http://127.0.0.1:9/" + std::to_string(other)));
         app.services.storage->save_profile_tree(app);
         ASSERT_TRUE(sync.push_sync_workspace(app, SyncPushMode::manual));
       },
       "Sync push complete", 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const int before = trace.runs("fetch");
    c.start();
    settle_jobs(w);
    EXPECT_EQ(app.status_message, c.status);
    EXPECT_EQ(trace.runs("fetch") - before, c.fetches);
  }
  // The list read from the sync's fetch holds both branches.
  auto listed = app.services.sync_panel->sync_panel_view(app).branches;
  std::vector<std::string> both{branch, "settings"};
  std::ranges::sort(listed);
  std::ranges::sort(both);
  EXPECT_EQ(listed, both);
  // Deleting the workspace here says that its branch stays on the remote.
  EXPECT_TRUE(app.services.git_sync->remote_has_workspace_branch(branch));
  EXPECT_FALSE(app.services.git_sync->remote_has_workspace_branch("elsewhere"));
  app.workspaces.push_back({"workspace-other", "Other"});
  const std::string name = app.workspaces.front().name;
  shell::delete_workspace(app, branch);
  EXPECT_EQ(app.status_message,
            "Deleted workspace \"" + name + "\" \u2014 its branch is still on the sync remote");
}

// Ticking environments without a key for the workspace opens where the key is set up and
// leaves the box and the saved remote as they were.
TEST(SyncChain, EnvironmentsWithoutAKeyOpenTheEncryptionSettings) {
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  connect_to(w, peer->url());
  auto &app = w.app();
  auto &sync = sync_of(w);
  ASSERT_FALSE(app.shell.overlays.settings_open);
  const std::string saved = support::read_text_file(sync_remote_path(w.data()));
  sync.toggle_sync_scope(app, SyncScopeKind::environments);
  EXPECT_TRUE(app.shell.overlays.settings_open);
  EXPECT_EQ(app.shell.settings_section, shell::sync_settings_section);
  EXPECT_FALSE(sync.sync_settings_view(app).scope.environments);
  EXPECT_EQ(support::read_text_file(sync_remote_path(w.data())), saved);
  // Any other box still flips at once.
  sync.toggle_sync_scope(app, SyncScopeKind::history);
  EXPECT_FALSE(sync.sync_settings_view(app).scope.history);
}

// A key on disk whose read is still under way (a keyring slow to answer at start-up) is a
// key: the tick waits for the read and ticks, rather than sending the user to set one up.
TEST(SyncChain, EnvironmentsTickWithAStoredKeyStillBeingRead) {
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  connect_to(w, peer->url());
  auto &app = w.app();
  auto &sync = sync_of(w);
  const auto workspace = app.active_workspace_id;
  ASSERT_TRUE(workspace);
  const std::string key(32, 'k');
  auto keyfile = new_key_file(key, "correct horse");
  ASSERT_TRUE(keyfile);
  const std::string keys = "{\"" + *workspace + "\": {\"recovery_key\": \"" +
                           recovery_key_text(key) +
                           "\", \"keyfile\": " + serialize_key_file(*keyfile) + "}}";
  const fs::path file = sync_env_keys_path(w.data());
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "sealed";
  std::promise<void> answer;
  std::shared_future<void> answered = answer.get_future().share();
  app.unlocked_env_keys.read_in_background(file, [answered, keys](const std::string &) {
    answered.wait();
    return std::optional<std::string>(keys);
  });
  std::thread keyring([&answer] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    answer.set_value();
  });
  sync.toggle_sync_scope(app, SyncScopeKind::environments);
  keyring.join();
  EXPECT_FALSE(app.shell.overlays.settings_open);
  EXPECT_TRUE(sync.sync_settings_view(app).scope.environments);
  const auto saved = load_sync_remote(sync_remote_path(w.data()));
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->scope.environments);
}

// The panel's workspace menu picks what syncs: the window stays on its own workspace until a
// pull, which opens the chosen one to take the branch in.
TEST(SyncChain, TheChosenSyncWorkspaceSyncsWhileTheWindowStays) {
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  auto &app = w.app();
  auto &sync = sync_of(w);
  const std::string own = *app.active_workspace_id;
  const std::string other = "0190a000-0000-7000-8000-0000000000e2";
  app.workspaces.push_back({other, "Other"});
  connect_to(w, peer->url());
  app.layout.sync_panel_open = true;
  w.click("sync-workspace-selector");
  w.click("sync-workspace-option-1");
  EXPECT_EQ(app.active_workspace_id, own);
  const auto v = app.services.sync_panel->sync_panel_view(app);
  EXPECT_EQ(v.sync_workspace_id, other);
  EXPECT_EQ(v.sync_workspace_name, "Other");
  EXPECT_EQ(sync.sync_settings_view(app).workspace_name, "Other");

  ASSERT_TRUE(sync.push_sync_workspace(app, SyncPushMode::manual));
  EXPECT_EQ(app.status_message, "Pushing \"Other\"");
  settle_sync(w);
  EXPECT_EQ(app.status_message, "Sync push complete");
  EXPECT_EQ(app.active_workspace_id, own);
  EXPECT_TRUE(run_sync_git(peer->bare(), {"rev-parse", "--verify", "-q", "refs/heads/" + other}));
  EXPECT_FALSE(run_sync_git(peer->bare(), {"rev-parse", "--verify", "-q", "refs/heads/" + own}))
      << "the window's own workspace was pushed";

  sync.pull_sync_workspace(app, false);
  settle_sync(w);
  EXPECT_EQ(app.active_workspace_id, other);
  EXPECT_EQ(app.status_message, "Sync pull complete");

  // A chosen workspace that is gone leaves the active one to sync.
  ASSERT_TRUE(shell::switch_workspace_now(app, own));
  std::erase_if(app.workspaces, [&](const WorkspaceEntry &e) { return e.id == other; });
  EXPECT_EQ(app.services.sync_panel->sync_panel_view(app).sync_workspace_id, own);
}

// A scope box flips while an operation runs: the job took its own copy when it started.
TEST(SyncChain, AScopeBoxFlipsWhileAPushRuns) {
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  connect_to(w, peer->url());
  auto &app = w.app();
  auto &sync = sync_of(w);
  ASSERT_TRUE(sync.push_sync_workspace(app, SyncPushMode::manual));
  ASSERT_EQ(sync.sync_settings_view(app).state, 4);
  sync.toggle_sync_scope(app, SyncScopeKind::history);
  EXPECT_FALSE(sync.sync_settings_view(app).scope.history);
  EXPECT_NE(support::read_text_file(sync_remote_path(w.data())).find("\"history\": false"),
            std::string::npos);
  settle_sync(w);
  EXPECT_EQ(app.status_message, "Sync push complete");
}

// `sync-remote.json` that cannot be written: the connect and the disconnect say so, as a failed
// save does, instead of reporting what the next start would not find.
TEST(SyncChain, ARemoteRecordThatCannotBeSavedIsReported) {
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  auto &app = w.app();
  auto &sync = sync_of(w);
  const fs::path record = sync_remote_path(w.data());
  // A folder in the file's place: the rename over it fails, whoever runs the test.
  fs::create_directories(record / "blocked");
  connect_to(w, peer->url());
  EXPECT_TRUE(app.status_is_error);
  EXPECT_TRUE(app.status_message.starts_with("Could not save: " + record.string() + ": "))
      << app.status_message;
  fs::remove_all(record);
  sync.toggle_sync_scope(app, SyncScopeKind::history);
  ASSERT_TRUE(fs::is_regular_file(record));
  fs::remove(record);
  fs::create_directories(record / "blocked");
  set_status(app, "");
  sync.disconnect_sync_repo(app);
  auto v = settle_sync(w);
  EXPECT_FALSE(v.remote_url);
  EXPECT_TRUE(app.status_is_error);
  EXPECT_TRUE(app.status_message.starts_with("Could not save: " + record.string() + ": "))
      << app.status_message;
}

TEST(SyncChain, DisconnectForgetsTheRepositoryAndRemovesTheClone) {
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  connect_to(w, peer->url());
  ASSERT_TRUE(fs::exists(sync_clone_dir(w.data())));
  sync_of(w).disconnect_sync_repo(w.app());
  auto v = settle_sync(w);
  EXPECT_EQ(v.message, "Disconnected");
  EXPECT_FALSE(v.remote_url);
  EXPECT_FALSE(load_sync_remote(sync_remote_path(w.data())));
  for (int i = 0; i < 100 && fs::exists(sync_clone_dir(w.data())); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    w.settle();
  }
  EXPECT_FALSE(fs::exists(sync_clone_dir(w.data())));
  sync_of(w).pull_sync_workspace(w.app(), false);
  EXPECT_EQ(sync_of(w).sync_settings_view(w.app()).message, "No repo connected yet");
}

// The branch check takes the key of the workspace synced when it completes: another chosen
// while the branch was read, whose key this machine holds, turns environments on rather than
// asking for a new password.
TEST(SyncChain, TheBranchCheckTakesTheKeyOfTheWorkspaceSyncedWhenItCompletes) {
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  auto &app = w.app();
  auto &sync = sync_of(w);
  const std::string other = "0190a000-0000-7000-8000-0000000000e3";
  app.workspaces.push_back({other, "Other"});
  connect_to(w, peer->url());
  const std::string key(32, 'k');
  auto keyfile = new_key_file(key, "correct horse");
  ASSERT_TRUE(keyfile);
  const std::string keys = "{\"" + other + "\": {\"recovery_key\": \"" + recovery_key_text(key) +
                           "\", \"keyfile\": " + serialize_key_file(*keyfile) + "}}";
  const fs::path file = sync_env_keys_path(w.data());
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "sealed";
  app.unlocked_env_keys.read_in_background(
      file, [keys](const std::string &) { return std::optional<std::string>(keys); });
  settle_sync(w);
  sync.check_branch_env_key(app);
  app.services.sync_panel->choose_sync_workspace(app, other);
  const auto v = settle_sync(w);
  EXPECT_NE(v.state, 7) << "a new password was asked for";
  EXPECT_TRUE(v.scope.environments);
}

// What a pull says of environments it could not open leads where this machine can act: the
// Environments box takes a tick only once the machine holds a key.
TEST(SyncChain, LockedEnvironmentsAreSaidTheWayThisMachineCanOpenThem) {
  StartedWindow w;
  auto &app = w.app();
  const std::string workspace = *app.active_workspace_id;
  const std::string key(32, 'k');
  using Kind = PulledEnvironments::Kind;
  struct Case {
    const char *name;
    Kind kind;
    bool key_here;
    std::string said;
  };
  const Case cases[] = {
      {"in scope, no key", Kind::locked_in_scope, false,
       ". Its environments are encrypted with a key this machine doesn't have; unlock them "
       "under Environment Encryption with the password or recovery key"},
      {"in scope, another key", Kind::locked_in_scope, true,
       ". Its environments are encrypted with a key this machine doesn't have; tick "
       "Environments (untick it first if it's on) to unlock them"},
      {"out of scope, no key", Kind::locked_out_of_scope, false,
       ". It also has encrypted environments; unlock them under Environment Encryption with the "
       "password or recovery key to pull them"},
      {"out of scope, a key", Kind::locked_out_of_scope, true, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, StoredEnvKey> keys;
    if (c.key_here)
      keys.emplace(workspace, StoredEnvKey{new_key_file(key, "pw").value(), key});
    PullOutcome outcome;
    outcome.kind = PullOutcome::Kind::pulled;
    outcome.head_commit = std::string(40, 'a');
    outcome.environments.kind = c.kind;
    const auto applied = apply_workspace_pull(
        app, outcome,
        {workspace, persistence::path_safe_name(workspace), "git://x/y.git", SyncScope{}}, keys);
    EXPECT_EQ(applied.notice, "Pulled \"Default\"" + c.said);
    EXPECT_EQ(applied.status, "Sync pull complete");
  }
}

} // namespace
} // namespace selvor::sync

namespace selvor::sync {
namespace {

// Without a base the pulled data is combined with this machine's; a collection of the user's
// folder with the same id takes none of it, and nothing is written into that folder.
TEST(SyncChain, WithoutABaseACollectionOfTheUsersFolderTakesNothingPulled) {
  StartedWindow w;
  auto &app = w.app();
  const fs::path folder = w.copy_of_fixture("DerfingTest__TestCollection");
  w.open(folder);
  auto linked = std::find_if(app.collections().begin(), app.collections().end(),
                             [](const LibraryCollection &c) { return !c.linked_path.empty(); });
  ASSERT_NE(linked, app.collections().end());
  // A copy: the pull replaces the library it points into.
  const LibraryCollection before = LibraryCollection(*linked);
  auto files_of = [&] {
    std::map<std::string, std::string> out;
    for (const auto &e : fs::recursive_directory_iterator(folder)) {
      if (e.is_regular_file())
        out[e.path().string()] = support::read_text_file(e.path());
    }
    return out;
  };
  const auto files = files_of();

  SyncedProfile incoming;
  LibraryCollection pulled;
  pulled.id = before.id;
  pulled.name = "Pulled";
  pulled.items.emplace_back(
      sent_request("0190a000-0000-7000-8000-0000000000d1", "http://127.0.0.1:9/pulled"));
  incoming.collections.push_back(pulled);
  incoming.version = 1;
  apply_pulled_profile_two_way(app, incoming);
  w.flush();
  auto after = std::find_if(app.collections().begin(), app.collections().end(),
                            [&](const LibraryCollection &c) { return c.id == before.id; });
  ASSERT_NE(after, app.collections().end());
  EXPECT_EQ(after->items, before.items);
  EXPECT_EQ(files_of(), files);
}

TEST(SyncChain, UseRemoteOnTheFirstSyncKeepsACollectionOfTheUsersFolder) {
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  auto &app = w.app();
  app.history.insert(app.history.begin(),
                     sent_request("0190a000-0000-7000-8000-0000000000b1", "http://127.0.0.1:9/a"));
  connect_to(w, peer->url());
  ASSERT_TRUE(app.services.git_sync->push_sync_workspace(app, SyncPushMode::manual));
  settle_sync(w);
  // This machine then opens a folder of its own and connects anew: data on both sides.
  w.open(w.copy_of_fixture("DerfingTest__TestCollection"));
  auto linked = std::find_if(app.collections().begin(), app.collections().end(),
                             [](const LibraryCollection &c) { return !c.linked_path.empty(); });
  ASSERT_NE(linked, app.collections().end());
  const std::string id = linked->id;
  app.services.git_sync->disconnect_sync_repo(app);
  settle_sync(w);
  app.shell.field_texts[FieldKind::SyncRemoteUrl] = peer->url();
  app.services.git_sync->submit_sync_remote(app);
  auto v = settle_sync(w);
  ASSERT_EQ(v.state, 2) << v.message.value_or("");
  app.services.git_sync->choose_first_sync(app, SyncChoice::use_remote);
  v = settle_sync(w);
  EXPECT_EQ(v.message, "This machine now uses \"Default\"");
  EXPECT_TRUE(std::any_of(app.collections().begin(), app.collections().end(),
                          [&](const LibraryCollection &c) { return c.id == id; }));
}

} // namespace
} // namespace selvor::sync
