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

} // namespace
} // namespace selvor::sync
