#include "domain/documents/profile.h"
#include "domain/sync/env_file.h"
#include "domain/sync/sync_export.h"
#include "domain/sync/sync_git.h"

#include "support/git_peers.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>

namespace selvor {
namespace {

namespace fs = std::filesystem;
using support::read_text_file;

void write_text_file(const fs::path &path, const std::string &text) {
  fs::create_directories(path.parent_path());
  support::write_text_file(path, text);
}

const std::string staging = "name: Staging\nextensions:\n  selvor:\n    id: env1\n";

// A data root with one saved workspace holding every kind of synced data.
class SyncExport : public ::testing::Test {
protected:
  void SetUp() override {
    peer_ = support::GitDaemonPeer::start();
    root_ = dir_.path() / "data";
    const fs::path ws = profile() / "workspaces" / "work--w1";
    write_text_file(profile() / "selvor.json", "{}\n");
    write_text_file(profile() / "settings.json", "{\"theme\": \"dark\"}\n");
    write_text_file(ws / "workspace.json", "{\"id\": \"w1\"}\n");
    write_text_file(ws / "collections" / "api--c1" / "opencollection.yml", "name: api\n");
    write_text_file(ws / "collections" / "api--c1" / "get-user--a1.yml", "name: get user\n");
    write_text_file(ws / "collections" / "api--c1" / "environments" / "dev--e2.yml", "name: dev\n");
    write_text_file(ws / "environments" / "staging--e1.yml", staging);
    write_text_file(ws / "globals.yml", "variables: {}\n");
    write_text_file(ws / "history" / "h--1.json", "{}\n");
    write_text_file(ws / "favorites" / "f--1.yml", "id: f\n");
    write_text_file(
        root_ / "local" / "secrets" / "environments.json",
        R"({"values": {"environment/env1.token": "SAMPLE-SECRET", "environment/env9.x": "no"}})");

    clone_ = sync::sync_clone_dir(root_);
    ASSERT_TRUE(sync::ensure_sync_clone(clone_, peer_->url()));
    ASSERT_TRUE(sync::checkout_sync_branch(clone_, "w1"));
    key_a_ = {new_key_file(std::string(32, 'a'), "pw").value(), std::string(32, 'a')};
  }

  fs::path profile() const { return root_ / "profile"; }

  std::expected<CommitOutcome, Error> commit(const SyncScope &scope, const StoredEnvKey *key) {
    return commit_sync_tree(clone_, profile(), scope, "work--w1", key);
  }

  std::string head_file(const std::string &path) {
    return sync::run_sync_git(clone_, {"show", "HEAD:" + path}).value_or("<missing>");
  }

