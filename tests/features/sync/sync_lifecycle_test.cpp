#include "app/services/app_services.h"
#include "app/services/collection_storage_services.h"
#include "domain/sync/sync_files.h"
#include "domain/sync/sync_git.h"
#include "features/sync/app_git_sync.h"
#include "gui/core/app.h"
#include "gui/exec/foreground_executor.h"

#include "support/git_peers.h"
#include "tests/features/sidebar/started_window.h"
#include "tests/features/sync/sync_test_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace selvor::sync {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using selvor::testing::StartedWindow;
using namespace selvor::sync::testing;

void add_history(SelvorApp &app, const std::string &id) {
  app.history.insert(app.history.begin(), sent_request(id, "http://127.0.0.1:9/" + id));
  app.services.storage->save_profile_tree(app);
}

bool remote_has(StartedWindow &w, const std::string &branch) {
  return run_sync_git(sync_clone_dir(w.data()),
                      {"rev-parse", "--verify", "--quiet", "refs/remotes/origin/" + branch})
      .has_value();
}

TEST(SyncLifecycle, TheScheduleTickPushesOnceTheIntervalHasPassedWithUnsyncedChanges) {
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  auto &app = w.app();
  auto &sync = dynamic_cast<AppGitSync &>(*app.services.git_sync);
  connect_to(w, peer->url());
  const std::string branch = *app.active_workspace_id;
  sync.start_sync_loops(app);
  const gui::Instant start = app.shell.gui_app->foreground().now();
  app.git_sync_interval_minutes = 15;
  // Nothing unsynced yet: no push however long it waits.
  EXPECT_FALSE(sync.schedule_tick(app, start + 16min));
  add_history(app, "h-1");
  struct Case {
    gui::Duration at;
    bool pushes;
  } cases[] = {{2min, false}, {14min + 59s, false}, {15min, true}};
  for (const auto &c : cases) {
    const bool pushed = sync.schedule_tick(app, start + c.at);
    EXPECT_EQ(pushed, c.pushes) << c.at.count();
    if (pushed)
      settle_sync(w);
  }
  EXPECT_TRUE(remote_has(w, branch));
  // Pushed and nothing saved since: the next interval passes quietly.
  EXPECT_FALSE(sync.schedule_tick(app, start + 31min));
  // Interval 0: never.
  add_history(app, "h-2");
  app.git_sync_interval_minutes = 0;
  EXPECT_FALSE(sync.schedule_tick(app, start + 200min));
  // The interval counts from the root object's last automatic sync, which a push resets.
  app.git_sync_interval_minutes = 15;
  app.last_auto_sync_at = start + 199min;
  EXPECT_FALSE(sync.schedule_tick(app, start + 200min));
  app.last_auto_sync_at = start + 185min;
  ASSERT_TRUE(sync.schedule_tick(app, start + 200min));
  settle_sync(w);
  EXPECT_EQ(app.last_auto_sync_at, start + 200min);
}

