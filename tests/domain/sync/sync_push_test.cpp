#include "domain/documents/profile.h"
#include "domain/json/writer.h"
#include "domain/sync/key_file.h"
#include "domain/sync/remote_branches.h"
#include "domain/sync/sync_export.h"
#include "domain/sync/sync_git.h"
#include "domain/sync/sync_push.h"

#include "domain/sync/git_trace.h"
#include "support/git_peers.h"
#include "support/process.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace selvor::sync {
namespace {

namespace fs = std::filesystem;
using testing::GitTrace;

void write_file(const fs::path &path, const std::string &text) {
  fs::create_directories(path.parent_path());
  support::write_text_file(path, text);
}

// Two machines, each a data root with one workspace, sharing a bare repository.
class SyncPush : public ::testing::Test {
protected:
  void SetUp() override {
    peer_ = support::GitDaemonPeer::start();
    for (const char *name : {"a", "b"}) {
      const fs::path root = dir_.path() / name;
      write_file(root / "profile" / "selvor.json", "{}\n");
      write_file(root / "profile" / "settings.json",
                 std::string("{\"machine\": \"") + name + "\"}\n");
      write_file(root / "profile" / "workspaces" / "work--w1" / "workspace.json", "{}\n");
      write_file(root / "profile" / "workspaces" / "work--w1" / "history" / "h--1.json",
                 std::string(name) + "\n");
    }
    remote_ = {peer_->url(), {}};
  }

  std::expected<std::string, Error> push(const char *machine, bool settings = true) {
    std::vector<PushItem> items{{"w1", "work--w1"}};
    if (settings)
      items.push_back({"settings", std::nullopt});
    return push_sync_items(remote_, nullptr, SyncPaths::of(dir_.path() / machine), items);
  }