  std::unique_ptr<support::GitDaemonPeer> peer_;
  support::TempDir dir_;
  fs::path root_, clone_;
  StoredEnvKey key_a_;
};

SyncScope everything() {
  SyncScope s;
  s.environments = true;
  return s;
}

TEST_F(SyncExport, ABranchHoldsTheWorkspaceWithEnvironmentsSealed) {
  auto done = commit(everything(), &key_a_);
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(*done, CommitOutcome::committed);
  const auto listed = sync::run_sync_git(clone_, {"ls-tree", "-r", "--name-only", "HEAD"});
  EXPECT_EQ(*listed, "collections/api--c1/environments/dev--e2.yml\n"
                     "collections/api--c1/get-user--a1.yml\n"
                     "collections/api--c1/opencollection.yml\n"
                     "encryption.json\n"
                     "environments/secrets.json\n"
                     "environments/staging--e1.yml\n"
                     "favorites/f--1.yml\n"
                     "globals.yml\n"
                     "history/h--1.json\n"
                     "selvor.json\n"
                     "workspace.json");
  EXPECT_EQ(open_env_file(key_a_.key, "environments/staging--e1.yml",
                          head_file("environments/staging--e1.yml")),
            staging);
  auto secrets = open_env_file(key_a_.key, "environments/secrets.json",
                               head_file("environments/secrets.json"));
  ASSERT_TRUE(secrets);
  EXPECT_EQ(*secrets,
            "{\n  \"values\": {\n    \"environment/env1.token\": \"SAMPLE-SECRET\"\n  }\n}");
  const auto all = sync::run_sync_git(clone_, {"grep", "-I", "-c", "SAMPLE-SECRET", "HEAD"});
  EXPECT_FALSE(all) << *all;
  EXPECT_EQ(head_file("encryption.json"), serialize_key_file(key_a_.keyfile));
  auto subject = sync::run_sync_git(clone_, {"log", "-1", "--format=%s"});
  EXPECT_EQ(*subject, "Added 1 request, 1 collection, 5 environments, 1 favorite, 1 history "
                      "entry, 2 settings");

  // Sealing is deterministic: nothing changed, nothing committed.
  EXPECT_EQ(commit(everything(), &key_a_).value(), CommitOutcome::nothing_to_commit);
}

// The global tier's secrets are kept per workspace on this machine; a branch carries one
// workspace, so it holds that workspace's values under the one key every peer reads.
TEST_F(SyncExport, ABranchHoldsItsOwnWorkspacesGlobalSecrets) {
  write_text_file(profile() / "workspaces" / "work--w1" / "globals.yml",
                  "name: Globals\nextensions:\n  selvor:\n    id: __globals__\n");
  write_text_file(root_ / "local" / "secrets" / "environments.json",
                  R"({"values": {"environment/__globals__/w1.variables[0].value": "MINE",)"
                  R"( "environment/__globals__/w2.variables[0].value": "THEIRS"}})");
  auto done = commit(everything(), &key_a_);
  ASSERT_TRUE(done) << done.error();
  auto secrets = open_env_file(key_a_.key, "environments/secrets.json",
                               head_file("environments/secrets.json"));
  ASSERT_TRUE(secrets);
  EXPECT_EQ(*secrets, "{\n  \"values\": {\n    \"environment/__globals__.variables[0].value\": "
                      "\"MINE\"\n  }\n}");
}

TEST_F(SyncExport, WhatThisMachineDoesNotExportStaysOnTheBranch) {
  ASSERT_TRUE(commit(everything(), &key_a_));
  const fs::path ws = profile() / "workspaces" / "work--w1";
  // Unticked lists and environments without a key are left as the branch has them, even when
  // this machine has other data or none there.
  fs::remove_all(ws / "favorites");
  write_text_file(ws / "collections" / "api--c1" / "get-user--a1.yml", "name: changed\n");
  struct Case {
    std::string name;
    SyncScope scope;
    const StoredEnvKey *key;
  } cases[] = {
      {"environments locked", everything(), nullptr},
      {"nothing but settings", SyncScope{false, false, false, false, true}, &key_a_},
  };
  for (const auto &c : cases) {
    SyncScope scope = c.scope;
    if (c.name == "environments locked")
      scope.favorites = false, scope.collections = false;
    auto done = commit(scope, c.key);
    ASSERT_TRUE(done) << c.name << ": " << done.error();
    EXPECT_EQ(*done, CommitOutcome::nothing_to_commit) << c.name;
    EXPECT_TRUE(fs::exists(clone_ / "encryption.json")) << c.name;
  }
  // With collections ticked but environments locked, the edited request goes and the sealed
  // environment files stay.
  SyncScope scope = everything();
  scope.favorites = false;
  ASSERT_EQ(commit(scope, nullptr).value(), CommitOutcome::committed);
  EXPECT_EQ(head_file("collections/api--c1/get-user--a1.yml"), "name: changed");
  EXPECT_NE(head_file("collections/api--c1/environments/dev--e2.yml"), "<missing>");
  EXPECT_NE(head_file("environments/staging--e1.yml"), "<missing>");
  EXPECT_NE(head_file("favorites/f--1.yml"), "<missing>");
  std::vector<std::string> beside;
  for (const auto &entry : fs::directory_iterator(root_))
    beside.push_back(entry.path().filename().string());
  std::sort(beside.begin(), beside.end());
  EXPECT_EQ(beside, (std::vector<std::string>{"git-sync", "local", "profile"}));
}

TEST_F(SyncExport, AnotherKeysBranchOrAnUnsavedProfileIsRefused) {
  ASSERT_TRUE(commit(everything(), &key_a_));
  StoredEnvKey key_b{new_key_file(std::string(32, 'b'), "pw").value(), std::string(32, 'b')};
  EXPECT_EQ(commit(everything(), &key_b).error(), different_key_message);
  // A reset of that key may replace it.
  key_b.keyfile.replaces = key_a_.keyfile.challenge;
  EXPECT_EQ(commit(everything(), &key_b).value(), CommitOutcome::committed);

  fs::remove(profile() / "selvor.json");
  EXPECT_EQ(commit(everything(), &key_a_).error(), profile_not_saved_message);
}

// A workspace folder or an environment file that is there but cannot be read fails the
// commit: taken for a missing one, its data would leave the branch, and so every other machine,
// with one push.
TEST_F(SyncExport, WhatCannotBeReadFailsTheCommit) {
  ASSERT_TRUE(commit(everything(), &key_a_));
  const fs::path ws = profile() / "workspaces" / "work--w1";
  struct Case {
    fs::path path;
    std::string kept; // a file of the branch that must stay
  } cases[] = {
      {ws, "history/h--1.json"},
      {ws / "environments" / "staging--e1.yml", "environments/staging--e1.yml"},
      {ws / "globals.yml", "globals.yml"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path.filename().string());
    const std::string before = head_file(c.kept);
    ASSERT_NE(before, "<missing>");
    const fs::path aside = dir_.path() / "aside";
    fs::rename(c.path, aside);
    // A link to itself: looking at it fails with "too many levels of symbolic links".
    fs::create_symlink(c.path.filename(), c.path);
    EXPECT_FALSE(commit(everything(), &key_a_));
    EXPECT_FALSE(
        export_sync_tree(profile(), dir_.path() / "snapshot", everything(), "work--w1", &key_a_));
    EXPECT_EQ(head_file(c.kept), before);
    fs::remove(c.path);
    fs::rename(aside, c.path);
  }
  // A workspace this profile does not have is no failure: nothing of it is written.
  fs::rename(ws, dir_.path() / "aside");
  EXPECT_TRUE(export_sync_tree(profile(), dir_.path() / "none", everything(), "work--w1", nullptr));
  EXPECT_FALSE(fs::exists(dir_.path() / "none" / "workspace.json"));
}

// Two machines list their own folders for one workspace: the branch gets neither, so that
// neither undoes the other's at each sync.
TEST_F(SyncExport, TheWorkspacesLinksStayOnThisMachine) {
  const fs::path ws = profile() / "workspaces" / "work--w1";
  auto document = [](const std::string &folder) {
    return R"({"kind":"selvor-workspace","schema_version":1,"id":"w1","name":"Work",)"
           R"("order":1000,"linked_collections":[{"id":"c9","path":")" +
           folder + R"("}]})";
  };
  write_text_file(ws / "workspace.json", document("/home/a/data/linked-collections/Orders"));
  ASSERT_TRUE(commit(everything(), &key_a_));
  const std::string pushed = head_file("workspace.json");
  EXPECT_EQ(pushed.find("/home/"), std::string::npos) << pushed;
  auto read = parse_workspace_document(pushed);
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->linked_collections.empty());
  EXPECT_EQ(read->id, "w1");
  EXPECT_EQ(read->name, "Work");
  EXPECT_EQ(read->order, 1000);
  write_text_file(ws / "workspace.json", document("/home/b/other/linked-collections/New"));
  EXPECT_EQ(commit(everything(), &key_a_).value(), CommitOutcome::nothing_to_commit);
  // One that does not read goes as it is.
  write_text_file(ws / "workspace.json", "{\"id\": \"w1\", garbage");
  ASSERT_TRUE(commit(everything(), &key_a_));
  EXPECT_EQ(head_file("workspace.json"), "{\"id\": \"w1\", garbage");
}