TEST(SyncLifecycle, CloseWaitsForTheChoiceAndASuccessfulPushQuits) {
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  auto &app = w.app();
  auto &sync = *app.services.git_sync;
  int quits = 0;
  sync.attach_quit([&] { ++quits; });
  connect_to(w, peer->url());
  const std::string branch = *app.active_workspace_id;
  sync.start_sync_loops(app);

  // Sync on close off, or nothing unsynced: the close goes through.
  EXPECT_FALSE(sync.hold_quit_for_sync(app));
  app.settings.git_sync_on_close = true;
  EXPECT_FALSE(sync.hold_quit_for_sync(app));

  add_history(app, "h-1");
  ASSERT_TRUE(sync.hold_quit_for_sync(app));
  EXPECT_TRUE(app.shell.overlays.close_sync_prompt);
  EXPECT_TRUE(sync.quit_pending(app));
  for (int i = 0; i < 500 && !sync.close_sync_view(app).changes; ++i) {
    w.settle();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  auto view = sync.close_sync_view(app);
  ASSERT_TRUE(view.changes) << view.failure.value_or("");
  EXPECT_EQ(view.repository_label, peer->url());
  EXPECT_TRUE(std::any_of(view.changes->begin(), view.changes->end(),
                          [](const SyncChangeSummary &s) { return s.name == "History"; }));

  // Dismissed: the application stays; a new close asks again.
  sync.dismiss_sync_before_close_prompt(app);
  EXPECT_FALSE(sync.quit_pending(app));
  EXPECT_FALSE(app.shell.overlays.close_sync_prompt);
  ASSERT_TRUE(sync.hold_quit_for_sync(app));

  // Sync first: the push before closing, then the quit.
  ASSERT_TRUE(sync.confirm_close_sync(app));
  EXPECT_TRUE(sync.quit_waits_for_sync(app));
  settle_sync(w);
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(remote_has(w, branch));
  EXPECT_FALSE(sync.quit_waits_for_sync(app));
  EXPECT_FALSE(sync.hold_quit_for_sync(app));
}

TEST(SyncLifecycle, CloseWithNothingLeftOnTheBranchQuitsAfterTheCheck) {
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  auto &app = w.app();
  auto &sync = *app.services.git_sync;
  int quits = 0;
  sync.attach_quit([&] { ++quits; });
  connect_to(w, peer->url());
  sync.start_sync_loops(app);
  app.settings.git_sync_on_close = true;
  app.services.storage->save_profile_tree(app);
  ASSERT_TRUE(sync.push_sync_workspace(app, SyncPushMode::manual));
  settle_sync(w);
  // A save that changes nothing the branch holds.
  app.services.storage->save_profile_tree(app);
  w.flush();
  ASSERT_TRUE(sync.hold_quit_for_sync(app));
  for (int i = 0; i < 500 && quits == 0; ++i) {
    w.settle();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(quits, 1);
  EXPECT_FALSE(app.shell.overlays.close_sync_prompt);
}

// A close while a workspace push runs waits for that push, in view, and can be called off.
TEST(SyncLifecycle, CloseDuringARunningPushShowsItsProgressAndQuitsWhenItEnds) {
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  auto &app = w.app();
  auto &sync = *app.services.git_sync;
  int quits = 0;
  sync.attach_quit([&] { ++quits; });
  connect_to(w, peer->url());
  sync.start_sync_loops(app);
  app.settings.git_sync_on_close = true;
  add_history(app, "h-1");

  // Called off: the close waits no more and the application stays.
  ASSERT_TRUE(sync.push_sync_workspace(app, SyncPushMode::manual));
  ASSERT_TRUE(sync.hold_quit_for_sync(app));
  EXPECT_TRUE(app.shell.overlays.close_sync_running);
  EXPECT_FALSE(app.shell.overlays.close_sync_prompt);
  sync.cancel_waiting_quit(app);
  EXPECT_FALSE(app.shell.overlays.close_sync_running);
  settle_sync(w);
  EXPECT_EQ(quits, 0);

  add_history(app, "h-2");
  ASSERT_TRUE(sync.push_sync_workspace(app, SyncPushMode::manual));
  ASSERT_TRUE(sync.hold_quit_for_sync(app));
  EXPECT_TRUE(app.shell.overlays.close_sync_running);
  settle_sync(w);
  EXPECT_EQ(quits, 1);
}

// While a workspace's collections load, saving waits: the schedule pushes nothing, the watcher
// previews nothing and a close quits without asking. Once they are in, each goes on.
TEST(SyncLifecycle, WhileSavingIsSuspendedTheLoopsAndTheCloseCheckWait) {
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  auto &app = w.app();
  auto &sync = dynamic_cast<AppGitSync &>(*app.services.git_sync);
  connect_to(w, peer->url());
  sync.start_sync_loops(app);
  const gui::Instant start = app.shell.gui_app->foreground().now();
  app.git_sync_interval_minutes = 15;
  app.settings.git_sync_on_close = true;
  add_history(app, "h-1");
  w.flush();
  // What connecting started in the background (the branch listing) ends first; the panel opens
  // only once it has, since the 700 ms watcher loop runs on the real clock.
  for (int i = 0; i < 500 && sync.jobs_running(); ++i) {
    w.settle();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_FALSE(sync.jobs_running());

  for (bool *flag : {&app.workspace_switching, &app.collections_loading}) {
    *flag = true;
    app.layout.sync_panel_open = true;
    EXPECT_FALSE(sync.schedule_tick(app, start + 16min));
    EXPECT_FALSE(sync.hold_quit_for_sync(app));
    EXPECT_FALSE(sync.quit_pending(app));
    sync.watcher_tick(app);
    w.settle();
    EXPECT_FALSE(sync.jobs_running());
    EXPECT_FALSE(sync.sync_panel_view(app).pending_changes);
    *flag = false;
  }
  sync.watcher_tick(app);
  for (int i = 0; i < 500 && !sync.sync_panel_view(app).pending_changes; ++i) {
    w.settle();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(sync.sync_panel_view(app).pending_changes);
  ASSERT_TRUE(sync.schedule_tick(app, start + 16min));
  settle_sync(w);
  EXPECT_TRUE(remote_has(w, *app.active_workspace_id));
}

// A cancel with nothing running still drops what a cancel drops: the typed secrets.
TEST(SyncLifecycle, ACancelWhileIdleEmptiesTheSecretFields) {
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  auto &app = w.app();
  auto &sync = *app.services.git_sync;
  connect_to(w, peer->url());
  ASSERT_EQ(sync.sync_settings_view(app).state, 0);
  for (FieldKind k : {FieldKind::SyncEnvPassword, FieldKind::SyncEnvPasswordConfirm,
                      FieldKind::SyncEnvUnlock, FieldKind::SyncSecret})
    app.shell.field_texts[k] = "typed secret";
  sync.cancel_sync_operation(app);
  for (FieldKind k : {FieldKind::SyncEnvPassword, FieldKind::SyncEnvPasswordConfirm,
                      FieldKind::SyncEnvUnlock, FieldKind::SyncSecret})
    EXPECT_EQ(app.shell.field_texts[k], "") << static_cast<int>(k);
  const auto v = sync.sync_settings_view(app);
  EXPECT_EQ(v.state, 0);
  EXPECT_EQ(v.message, "Cancelled");
}

} // namespace
} // namespace selvor::sync
