#include "app/services/app_services.h"
#include "app/services/collection_storage_services.h"
#include "domain/sync/sync_git.h"
#include "domain/sync/sync_push.h"
#include "features/sync/app_git_sync.h"

#include "support/git_peers.h"
#include "tests/features/sidebar/started_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace selvor::sync {
namespace {

namespace fs = std::filesystem;
using selvor::testing::StartedWindow;

// Runs the window until the sync step is idle again.
SyncSettingsView wait_idle(StartedWindow &w) {
  for (int i = 0; i < 500; ++i) {
    w.settle();
    auto v = w.app().services.git_sync->sync_settings_view(w.app());
    if (v.state != 1 && v.state != 4)
      return v;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ADD_FAILURE() << "the sync did not finish";
  return {};
}

TEST(AppGitSync, ConnectsThenPullsWhatTheOtherMachinePushed) {
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  RequestItem sent;
  sent.id = "0190a000-0000-7000-8000-0000000000f1";
  sent.name = "Sent";
  sent.request.url = "http://127.0.0.1:9/synced";
  sent.saved_at_ms = 1767225600000;
  w.app().history.insert(w.app().history.begin(), sent);
  w.app().services.storage->save_profile_tree(w.app());
  w.flush();

  auto &sync = *w.app().services.git_sync;
  w.app().shell.field_texts[FieldKind::SyncRemoteUrl] = "  ";
  sync.submit_sync_remote(w.app());
  EXPECT_TRUE(sync.sync_settings_view(w.app()).message->starts_with("Enter a git URL"));
  w.app().shell.field_texts[FieldKind::SyncRemoteUrl] = " " + peer->url() + " ";
  sync.submit_sync_remote(w.app());
  auto view = wait_idle(w);
  EXPECT_EQ(view.remote_url, peer->url());
  ASSERT_TRUE(view.message);
  EXPECT_TRUE(view.message->starts_with("Connected; the repo has no ")) << *view.message;
  EXPECT_EQ(w.app().status_message, "Connected the sync repo");
  EXPECT_TRUE(w.app().shell.field_texts[FieldKind::SyncRemoteUrl].empty());
  auto remote = load_sync_remote(sync_remote_path(w.data()));
  ASSERT_TRUE(remote);
  const std::string branch = *w.app().active_workspace_id;
  // The messages name the workspace as the user knows it, never by its branch's id.
  const auto ws = std::ranges::find(w.app().workspaces, branch, &WorkspaceEntry::id);
  ASSERT_NE(ws, w.app().workspaces.end());
  const std::string named = "\"" + ws->name + "\"";
  ASSERT_NE(named, "\"" + branch + "\"");
  // The notice shows on the settings page, whose button is Sync Now, and in the panel's Push.
  EXPECT_TRUE(view.message->starts_with("Connected; the repo has no " + named +
                                        " branch yet — Sync Now or Push uploads this workspace"))
      << *view.message;
  ASSERT_TRUE(
      push_sync_items(*remote, nullptr, SyncPaths::of(w.data()), {{branch, "work--" + branch}}));
  const auto pushed = run_sync_git(sync_clone_dir(w.data()), {"rev-parse", "HEAD"}).value();

  // The same profile on a machine that never synced and has no history: no clone, no base.
  w.app().history.clear();
  w.app().services.storage->save_profile_tree(w.app());
  w.stop();
  fs::remove_all(sync_clone_dir(w.data()));
  fs::remove(sync_bases_path(w.data()));
  w.start();
  EXPECT_TRUE(w.app().history.empty());
  w.app().services.git_sync->pull_sync_workspace(w.app(), false);
  EXPECT_EQ(w.app().status_message, "Pulling " + named);
  view = wait_idle(w);
  EXPECT_EQ(w.app().status_message, "Sync pull complete");
  EXPECT_EQ(view.message, "Pulled " + named);
  ASSERT_EQ(w.app().history.size(), 1u);
  EXPECT_EQ(w.app().history[0].request.url, "http://127.0.0.1:9/synced");
  const auto base = find_sync_base(sync_bases_path(w.data()), peer->url(), branch);
  ASSERT_TRUE(base);
  EXPECT_EQ(base->sha, pushed);

  // A restart finds the pulled history on disk.
  w.stop();

  w.start();
  ASSERT_EQ(w.app().history.size(), 1u);
}

} // namespace
} // namespace selvor::sync