TEST_F(SyncExport, WithoutAWorkspaceTheProfileFilesGoAsTheyAre) {
  const fs::path target = dir_.path() / "settings-tree";
  // Members this machine keeps for itself go too: only the synced ones are read back.
  const std::string settings = "{\"theme\": \"dark\", \"onboarding_done\": true, "
                               "\"git_sync_interval_minutes\": 5}\n";
  write_text_file(profile() / "settings.json", settings);
  ASSERT_TRUE(export_sync_tree(profile(), target, everything(), std::nullopt, &key_a_));
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(target))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"selvor.json", "settings.json"}));
  EXPECT_EQ(support::read_text_file(target / "settings.json"), settings);
}

// Every file of a folder but git's, by its path in it, with its bytes.
std::map<std::string, std::string> files_of(const fs::path &folder) {
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    if (it->path().filename() == ".git") {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_directory())
      out.emplace(it->path().lexically_relative(folder).generic_string(),
                  read_text_file(it->path()));
  }
  return out;
}

TEST_F(SyncExport, AnExportKeptInPlaceEndsAsAFreshOneWhateverChanged) {
  const fs::path ws = profile() / "workspaces" / "work--w1";
  const fs::path request = ws / "collections" / "api--c1" / "get-user--a1.yml";
  const fs::path target = dir_.path() / "kept";
  const fs::path copy = target / "collections" / "api--c1" / "get-user--a1.yml";
  // The same length, and a time of its own, as another program may leave it.
  auto rewrite = [](const fs::path &file, const std::string &text) {
    const auto time = fs::last_write_time(file);
    support::write_text_file(file, text);
    fs::last_write_time(file, time + std::chrono::hours(1));
  };
  struct Case {
    std::string name;
    std::function<void()> change;
  } cases[] = {
      {"a request edited", [&] { rewrite(request, "name: get usex\n"); }},
      {"a request added",
       [&] { write_text_file(ws / "collections" / "api--c1" / "b--b2.yml", "name: b\n"); }},
      {"a request removed", [&] { fs::remove(ws / "collections" / "api--c1" / "b--b2.yml"); }},
      {"a list removed", [&] { fs::remove_all(ws / "favorites"); }},
      {"an environment edited", [&] { rewrite(ws / "globals.yml", "variables: []\n"); }},
      {"the copy changed in the tree", [&] { rewrite(copy, "name: get usez\n"); }},
      {"the copy removed from the tree", [&] { fs::remove(copy); }},
      {"another branch's file in the tree",
       [&] { write_text_file(target / "history" / "other--9.json", "{}\n"); }},
      {"a folder where a file goes",
       [&] {
         fs::remove(copy);
         fs::create_directories(copy / "inner");
       }},
  };
  // Trusted at once: only the stamps tell a changed file from one as it was.
  const InPlaceExport at_once{-std::chrono::hours(1)};
  auto export_in_place = [&](const InPlaceExport &how) {
    return export_sync_tree(profile(), target, everything(), "work--w1", &key_a_, nullptr, how);
  };
  ASSERT_TRUE(export_in_place(at_once));
  int n = 0;
  for (const auto &c : cases) {
    c.change();
    auto done = export_in_place(at_once);
    ASSERT_TRUE(done) << c.name << ": " << done.error();
    const fs::path fresh = dir_.path() / ("fresh-" + std::to_string(n++));
    ASSERT_TRUE(export_sync_tree(profile(), fresh, everything(), "work--w1", &key_a_));
    EXPECT_EQ(files_of(target), files_of(fresh)) << c.name;
  }

  // Written again in the tick of the last export, with its length and time as they were: the
  // stamps may then be the same, and the file is read all the same.
  ASSERT_TRUE(export_in_place({}));
  const auto time = fs::last_write_time(request);
  support::write_text_file(request, "name: get usey\n");
  fs::last_write_time(request, time);
  ASSERT_TRUE(export_in_place({}));
  EXPECT_EQ(read_text_file(copy), "name: get usey\n");
}

} // namespace
} // namespace selvor