  std::unique_ptr<support::GitDaemonPeer> peer_;
  support::TempDir dir_;
  SyncRemote remote_;
};

TEST_F(SyncPush, PushesEachBranchAndRecordsTheWorkspaceBase) {
  EXPECT_EQ(push("a").value(), "Pushed w1; Pushed settings");
  EXPECT_EQ(push("a").value(), "w1 is already up to date; settings is already up to date");
  const auto paths = SyncPaths::of(dir_.path() / "a");
  const auto base = find_sync_base(paths.bases, peer_->url(), "w1");
  ASSERT_TRUE(base);
  EXPECT_EQ(base->sha, run_sync_git(paths.clone, {"rev-parse", "origin/w1"}).value());
  EXPECT_FALSE(find_sync_base(paths.bases, peer_->url(), "settings"));
  EXPECT_EQ(run_sync_git(paths.clone, {"show", "origin/settings:settings.json"}).value(),
            "{\"machine\": \"a\"}");
}

TEST_F(SyncPush, AMachineThatHasNotSeenTheOthersPushIsRefused) {
  ASSERT_TRUE(push("a"));
  EXPECT_EQ(push("b").error(), unpulled_changes_message);
  // Nothing of B reached the branch.
  const auto a = SyncPaths::of(dir_.path() / "a");
  ASSERT_TRUE(run_sync_git(a.clone, {"fetch", "origin"}));
  EXPECT_EQ(run_sync_git(a.clone, {"show", "origin/w1:history/h--1.json"}).value(), "a");
  // Once B has the remote head as its base, its push goes on top of it.
  const auto b = SyncPaths::of(dir_.path() / "b");
  record_sync_base(b.bases, peer_->url(), "w1",
                   run_sync_git(b.clone, {"rev-parse", "origin/w1"}).value(), {});
  EXPECT_EQ(push("b", false).value(), "Pushed w1");
  ASSERT_TRUE(run_sync_git(a.clone, {"fetch", "origin"}));
  EXPECT_EQ(run_sync_git(a.clone, {"show", "origin/w1:history/h--1.json"}).value(), "b");
  EXPECT_EQ(run_sync_git(a.clone, {"rev-list", "--count", "origin/w1"}).value(), "2");
}

TEST_F(SyncPush, AnUnsavedProfileOrAMissingRepositoryFails) {
  fs::remove(dir_.path() / "a" / "profile" / "selvor.json");
  EXPECT_EQ(push("a").error(), "The local profile has not been saved yet");
  remote_.url = "git://127.0.0.1:1/none.git";
  EXPECT_TRUE(push("b").error().message.ends_with("can reach it."));
}

TEST_F(SyncPush, ABranchIsDeletedForEveryMachineOnce) {
  ASSERT_TRUE(push("a"));
  const auto a = SyncPaths::of(dir_.path() / "a"), b = SyncPaths::of(dir_.path() / "b");
  EXPECT_EQ(delete_remote_branch_job(remote_, b, "w1").value(), "Deleted w1 from the remote");
  EXPECT_EQ(delete_remote_branch_job(remote_, a, "w1").value(), "w1 is not on the remote");
  EXPECT_FALSE(remote_branch_exists(a.clone, "w1"));
  EXPECT_TRUE(remote_branch_exists(a.clone, "settings"));
}

// B's push reads the fetch its sync began with, and A moves a branch after that fetch: the
// refused branch is fetched and goes again, ending as a push that fetched first would. An
// unmoved remote is not fetched again.
TEST_F(SyncPush, APushOnItsSyncsFetchFetchesAgainOnlyWhenTheRemoteMovedSince) {
  ASSERT_TRUE(push("a"));
  const auto a = SyncPaths::of(dir_.path() / "a"), b = SyncPaths::of(dir_.path() / "b");
  auto pulled = [&](const SyncPaths &m) {
    record_sync_base(m.bases, peer_->url(), "w1",
                     run_sync_git(m.clone, {"rev-parse", "origin/w1"}).value(), {});
  };
  auto edit = [&](const char *machine, int n) {
    const fs::path profile = dir_.path() / machine / "profile";
    const std::string text = machine + std::to_string(n);
    write_file(profile / "settings.json", "{\"machine\": \"" + text + "\"}\n");
    write_file(profile / "workspaces" / "work--w1" / "history" / "h--1.json", text + "\n");
  };
  const PushItem workspace{"w1", "work--w1"}, settings{"settings", std::nullopt};
  struct Case {
    const char *name;
    std::optional<PushItem> moved_by_a;
    PushItem pushed_by_b;
    std::expected<std::string, Error> result;
    int fetches;
  };
  const Case cases[] = {
      {"nothing moved", std::nullopt, workspace, "Pushed w1", 0},
      {"the settings moved", settings, settings, "Pushed settings", 1},
      {"the workspace moved", workspace, workspace,
       std::unexpected(std::string(unpulled_changes_message)), 1},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    SyncFetch fetched;
    ASSERT_TRUE(list_remote_branches_job(remote_, b, nullptr, &fetched));
    pulled(b);
    edit("b", n);
    if (c.moved_by_a) {
      ASSERT_TRUE(run_sync_git(a.clone, {"fetch", "origin"}));
      pulled(a);
      edit("a", n);
      ASSERT_TRUE(push_sync_items(remote_, nullptr, a, {*c.moved_by_a}));
    }
    GitTrace trace;
    EXPECT_EQ(push_sync_items(remote_, nullptr, b, {c.pushed_by_b}, nullptr, &fetched), c.result);
    EXPECT_EQ(trace.runs("fetch"), c.fetches);
  }
  // The settings B pushed went on top of A's.
  ASSERT_TRUE(run_sync_git(a.clone, {"fetch", "origin"}));
  EXPECT_EQ(run_sync_git(a.clone, {"show", "origin/settings:settings.json"}).value(),
            "{\"machine\": \"b2\"}");
  EXPECT_EQ(run_sync_git(a.clone, {"rev-list", "--count", "origin/settings"}).value(), "3");
}

TEST(RemoteBranchList, OriginLinesGiveTheBranchNames) {
  std::string_view out = "origin/HEAD\norigin/w1\r\norigin\nupstream/x\norigin/settings";
  std::vector<std::string> names;
  while (auto name = next_origin_branch(out))
    names.push_back(*name);
  EXPECT_EQ(names, (std::vector<std::string>{"w1", "settings"}));
}

TEST_F(SyncPush, TheBranchListNamesEachWorkspace) {
  WorkspaceDocument doc;
  doc.id = "w1";
  doc.name = "  Team API ";
  JsonWriter w;
  write_value(w, doc);
  write_file(dir_.path() / "a" / "profile" / "workspaces" / "work--w1" / "workspace.json",
             w.take());
  ASSERT_TRUE(push("a"));
  auto listed = list_remote_branches_job(remote_, SyncPaths::of(dir_.path() / "b"));
  ASSERT_TRUE(listed) << listed.error();
  std::sort(listed->branches.begin(), listed->branches.end());
  EXPECT_EQ(listed->branches, (std::vector<std::string>{"settings", "w1"}));
  EXPECT_EQ(listed->workspace_names, (std::map<std::string, std::string>{{"w1", "Team API"}}));
}

// Every file of a branch as last fetched, or of a folder but git's, by path, trimmed as git's
// output is.
std::map<std::string, std::string> branch_files(const fs::path &clone, const std::string &branch) {
  std::map<std::string, std::string> out;
  const std::string names =
      run_sync_git(clone, {"ls-tree", "-r", "--name-only", "origin/" + branch}).value_or("");
  std::string_view rest = names;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    const std::string name(rest.substr(0, end));
    const std::string spec = fmt::format("origin/{}:{}", branch, name);
    out[name] = run_sync_git(clone, {"show", spec}).value_or("?");
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  return out;
}

std::map<std::string, std::string> folder_files(const fs::path &folder) {
  std::map<std::string, std::string> out;
  for (const auto &entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      out[entry.path().lexically_relative(folder).generic_string()] =
          git::trim_git_text(support::read_text_file(entry.path()));
  return out;
}

// Files changed by another program, or by this one without a word to the sync: each push
// carries all of it, however the files' times read, the settings branch pushed in between or
// not. The second push of each pair finds the clone as the first left it and checks nothing out.
TEST_F(SyncPush, EachPushCarriesWhatChangedInTheProfileWhoeverChangedIt) {
  const fs::path ws = dir_.path() / "a" / "profile" / "workspaces" / "work--w1";
  const fs::path entry = ws / "history" / "h--1.json";
  // The same length and time, as another program may leave it.
  auto rewrite = [](const fs::path &file, const std::string &text) {
    const auto time = fs::last_write_time(file);
    support::write_text_file(file, text);
    fs::last_write_time(file, time);
  };
  struct Case {
    const char *name;
    std::function<void()> change;
    bool settings;
  } cases[] = {
      {"an entry rewritten at its length and time", [&] { rewrite(entry, "A\n"); }, false},
      {"a list added in a new folder",
       [&] { write_file(ws / "favorites" / "f--1.yml", "id: f\n"); }, false},
      {"an entry replaced through a rename",
       [&] {
         write_file(ws / "history" / "h--1.json.new", "B\n");
         fs::rename(ws / "history" / "h--1.json.new", entry);
       },
       true},
      {"an entry rewritten again", [&] { rewrite(entry, "C\n"); }, true},
      {"a folder renamed", [&] { fs::rename(ws / "favorites", ws / "starred"); }, false},
      {"the profile folder replaced by an edited copy",
       [&] {
         const fs::path profile = dir_.path() / "a" / "profile";
         fs::copy(profile, dir_.path() / "a" / "copy", fs::copy_options::recursive);
         write_file(dir_.path() / "a" / "copy" / "workspaces" / "work--w1" / "history" /
                        "h--1.json",
                    "D\n");
         fs::rename(profile, dir_.path() / "a" / "old");
         fs::rename(dir_.path() / "a" / "copy", profile);
       },
       false},
      {"an entry of the new folder rewritten", [&] { rewrite(entry, "E\n"); }, false},
      {"an entry removed", [&] { fs::remove(entry); }, false},
  };
  ASSERT_TRUE(push("a", false));
  const auto a = SyncPaths::of(dir_.path() / "a");
  const SyncScope scope = remote_.scope;
  int n = 0;
  bool settings_last = false;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    GitTrace trace;
    auto pushed = push("a", c.settings);
    ASSERT_TRUE(pushed) << pushed.error();
    if (!c.settings && !settings_last) {
      EXPECT_EQ(trace.runs("checkout"), 0);
    }
    settings_last = c.settings;
    const fs::path fresh = dir_.path() / ("fresh-" + std::to_string(n++));
    ASSERT_TRUE(export_sync_tree(a.profile, fresh, scope, "work--w1", nullptr));
    EXPECT_EQ(branch_files(a.clone, "w1"), folder_files(fresh));
  }
}

// A push the remote turns down (a hook here, a network down elsewhere) leaves nothing that
// the next push would take for sent: the edit goes with the first push the remote takes.
TEST_F(SyncPush, AnEditAFailedPushDidNotCarryGoesWithTheNext) {
  ASSERT_TRUE(push("a", false));
  const fs::path refuse = dir_.path() / "refuse";
  const fs::path hook = peer_->bare() / "hooks" / "pre-receive";
  write_file(hook, "#!/bin/sh\ntest ! -e '" + refuse.string() + "'\n");
  fs::permissions(hook, fs::perms::owner_all, fs::perm_options::add);
  const fs::path entry =
      dir_.path() / "a" / "profile" / "workspaces" / "work--w1" / "history" / "h--1.json";
  const auto a = SyncPaths::of(dir_.path() / "a");
  for (const char *text : {"edited", "edited again"}) {
    SCOPED_TRACE(text);
    write_file(refuse, "");
    write_file(entry, std::string(text) + "\n");
    EXPECT_FALSE(push("a", false));
    EXPECT_FALSE(push("a", false));
    fs::remove(refuse);
    EXPECT_EQ(push("a", false).value(), "Pushed w1");
    EXPECT_EQ(run_sync_git(a.clone, {"show", "origin/w1:history/h--1.json"}).value(), text);
  }
}

// Another machine's push pulled in between two of this one's: each push after it goes on top
// of it and carries the profile as it is.
TEST_F(SyncPush, APushAfterAPullCarriesTheProfileAsItIs) {
  ASSERT_TRUE(push("a", false));
  const auto a = SyncPaths::of(dir_.path() / "a"), b = SyncPaths::of(dir_.path() / "b");
  ASSERT_FALSE(push("b", false));
  record_sync_base(b.bases, peer_->url(), "w1",
                   run_sync_git(b.clone, {"rev-parse", "origin/w1"}).value(), {});
  write_file(dir_.path() / "b" / "profile" / "workspaces" / "work--w1" / "history" / "h--2.json",
             "from b\n");
  ASSERT_EQ(push("b", false).value(), "Pushed w1");
  // The pull: the branch checked out at B's push, its files merged into A's profile.
  ASSERT_TRUE(run_sync_git(a.clone, {"fetch", "origin"}));
  ASSERT_TRUE(checkout_sync_branch(a.clone, "w1"));
  record_sync_base(a.bases, peer_->url(), "w1",
                   run_sync_git(a.clone, {"rev-parse", "HEAD"}).value(), {});
  const fs::path history = dir_.path() / "a" / "profile" / "workspaces" / "work--w1" / "history";
  write_file(history / "h--2.json", "from b\n");
  write_file(history / "h--1.json", "merged\n");
  for (const char *edit : {"", "edited after\n"}) {
    SCOPED_TRACE(edit);
    if (*edit)
      write_file(history / "h--2.json", edit);
    ASSERT_EQ(push("a", false).value(), "Pushed w1");
    const fs::path fresh = dir_.path() / (std::string("fresh") + (*edit ? "-2" : "-1"));
    ASSERT_TRUE(export_sync_tree(a.profile, fresh, remote_.scope, "work--w1", nullptr));
    EXPECT_EQ(branch_files(a.clone, "w1"), folder_files(fresh));
  }
}

// A push that goes without a fetch first, the clone as its last push left it, while another
// machine moved the branch since: the refused branch, or one with nothing to commit (nothing
// pushed, nothing to refuse), is fetched and goes again, so the workspace asks for a pull and
// the settings go on top of the other machine's.
TEST_F(SyncPush, APushWithoutAFetchFindsTheBranchAnotherMachineMoved) {
  const auto a = SyncPaths::of(dir_.path() / "a"), b = SyncPaths::of(dir_.path() / "b");
  for (const char *name : {"a", "b"})
    write_file(dir_.path() / name / "profile" / "workspaces" / "work--w2" / "workspace.json",
               "{}\n");
  const PushItem settings{"settings", std::nullopt};
  struct Case {
    const char *name;
    PushItem item;
    fs::path file;
    // A's edit before its second push; none: A pushes with nothing changed.
    const char *edit;
    std::expected<std::string, Error> result;
    const char *on_remote;
  } cases[] = {
      // Each workspace row on a branch of its own: A's refused push leaves w1 to be pulled.
      {"the workspace",
       {"w1", "work--w1"},
       fs::path("workspaces") / "work--w1" / "history" / "h--1.json",
       "a2",
       std::unexpected(std::string(unpulled_changes_message)),
       "b"},
      {"the workspace unedited",
       {"w2", "work--w2"},
       fs::path("workspaces") / "work--w2" / "history" / "h--1.json",
       nullptr,
       std::unexpected(std::string(unpulled_changes_message)),
       "b"},
      {"the settings unedited", settings, "settings.json", nullptr, "Pushed settings",
       "{\"machine\": \"a\"}"},
      {"the settings", settings, "settings.json", "a2", "Pushed settings", "a2"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const PushItem workspace = c.item.workspace_folder ? c.item : PushItem{"w1", "work--w1"};
    ASSERT_TRUE(push_sync_items(remote_, nullptr, a, {c.item}));
    // B's clone made: its push is refused until it has A's as its base.
    (void)push_sync_items(remote_, nullptr, b, {workspace});
    record_sync_base(b.bases, peer_->url(), workspace.branch,
                     run_sync_git(b.clone, {"rev-parse", "origin/" + workspace.branch}).value(),
                     {});
    write_file(dir_.path() / "b" / "profile" / c.file, "b\n");
    ASSERT_EQ(push_sync_items(remote_, nullptr, b, {c.item}).value(), "Pushed " + c.item.branch);
    if (c.edit)
      write_file(dir_.path() / "a" / "profile" / c.file, std::string(c.edit) + "\n");
    GitTrace trace;
    EXPECT_EQ(push_sync_items(remote_, nullptr, a, {c.item}), c.result);
    EXPECT_EQ(trace.runs("fetch"), 1);
    ASSERT_TRUE(run_sync_git(b.clone, {"fetch", "origin"}));
    const std::string spec =
        fmt::format("origin/{}:{}", c.item.branch,
                    c.item.workspace_folder ? "history/h--1.json" : "settings.json");
    EXPECT_EQ(run_sync_git(b.clone, {"show", spec}).value(), c.on_remote);
  }
}

// The environment files of a branch on the shared repository.
std::vector<std::string> environment_files(const fs::path &bare, const std::string &branch) {
  std::vector<std::string> out;
  const std::string names =
      run_sync_git(bare, {"ls-tree", "-r", "--name-only", branch}).value_or("");
  std::string_view rest = names;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    const std::string name(rest.substr(0, end));
    if (name.starts_with("environments/") || name == "globals.yml" || name == "encryption.json" ||
        name.find("/environments/") != std::string::npos)
      out.push_back(name);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  return out;
}

// Sealed environments stay on the branch through every push that does not seal them, but the
// first one after their syncing was turned off on the machine pushing.
TEST_F(SyncPush, TurningEnvironmentsOffHereRemovesThemWithTheNextPushOnly) {
  for (const char *name : {"a", "b"}) {
    const fs::path root = dir_.path() / name;
    const fs::path ws = root / "profile" / "workspaces" / "work--w1";
    write_file(ws / "collections" / "api--c1" / "opencollection.yml", "name: api\n");
    write_file(ws / "collections" / "api--c1" / "environments" / "dev--e2.yml", "name: dev\n");
    write_file(ws / "environments" / "local--e1.yml",
               "name: local\nextensions:\n  selvor:\n    id: e1\n");
    write_file(ws / "globals.yml", "variables: {}\n");
    write_file(root / "local" / "secrets" / "environments.json",
               R"({"values": {"environment/e1.token": "SAMPLE-SECRET"}})");
  }
  const std::vector<std::string> sealed{"collections/api--c1/environments/dev--e2.yml",
                                        "encryption.json", "environments/local--e1.yml",
                                        "environments/secrets.json", "globals.yml"};
  const StoredEnvKey key{new_key_file(std::string(32, 'k'), "pw").value(), std::string(32, 'k')};
  struct Step {
    const char *name;
    const char *machine;
    bool seals;
    bool turned_off;
    bool sealed_after;
  } steps[] = {
      {"A seals them", "a", true, false, true},
      {"B never sealed them", "b", false, false, true},
      {"A turned their syncing off", "a", false, true, false},
      {"B seals them again", "b", true, false, true},
      {"A pushes after the push that removed them", "a", false, false, true},
  };
  for (const auto &s : steps) {
    SCOPED_TRACE(s.name);
    const auto m = SyncPaths::of(dir_.path() / s.machine);
    // The pull a sync makes first: the other machine's push becomes the base.
    ASSERT_TRUE(ensure_sync_clone(m.clone, peer_->url()));
    ASSERT_TRUE(run_sync_git(m.clone, {"fetch", "origin"}));
    if (remote_branch_exists(m.clone, "w1"))
      record_sync_base(m.bases, peer_->url(), "w1",
                       run_sync_git(m.clone, {"rev-parse", "origin/w1"}).value(), {});
    if (s.turned_off) {
      ASSERT_TRUE(set_env_removal(m.env_removals, peer_->url(), "w1", true));
    }
    SyncRemote remote = remote_;
    remote.scope.environments = s.seals;
    auto pushed = push_sync_items(remote, s.seals ? &key : nullptr, m, {{"w1", "work--w1"}});
    ASSERT_TRUE(pushed) << pushed.error();
    EXPECT_EQ(environment_files(peer_->bare(), "w1"),
              s.sealed_after ? sealed : std::vector<std::string>{});
    EXPECT_FALSE(env_removal_pending(m.env_removals, peer_->url(), "w1"));
  }
}

} // namespace
} // namespace selvor::sync
