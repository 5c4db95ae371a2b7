// The panel's presses through the real sync against a git daemon on 127.0.0.1.
#include "app/services/app_services.h"
#include "app/services/collection_storage_services.h"
#include "domain/persistence/data_layout.h"
#include "domain/sync/sync_files.h"
#include "domain/sync/sync_git.h"
#include "features/settings/settings_pages.h"
#include "features/sync/app_git_sync.h"
#include "features/sync/sync_panel_services.h"

#include "support/git_peers.h"
#include "support/process.h"
#include "tests/features/sidebar/started_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace selvor::ui {
namespace {

namespace fs = std::filesystem;
using selvor::testing::StartedWindow;

// Asks the service for a fresh view on each call, so a view held from before a click or a wait
// does not follow later changes and must be fetched again.
SyncPanelView panel(StartedWindow &w) {
  return w.app().services.sync_panel->sync_panel_view(w.app());
}

// Runs the window until `done` holds of the panel's view.
SyncPanelView wait_for(StartedWindow &w, const std::function<bool(const SyncPanelView &)> &done,
                       const char *what) {
  // Up to 500 rounds with a 20 ms pause each, so at least 10 s pass before giving up. Settling
  // comes before each look, so the view reflects work that the window has already taken in.
  for (int i = 0; i < 500; ++i) {
    w.settle();
    auto v = panel(w);
    if (done(v))
      return v;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The failure is not fatal and the caller still gets the latest view, so callers assert on what
  // they need before they dereference it.
  ADD_FAILURE() << "waited in vain for " << what;
  return panel(w);
}

// A sync that stops to ask something also counts as finished here: the tests below use this wait
// and then find first_sync_choice. Callers therefore check the step or the message themselves.
SyncPanelView wait_idle(StartedWindow &w) {
  return wait_for(
      w, [](const SyncPanelView &v) { return v.step != 1 && v.step != 4; }, "the sync to finish");
}

// Puts an entry at the front of the history and flushes the save, so that the data folder holds it
// before the next press. Entries that must stay apart in a merge need different ids.
void add_history(StartedWindow &w, const std::string &id, const std::string &url) {
  RequestItem item;
  item.id = id;
  item.name = url;
  item.request.url = url;
  item.saved_at_ms = 1767225600000;
  w.app().history.insert(w.app().history.begin(), item);
  w.app().services.storage->save_profile_tree(w.app());
  w.flush();
}

// Reads the branches from the bare repository itself, as a check that does not depend on the
// panel's own listing. A failed git call gives an empty list.
std::vector<std::string> remote_branches(const fs::path &bare) {
  auto out = sync::run_sync_git(bare, {"for-each-ref", "--format=%(refname:short)", "refs/heads"});
  std::vector<std::string> names;
  std::string_view rest = out ? std::string_view(*out) : std::string_view();
  while (!rest.empty()) {
    // For "a\nb\n" the rounds take "a", then "b", and the rest is then empty, so the final line
    // feed adds no empty name. A last line without a line feed is taken whole.
    auto nl = rest.find('\n');
    names.emplace_back(rest.substr(0, nl));
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
  }
  return names;
}

// Only starts the connect; callers wait for its end with wait_idle. The panel is opened and
// settled first, because the button must be on screen to be clicked.
void connect(StartedWindow &w, const std::string &url) {
  w.app().layout.sync_panel_open = true;
  w.settle();
  w.app().shell.field_texts[FieldKind::SyncRemoteUrl] = url;
  w.click("sync-add-remote");
}

TEST(SyncPanelService, ConnectsPushesAndDeletesABranchWithTwoPresses) {
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  add_history(w, "0190a000-0000-7000-8000-0000000000a1", "http://127.0.0.1:9/one");
  connect(w, peer->url());
  auto v = wait_idle(w);
  ASSERT_TRUE(v.remote) << v.message.value_or("");
  EXPECT_FALSE(w.shown("sync-connect-form"));
  EXPECT_TRUE(w.shown("sync-connected-row"));
  // The branch is named after the workspace's id made safe for a path, not after its display name,
  // which the delete warning below shows as "Default".
  const std::string branch = persistence::path_safe_name(*w.app().active_workspace_id);

  w.click("sync-push");
  wait_idle(w);
  // The listing is waited for separately, as the push being over does not by itself say that the
  // panel's branches have been read again.
  v = wait_for(
      w, [&](const SyncPanelView &p) { return std::ranges::count(p.branches, branch) == 1; },
      "the pushed branch in the listing");
  EXPECT_EQ(std::ranges::count(remote_branches(peer->bare()), branch), 1);
  EXPECT_EQ(std::ranges::count(v.branches, "settings"), 1);

  w.click("sync-tab-branches");
  // The delete button's id ends in the row's position in the listing, so a branch at position 1
  // has "sync-branch-delete-1". The index must come from the latest view.
  const auto index = std::ranges::find(v.branches, branch) - v.branches.begin();
  const std::string del = "sync-branch-delete-" + std::to_string(index);
  w.click(del);
  // The first press only arms and warns.
  EXPECT_EQ(panel(w).message,
            "Press again to delete \"Default\" from the remote — other machines lose it too");
  EXPECT_EQ(std::ranges::count(remote_branches(peer->bare()), branch), 1);
  w.click(del);
  v = wait_idle(w);
  EXPECT_FALSE(v.state.pending_branch_delete);
  EXPECT_EQ(std::ranges::count(v.branches, branch), 0);
  EXPECT_EQ(std::ranges::count(remote_branches(peer->bare()), branch), 0);

  // Disconnecting forgets the repository and its branches.
  w.click("sync-connected-remove");
  v = panel(w);
  EXPECT_FALSE(v.remote);
  EXPECT_TRUE(v.branches.empty());
  EXPECT_EQ(v.message, "Disconnected");
  EXPECT_FALSE(load_sync_remote(sync_remote_path(w.data())));
}

// After a push, a new history entry shows in the pending list as the sync's preview sees it:
// the window's own 700 ms loop notices the save, nothing else asks for the preview.
TEST(SyncPanelService, ThePendingListShowsWhatTheNextPushCarries) {
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  add_history(w, "0190a000-0000-7000-8000-0000000000b1", "http://127.0.0.1:9/one");
  connect(w, peer->url());
  ASSERT_TRUE(wait_idle(w).remote);
  w.click("sync-push");
  wait_idle(w);
  // Saved only after the push has ended, so this entry is not part of what was pushed.
  add_history(w, "0190a000-0000-7000-8000-0000000000b2", "http://127.0.0.1:9/two");
  const auto added_history = [](const PendingSyncChange &ch) {
    return ch.kind_label == "History" && ch.status == 0;
  };
  auto v = wait_for(
      w,
      [&](const SyncPanelView &p) {
        // The list is optional, so its presence is tested before it is searched on each round.
        return p.pending_changes && std::ranges::any_of(*p.pending_changes, added_history);
      },
      "the new history entry in the pending list");
  ASSERT_TRUE(v.pending_changes);
  // Exactly one: the first entry went out with the push and must not be listed again.
  EXPECT_EQ(std::ranges::count_if(*v.pending_changes, added_history), 1);
  EXPECT_FALSE(v.preview_note) << *v.preview_note;
}

// One window plays both machines in turn: it pushes, forgets all sync state, and connects again
// with a different history. Cancelling must leave that history alone, and merging must then bring
// both entries together.
TEST(SyncPanelService, LaterAppliesNothingAndMergeBothTakesBothSides) {
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  add_history(w, "0190a000-0000-7000-8000-0000000000b1", "http://127.0.0.1:9/first");
  connect(w, peer->url());
  wait_idle(w);
  w.click("sync-push");
  wait_idle(w);

  // The same profile as another machine: its own history, never synced.
  w.app().history.clear();
  // The emptied history is saved before the stop, or the restart would load the first entry again
  // and the merge would prove nothing.
  w.app().services.storage->save_profile_tree(w.app());
  w.stop();
  // The clone, the bases and the stored remote are removed while the window is stopped, so the
  // restarted one finds no trace of an earlier sync and has to ask.
  fs::remove_all(sync::sync_clone_dir(w.data()));
  fs::remove(sync_bases_path(w.data()));
  fs::remove(sync_remote_path(w.data()));
  w.start();
  add_history(w, "0190a000-0000-7000-8000-0000000000b2", "http://127.0.0.1:9/second");
  connect(w, peer->url());
  auto v = wait_idle(w);
  ASSERT_EQ(v.step, sync_step::first_sync_choice) << v.message.value_or("");
  ASSERT_TRUE(w.shown("sync-initial-card"));

  w.click("sync-cancel");
  v = panel(w);
  EXPECT_EQ(v.step, sync_step::idle);
  EXPECT_EQ(v.message, "Cancelled");
  ASSERT_EQ(w.app().history.size(), 1u);
  EXPECT_EQ(w.app().history[0].request.url, "http://127.0.0.1:9/second");
  // Nothing was applied, so the next connect asks again: the settings page's Change URL
  // opens the panel's form on the stored URL.
  shell::open_sync_connect_form(w.app());
  w.window().window().refresh();
  w.settle();
  EXPECT_EQ(w.app().shell.field_texts[FieldKind::SyncRemoteUrl], peer->url());
  // Pressed directly and not through connect(), which would write the URL itself and hide whether
  // the form had filled it in.
  w.click("sync-add-remote");
  v = wait_idle(w);
  ASSERT_EQ(v.step, sync_step::first_sync_choice);

  w.click("sync-initial-merge");
  v = wait_idle(w);
  // The settings may still ask for their own answer.
  EXPECT_TRUE(v.step == sync_step::idle || v.step == sync_step::settings_choice)
      << v.message.value_or("");
  std::vector<std::string> urls;
  for (const auto &h : w.app().history)
    urls.push_back(h.request.url);
  // Sorted because the test is about which entries survive, not their order.
  std::ranges::sort(urls);
  EXPECT_EQ(urls,
            (std::vector<std::string>{"http://127.0.0.1:9/first", "http://127.0.0.1:9/second"}));
  // The merged result was pushed on top of the branch as read, not refused.
  EXPECT_EQ(w.app().status_message, "Sync push complete") << v.message.value_or("");
}

// A branch only the repository has: its row makes a workspace for it, named after the name
// recorded on the branch and unique here, and pulls it.
TEST(SyncPanelService, ABranchOnlyTheRepositoryHasBecomesAWorkspaceOfItsOwn) {
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  add_history(w, "0190a000-0000-7000-8000-0000000000c1", "http://127.0.0.1:9/theirs");
  connect(w, peer->url());
  ASSERT_TRUE(wait_idle(w).remote);
  w.click("sync-push");
  wait_idle(w);
  ASSERT_EQ(w.app().status_message, "Sync push complete");
  const std::string pushed = persistence::path_safe_name(*w.app().active_workspace_id);

  // Another machine's workspace "Work": the pushed branch copied under a new name.
  support::TempDir scratch;
  const fs::path other = scratch.path() / "other";
  ASSERT_TRUE(sync::run_sync_git(scratch.path(), {"clone", "-q", peer->url(), "other"}));
  const fs::path doc = other / "workspace.json";
  ASSERT_TRUE(sync::run_sync_git(other, {"checkout", "-q", "-b", "remote-ws", "origin/" + pushed}));
  auto text = support::read_text_file(doc);
  const auto at = text.find("\"name\"");
  ASSERT_NE(at, std::string::npos) << text;
  // In "name": "Default" the search goes from the key to the colon, then to the next quote, and
  // one past it is the D. The seven characters up to the closing quote are replaced by Work.
  const auto open = text.find('"', text.find(':', at)) + 1;
  text.replace(open, text.find('"', open) - open, "Work");
  support::write_text_file(doc, text);
  // The commit is given its own identity, so it does not depend on the git configuration of the
  // machine running the test.
  for (const sync::GitArgs &args :
       {sync::GitArgs{"-c", "user.name=t", "-c", "user.email=t@127.0.0.1", "commit", "-qam", "w"},
        sync::GitArgs{"push", "-q", "origin", "remote-ws"}})
    ASSERT_TRUE(sync::run_sync_git(other, args));

  // This machine's own workspace is called "work", the history cleared.
  w.app().workspaces.front().name = "work";
  // With the local history empty, the single entry found at the end can only have come from the
  // pulled branch.
  w.app().history.clear();
  w.app().services.storage->save_profile_tree(w.app());
  w.flush();
  auto &ops = *w.app().services.sync_panel;
  // The branch was pushed from outside the window, so the listing is asked for explicitly.
  ops.refresh_sync_branches(w.app());
  auto v = wait_for(
      w, [](const SyncPanelView &p) { return std::ranges::count(p.branches, "remote-ws") == 1; },
      "the other machine's branch");
  EXPECT_EQ(v.branch_names.at("remote-ws"), "Work");
  EXPECT_EQ(std::ranges::count(v.remote_only_branches, "remote-ws"), 1);

  ops.pull_remote_branch(w.app(), "remote-ws");
  v = wait_idle(w);
  EXPECT_EQ(w.app().active_workspace_id, "remote-ws");
  auto made = std::ranges::find(w.app().workspaces, "remote-ws", &WorkspaceEntry::id);
  ASSERT_NE(made, w.app().workspaces.end());
  // "Work" collides with the local "work" although the case differs, hence the number. The id, in
  // contrast, is the branch name unchanged.
  EXPECT_EQ(made->name, "Work 2");
  EXPECT_EQ(v.state.tab, SyncPanelTab::scope);
  EXPECT_EQ(w.app().status_message, "Sync pull complete") << v.message.value_or("");
  ASSERT_EQ(w.app().history.size(), 1u);
  EXPECT_EQ(w.app().history[0].request.url, "http://127.0.0.1:9/theirs");
}

TEST(SyncPanelService, ArmingWithoutARepositoryOnlyWarnsAndDisarms) {
  StartedWindow w;
  auto &ops = *w.app().services.sync_panel;
  ops.delete_sync_branch(w.app(), "a");
  EXPECT_EQ(panel(w).state.pending_branch_delete, "a");
  // Arming another branch replaces the armed one, so a press on "a" followed by one on "b" deletes
  // neither.
  ops.delete_sync_branch(w.app(), "b");
  EXPECT_EQ(panel(w).state.pending_branch_delete, "b");
  EXPECT_EQ(panel(w).message,
            "Press again to delete b from the remote — other machines lose it too");
  // The second press on the same branch uses up the arming even with no repository, and no
  // operation is left running.
  ops.delete_sync_branch(w.app(), "b");
  EXPECT_FALSE(panel(w).state.pending_branch_delete);
  EXPECT_EQ(panel(w).step, sync_step::idle);

  // A push without a repository says so.
  (void)w.app().services.git_sync->push_sync_workspace(w.app(), SyncPushMode::manual);
  // The call's result is dropped; the outcome is checked through the message the panel shows.
  EXPECT_EQ(panel(w).message, "No repo connected yet");
}

} // namespace
} // namespace selvor::ui
