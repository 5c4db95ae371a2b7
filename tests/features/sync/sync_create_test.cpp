// Creating the sync repository: on GitHub through the real gh against a GitHub API of the
// test's own, elsewhere by pushing; each from the form and again from the card a failure leaves.
#include "app/services/app_services.h"
#include "app/services/collection_storage_services.h"
#include "domain/sync/sync_files.h"
#include "domain/sync/sync_git.h"
#include "features/settings/settings_pages.h"
#include "features/settings/settings_sections.h"
#include "features/sync/sync_create.h"
#include "features/sync/sync_panel_services.h"
#include "shell/app_menu_rows.h"

#include "support/git_peers.h"
#include "tests/features/sidebar/started_window.h"
#include "tests/features/sync/github_api_peer.h"
#include "tests/features/sync/sync_test_window.h"

#include <gtest/gtest.h>

namespace selvor::sync {
namespace {

namespace fs = std::filesystem;
using selvor::testing::StartedWindow;

TEST(SyncCreate, GithubHostsAndRepositoryNames) {
  struct Case {
    const char *url;
    bool github;
    const char *name; // or the failure
  };
  const Case cases[] = {
      {"https://github.com/me/notes.git", true, "me/notes"},
      {"git@github.com:me/notes.git", true, "me/notes"},
      {"https://github.com/me/notes", true, "me/notes"},
      {"https://x:y@GitHub.COM:443/me/notes.git.git", true, "me/notes"},
      {"ssh://git@github.example:22/me/notes.git", true, "me/notes"},
      {"https://mygithub.evil/me/notes.git", true, "me/notes"},
      {"https://github.com/me", true, "Could not read owner/repo from https://github.com/me"},
      {"https://github.com/me/notes/", true,
       "Could not read owner/repo from https://github.com/me/notes/"},
      {"https://github.com", true, "Could not read owner/repo from https://github.com"},
      {"git@gitlab.com:me/notes.git", false, "me/notes"},
      {"C:/repos/github/x", false, "Could not read owner/repo from C:/repos/github/x"},
      {"/srv/github/notes.git", false, "Could not read owner/repo from /srv/github/notes.git"},
      {"a/github:me/notes", false, "me/notes"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(is_github_url(c.url), c.github) << c.url;
    auto name = github_repo_name(c.url);
    EXPECT_EQ(name ? *name : name.error().message, c.name) << c.url;
  }
}

// A window with a request in its history, saved: what a create pushes.
struct CreateWindow : StartedWindow {
  std::string branch;
  CreateWindow() {
    app().history.insert(app().history.begin(),
                         testing::sent_request("0190a000-0000-7000-8000-0000000000c1",
                                               "http://127.0.0.1:9/created"));
    app().services.storage->save_profile_tree(app());
    flush();
    branch = *app().active_workspace_id;
  }
  SyncPanelServices &ops() { return *app().services.sync_panel; }
  GitSyncServices &sync() { return *app().services.git_sync; }
  SyncSettingsView create(const std::string &url) {
    app().shell.field_texts[FieldKind::SyncRemoteUrl] = url;
    ops().create_sync_repo(app());
    return testing::settle_sync(*this);
  }
};

// What a bare repository's branch holds, file by file, and its head.
std::string tree_of(const fs::path &bare, const std::string &branch) {
  return run_sync_git(bare, {"ls-tree", "-r", "--name-only", "refs/heads/" + branch}).value_or("");
}

void expect_connected(CreateWindow &w, const SyncSettingsView &v, const std::string &url,
                      const fs::path &bare, const std::string &message) {
  EXPECT_EQ(v.state, 0);
  EXPECT_EQ(v.message, message);
  EXPECT_EQ(w.app().status_message, "Created the sync repo");
  EXPECT_FALSE(w.app().status_is_error);
  EXPECT_EQ(v.remote_url, url);
  auto saved = load_sync_remote(sync_remote_path(w.data()));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->url, url);
  EXPECT_TRUE(w.app().shell.field_texts[FieldKind::SyncRemoteUrl].empty());
  // The workspace's branch alone went up, with the request in it.
  auto heads = run_sync_git(bare, {"for-each-ref", "--format=%(refname)"});
  EXPECT_EQ(heads.value_or(""), "refs/heads/" + w.branch);
  auto log = run_sync_git(bare, {"log", "-p", "refs/heads/" + w.branch});
  EXPECT_NE(log.value_or("").find("127.0.0.1:9/created"), std::string::npos);
  EXPECT_EQ(tree_of(bare, w.branch).find("settings.json"), std::string::npos);
}

TEST(SyncCreate, PushingCreatesTheRepoFromACloneOfAnotherRemote) {
  auto other = support::GitDaemonPeer::start();
  CreateWindow w;
  // Connected elsewhere first: the clone holds the other repository, at its settings branch.
  testing::connect_to(w, other->url());
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  // A host that makes the repository on the first push: an empty one is there to take it.
  support::TempDir hosted;
  const fs::path bare = hosted.path() / "new.git";
  ASSERT_TRUE(run_sync_git({}, {"init", "-q", "--bare", bare.string()}));
  const std::string url = "file://" + bare.string();

  w.sync().open_sync_connect_form(w.app());
  auto v = w.create("  " + url + " ");
  expect_connected(w, v, url, bare, "Created the repo by pushing and uploaded \"Default\"");
  const fs::path clone = sync_clone_dir(w.data());
  EXPECT_EQ(run_sync_git(clone, {"remote", "get-url", "origin"}).value_or(""), url);
  EXPECT_FALSE(w.ops().sync_panel_state(w.app()).connect_form_open);
  // The base is what went up, so that the next push goes on from it.
  auto base = find_sync_base(sync_bases_path(w.data()), url, w.branch);
  ASSERT_TRUE(base);
  EXPECT_EQ(base->sha, run_sync_git(bare, {"rev-parse", "refs/heads/" + w.branch}).value_or(""));
  // The other repository was left as it was.
  EXPECT_EQ(run_sync_git(other->bare(), {"for-each-ref", "--format=%(refname)"}).value_or(""),
            "refs/heads/settings");
}

// Enter in the URL box does what the form's button does: on the Create tab it creates.
TEST(SyncCreate, EnterOnTheCreateTabCreates) {
  CreateWindow w;
  support::TempDir hosted;
  const fs::path bare = hosted.path() / "new.git";
  ASSERT_TRUE(run_sync_git({}, {"init", "-q", "--bare", bare.string()}));
  const std::string url = "file://" + bare.string();
  shell::toggle_settings(w.app().shell);
  shell::select_settings_section(w.app(), shell::sync_settings_section);
  w.settle();
  w.click("settings-sync-change-url");
  ASSERT_TRUE(w.shown("sync-url-field"));
  w.ops().sync_panel_state(w.app()).connect_mode = SyncConnectMode::create;
  ASSERT_EQ(w.app().shell.focus.focused_field, FieldId::of(FieldKind::SyncRemoteUrl));
  w.type(url);
  ASSERT_TRUE(w.window().keystrokes("enter"));
  auto v = testing::settle_sync(w);
  expect_connected(w, v, url, bare, "Created the repo by pushing and uploaded \"Default\"");
}

TEST(SyncCreate, AHostThatRefusesThePushLeavesTheCardToTryAgain) {
  CreateWindow w;
  support::TempDir hosted;
  const fs::path bare = hosted.path() / "later.git";
  const std::string url = "file://" + bare.string();

  auto v = w.create(url);
  EXPECT_EQ(v.state, sync_step::repo_missing);
  ASSERT_TRUE(v.message);
  EXPECT_NE(v.message->find("\nThis host may not support creating a repo by pushing; create the "
                            "repo manually (keep it private) and connect it."),
            std::string::npos)
      << *v.message;
  EXPECT_EQ(w.app().status_message, "Creating the repo failed");
  EXPECT_TRUE(w.app().status_is_error);
  EXPECT_FALSE(v.remote_url);
  EXPECT_FALSE(fs::exists(sync_remote_path(w.data())) &&
               load_sync_remote(sync_remote_path(w.data())));

  // The repository made by hand, the card's Create & Push goes again with the same remote.
  ASSERT_TRUE(run_sync_git({}, {"init", "-q", "--bare", bare.string()}));
  w.app().shell.field_texts[FieldKind::SyncRemoteUrl].clear();
  w.ops().create_missing_sync_repo(w.app());
  v = testing::settle_sync(w);
  expect_connected(w, v, url, bare, "Created the repo by pushing and uploaded \"Default\"");
  // Nothing is pending any more: the card's action does nothing now.
  w.ops().create_missing_sync_repo(w.app());
  EXPECT_EQ(w.sync().sync_settings_view(w.app()).state, 0);
}

TEST(SyncCreate, GithubReposAreMadePrivateWithGhThenPushed) {
  selvor::testing::GithubApiPeer github;
  selvor::testing::ScopedEnvironment env(github.environment());
  CreateWindow w;
  const std::string url = "https://github.test/me/notes.git";

  // A connect finds the repository missing and offers to create it.
  w.app().shell.field_texts[FieldKind::SyncRemoteUrl] = url;
  w.sync().submit_sync_remote(w.app());
  auto v = testing::settle_sync(w);
  ASSERT_EQ(v.state, sync_step::repo_missing) << v.message.value_or("");
  EXPECT_EQ(github.creates(), "");

  w.ops().create_missing_sync_repo(w.app());
  v = testing::settle_sync(w);
  EXPECT_EQ(github.creates(), "me/notes PRIVATE\n");
  expect_connected(w, v, url, github.repos() / "me" / "notes.git",
                   "Created private repo me/notes and pushed \"Default\"");

  // A name the account holds already: gh's own words, and the card again.
  w.sync().disconnect_sync_repo(w.app());
  v = w.create(url);
  EXPECT_EQ(v.state, sync_step::repo_missing);
  EXPECT_EQ(v.message,
            "gh repo failed: GraphQL: Name already exists on this account (createRepository)");
  EXPECT_EQ(w.app().status_message, "Creating the repo failed");
  EXPECT_EQ(github.creates(), "me/notes PRIVATE\n");

  // An address gh cannot read a repository from never reaches gh.
  w.sync().cancel_sync_operation(w.app());
  v = w.create("https://github.test/me");
  EXPECT_EQ(v.message, "Could not read owner/repo from https://github.test/me");
  EXPECT_EQ(v.state, sync_step::repo_missing);
}

} // namespace
} // namespace selvor::sync
