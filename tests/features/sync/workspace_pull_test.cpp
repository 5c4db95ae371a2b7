/*
 * Checks a workspace pull stage by stage, from git fetch to merged app state. The first tests
 * write data folders for machines a and b, push from a through a local git daemon and inspect the
 * outcome that run_workspace_pull hands back. Later ones build such an outcome by hand and give it
 * to apply_workspace_pull, which changes the app and the stored keys, or call the merge, tree
 * reading and reconcile steps directly on small values. In the daemon tests a folder has to be
 * saved before it is pushed, and the push has to come before a pull can find the branch.
 */
#include "app/selvor_app.h"
#include "core/storage/storage_writer.h"
#include "domain/sync/env_file.h"
#include "domain/sync/sync_files.h"
#include "domain/sync/sync_git.h"
#include "domain/sync/sync_push.h"
#include "domain/sync/synced_profile.h"
#include "features/sync/pull_apply.h"
#include "features/sync/synced_tree.h"
#include "features/sync/workspace_pull.h"

#include "support/git_peers.h"
#include "support/process.h"

#include <gtest/gtest.h>

namespace selvor::sync {
namespace {

namespace fs = std::filesystem;

// The name is built from item.id because id has already been moved from by then; "a" gives "Get
// a".
RequestItem request(std::string id, std::string url, std::uint64_t at) {
  RequestItem item;
  item.id = std::move(id);
  item.name = "Get " + item.id;
  item.request.url = std::move(url);
  item.saved_at_ms = at;
  return item;
}

EnvVar row(std::string key, std::string value, bool secret = false) {
  EnvVar v;
  v.key = std::move(key);
  v.value = std::move(value);
  v.secret = secret;
  return v;
}

// One machine's data folder, written by the real storage writer.
void save_profile(const fs::path &root, const std::vector<RequestItem> &history,
                  std::string collection_name) {
  // The workspace, collection, request and environment ids are the same for each root, so folders
  // a and b stand for two machines holding the same things. Only the history and the collection's
  // name vary, which lets a test tell whose data it got.
  persistence::ProfileTreeSnapshot s;
  s.active_workspace_id = "w1";
  LibraryCollection c;
  c.id = "0190a000-0000-7000-8000-0000000000c1";
  c.name = std::move(collection_name);
  c.items.push_back(request("0190a000-0000-7000-8000-0000000000a1", "http://x.test/a", 5));
  s.collections = {c};
  Environment env;
  env.id = "0190a000-0000-7000-8000-0000000000e1";
  env.name = "Dev";
  // One plain row and one secret row, in this order; the pull test reads the secret back by its
  // position, index 1.
  env.variables = {row("base", "http://x.test"), row("token", "SAMPLE-SECRET", true)};
  s.environments = {env};
  s.history = history;
  storage::StorageWriter writer;
  std::optional<std::string> error;
  // The handler writes to a local of this function. That local is declared after the writer and so
  // is destroyed before it, which is why the handler is taken off again once the flush is done.
  writer.set_outcome_handler([&](const storage::StorageOutcome &o) {
    if (o.error)
      error = o.error;
  });
  writer.queue_profile_tree(root, s, {{"w1", "Main"}});
  // The write is only queued above, so the error means something only after the flush.
  writer.flush();
  writer.set_outcome_handler(nullptr);
  // A failed ASSERT returns from this helper alone; the calling test goes on after it.
  ASSERT_FALSE(error) << *error;
}

// One daemon plays the shared remote, and each machine is a folder of the same temporary
// directory, picked by name. Both machines use the same key, so what a seals b can open when a job
// is given that key.
class WorkspacePull : public ::testing::Test {
protected:
  void SetUp() override {
    peer_ = support::GitDaemonPeer::start();
    // Assigning the whole remote resets its scope to the defaults, so environments are switched on
    // after it and not before.
    remote_ = {peer_->url(), {}};
    remote_.scope.environments = true;
    // The key file and the raw key beside it are made from the same 32 bytes; "pw" is the password
    // the key file is made with.
    key_ = {new_key_file(std::string(32, 'k'), "pw").value(), std::string(32, 'k')};
  }
  fs::path root(const char *name) const { return dir_.path() / name; }
  // The remote is copied in when the job is made, so a scope changed in the middle of a test
  // applies to the jobs made after it. Passing no key is how a test plays a machine that cannot
  // open the environments.
  PullJob job(const char *machine, std::optional<StoredEnvKey> key) const {
    return {remote_, std::move(key), "w1", root(machine), "work--w1", nullptr};
  }
  // Pushes with the key whatever the test, from the same "work--w1" folder name that
  // save_profile's workspace and the pull jobs use.
  void push(const char *machine) {
    auto pushed = push_sync_items(remote_, &key_, SyncPaths::of(root(machine)),
                                  {{"w1", std::string("work--w1")}});
    ASSERT_TRUE(pushed) << pushed.error();
  }
  // Counts at any depth below local/tmp. The error_code overloads keep a missing folder from
  // throwing: the iterator then equals end and the count is 0.
  static std::size_t scratch_entries(const fs::path &data) {
    std::size_t n = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(data / "local" / "tmp", ec), end; !ec && it != end;
         it.increment(ec))
      n += it->path().filename().string().starts_with("selvor-sync-");
    return n;
  }

  std::unique_ptr<support::GitDaemonPeer> peer_;
  support::TempDir dir_;
  SyncRemote remote_;
  StoredEnvKey key_;
};

// Machine b has data of its own, but nothing was pushed to the daemon. That has its own outcome
// kind, apart from failed, and brings no key file.
TEST_F(WorkspacePull, ABranchNotPushedYetIsNoBranch) {
  save_profile(root("b"), {}, "API");
  auto out = run_workspace_pull(job("b", std::nullopt));
  EXPECT_EQ(out.kind, PullOutcome::Kind::no_branch) << out.message;
  EXPECT_FALSE(out.remote_key_file);
}

TEST_F(WorkspacePull, TheOtherMachinesDataAndEnvironmentsArrive) {
  save_profile(root("a"), {request("0190a000-0000-7000-8000-0000000000h1", "http://x.test/h", 9)},
               "Shared API");
  // The collection has the same id as on a but another name, so finding "Shared API" below proves
  // that the data came from the branch and not from b's folder.
  save_profile(root("b"), {}, "API");
  push("a");

  auto out = run_workspace_pull(job("b", key_));
  ASSERT_EQ(out.kind, PullOutcome::Kind::pulled) << out.message;
  ASSERT_EQ(out.pulled_profile.history.size(), 1u);
  EXPECT_EQ(out.pulled_profile.history[0].request.url, "http://x.test/h");
  ASSERT_EQ(out.pulled_profile.collections.size(), 1u);
  EXPECT_EQ(out.pulled_profile.collections[0].name, "Shared API");
  // The pushed requests were saved at 5 (in the collection) and 9 (in the history); the profile
  // carries the later time.
  EXPECT_EQ(out.pulled_profile.updated_at, 9u);
  EXPECT_FALSE(out.base_profile); // B never synced: no base, no snapshot
  EXPECT_FALSE(out.local_snapshot);
  ASSERT_EQ(out.environments.kind, PulledEnvironments::Kind::decrypted);
  ASSERT_EQ(out.environments.opened.environments.size(), 1u);
  const auto &vars = out.environments.opened.environments[0].variables;
  ASSERT_EQ(vars.size(), 2u);
  EXPECT_EQ(vars[1].value, "SAMPLE-SECRET"); // from the sealed secrets file
  EXPECT_EQ(out.remote_key_file, key_.keyfile);
  // The reported head is compared with the remote-tracking branch in b's own clone, which is the
  // commit the pull fetched.
  EXPECT_EQ(out.head_commit, run_sync_git(sync_clone_dir(root("b")), {"rev-parse", "origin/w1"}));

  // Without the key the environments stay locked, ticked or not.
  EXPECT_EQ(run_workspace_pull(job("b", std::nullopt)).environments.kind,
            PulledEnvironments::Kind::locked_in_scope);
  // Still without a key, but now with environments unticked: the outcome stays locked and the kind
  // tells the two situations apart.
  remote_.scope.environments = false;
  EXPECT_EQ(run_workspace_pull(job("b", std::nullopt)).environments.kind,
            PulledEnvironments::Kind::locked_out_of_scope);
}

TEST_F(WorkspacePull, ARecordedBaseBringsTheBaseAndASnapshotAndLeavesNoScratch) {
  save_profile(root("a"), {request("0190a000-0000-7000-8000-0000000000h1", "http://x.test/h", 9)},
               "API");
  // This push is also what records a's base; nothing else does before the first pull, and a
  // machine that has not synced gets no base, as the test above shows for b.
  push("a");
  // A pulls its own push back: the base is the head, the snapshot its own data.
  auto out = run_workspace_pull(job("a", key_));
  ASSERT_EQ(out.kind, PullOutcome::Kind::pulled) << out.message;
  ASSERT_TRUE(out.base_profile);
  ASSERT_TRUE(out.local_snapshot);
  // The history has one entry here, so the empty base history further down comes from the recorded
  // scope and not from the data.
  EXPECT_EQ(out.base_profile->history, out.pulled_profile.history);
  EXPECT_EQ(out.local_snapshot->collections, out.pulled_profile.collections);
  EXPECT_EQ(scratch_entries(root("a")), 0u);
  // git worktree list prints one line for each worktree, so a result without a line break means
  // that only the clone itself is left.
  EXPECT_FALSE(run_sync_git(sync_clone_dir(root("a")), {"worktree", "list"})->contains('\n'));

  // A base recorded with history unticked counts as having no history.
  SyncScope no_history;
  no_history.history = false;
  // The same commit is recorded again with another scope. The commit does hold the history entry;
  // the scope alone makes the base count as having none, so a merge does not take the entry for
  // one deleted since.
  record_sync_base(sync_bases_path(root("a")), remote_.url, "w1", out.head_commit, no_history);
  auto again = run_workspace_pull(job("a", key_));
  ASSERT_TRUE(again.base_profile);
  EXPECT_TRUE(again.base_profile->history.empty());
  // A base the branch no longer has gives neither base nor snapshot.
  record_sync_base(sync_bases_path(root("a")), remote_.url, "w1", std::string(40, '1'), {});
  auto gone = run_workspace_pull(job("a", key_));
  EXPECT_FALSE(gone.base_profile);
  EXPECT_FALSE(gone.local_snapshot);
}

TEST_F(WorkspacePull, AFlippedByteOfASealedFileFailsThePull) {
  save_profile(root("a"), {}, "API");
  push("a");
  const fs::path clone = sync_clone_dir(root("a"));
  // Gives the first file with that ending, or an empty path if there is none. save_profile writes
  // a single environment, so the match is not ambiguous.
  auto tree_file = [&](std::string_view name) {
    for (const auto &e : fs::directory_iterator(clone / "environments"))
      if (e.path().filename().string().ends_with(name))
        return e.path();
    return fs::path();
  };
  const fs::path env = tree_file(".yml");
  ASSERT_FALSE(env.empty());
  std::string text = support::read_text_file(env);
  // The search starts before the file's last character, so a closing line break is skipped and the
  // one in front of the last line is found. If that is at position 300, the cut is 320, the
  // twentieth character of the last line.
  const auto cut = text.rfind('\n', text.size() - 2) + 20;
  // Writes B over an A and A over anything else, so the byte differs from what was there in either
  // case and the length stays the same.
  text[cut] = text[cut] == 'A' ? 'B' : 'A';
  support::write_text_file(env, text);
  const std::string rel = "environments/" + env.filename().string();
  // The clone is read directly, without another pull, which would bring the pushed files back into
  // play.
  auto opened = read_pulled_environments(clone, remote_.scope, key_);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), rel + ": Wrong key, or the file was changed");
  // An environment file in the clear on an encrypted branch is refused too.
  support::write_text_file(env, "name: Dev\n");
  EXPECT_EQ(read_pulled_environments(clone, remote_.scope, key_).error(),
            rel + " is not encrypted");
}

TEST(PullApply, ANewerKeyFileTheKeyOpensIsAdoptedWhateverTheOutcome) {
  const std::string key(32, 'k');
  // Three key files are compared: the stored one from 100, a newer one from 200 made from the same
  // key under another password, and one from 300 made from a different key.
  StoredEnvKey stored{new_key_file(key, "pw").value(), key};
  stored.keyfile.updated_at = 100;
  KeyFile newer = new_key_file(key, "new password").value();
  newer.updated_at = 200;
  KeyFile foreign = new_key_file(std::string(32, 'x'), "pw").value();
  foreign.updated_at = 300;
  struct Case {
    PullOutcome::Kind kind;
    KeyFile remote;
    bool adopted;
    const char *status;
  };
  // A failed pull or a missing branch still hands over the newer file, 200 against 100. The stored
  // file itself is no change, and the foreign one is refused although 300 is the latest time,
  // since the stored key does not open it.
  const Case cases[] = {{PullOutcome::Kind::failed, newer, true, "Sync pull failed"},
                        {PullOutcome::Kind::no_branch, newer, true, "Nothing to pull"},
                        {PullOutcome::Kind::failed, stored.keyfile, false, "Sync pull failed"},
                        {PullOutcome::Kind::failed, foreign, false, "Sync pull failed"}};
  for (const auto &c : cases) {
    SelvorApp app;
    app.active_workspace_id = "w1";
    // The map is built anew for each case because applying the outcome updates it in place.
    std::map<std::string, StoredEnvKey> keys{{"w1", stored}};
    PullOutcome outcome;
    outcome.kind = c.kind;
    outcome.message = "git fetch failed";
    outcome.remote_key_file = c.remote;
    auto applied = apply_workspace_pull(app, outcome, {"w1", "w1", "git://x/y.git", {}}, keys);
    EXPECT_EQ(applied.key_file_adopted, c.adopted) << c.status;
    EXPECT_EQ(keys.at("w1").keyfile, c.adopted ? newer : stored.keyfile);
    EXPECT_EQ(applied.status, c.status);
    EXPECT_EQ(applied.is_error, c.kind == PullOutcome::Kind::failed);
  }
}

// The workspace at completion is another, or its collections are still being read: nothing
// pulled is merged, no base is recorded (the next pull starts from the old one), no push follows.
TEST(PullApply, AWorkspaceChangedDuringThePullTakesNothing) {
  struct Case {
    const char *name;
    std::string active;
    bool loading;
  };
  for (const Case &c :
       {Case{"switched to another", "w2", false}, Case{"still loading", "w1", true}}) {
    SCOPED_TRACE(c.name);
    support::TempDir dir;
    SelvorApp app;
    app.data_folder = dir.path();
    // "Default" is the name of w1, the workspace that was pulled. The notice has to name it even
    // in the case where w2 is active.
    app.workspaces = {{"w1", "Default"}, {"w2", "Other"}};
    app.active_workspace_id = c.active;
    app.collections_loading = c.loading;
    app.history.push_back(RequestItem{});
    app.history.back().id = "here";
    std::map<std::string, StoredEnvKey> keys;
    PullOutcome outcome;
    outcome.kind = PullOutcome::Kind::pulled;
    // The outcome is a complete success with a head commit, so the refusal can only come from the
    // state of the app, and there is a commit that could have been recorded as base.
    outcome.head_commit = std::string(40, 'a');
    outcome.pulled_profile.history.push_back(RequestItem{});
    outcome.pulled_profile.history.back().id = "there";
    auto applied = apply_workspace_pull(app, outcome, {"w1", "w1", "git://x/y.git", {}}, keys);
    EXPECT_EQ(applied.status, "Sync pull not applied");
    EXPECT_EQ(applied.notice, "The workspace changed while \"Default\" was pulling, so nothing "
                              "was applied; sync again");
    EXPECT_TRUE(applied.is_error);
    EXPECT_FALSE(applied.may_push);
    ASSERT_EQ(app.history.size(), 1u);
    EXPECT_EQ(app.history.front().id, "here");
    EXPECT_FALSE(find_sync_base(sync_bases_path(app.data_folder), "git://x/y.git", "w1"));
  }
}

// The home whose version gives way is told, item by item, what was kept and what replaced.
TEST(PullApply, EachItemThatGaveWayIsNamedWithWhatWasKept) {
  // The id and name stay fixed, so the versions differ only in URL and saved time, and the merge
  // sees them as one request.
  auto item = [](const std::string &url, std::uint64_t at) {
    RequestItem r;
    r.id = "oc-orders.yml";
    r.name = "orders";
    r.request.url = url;
    r.saved_at_ms = at;
    return r;
  };
  // Passing nullopt leaves the collection in place without its request, which against the base
  // reads as a deletion.
  auto in_collection = [](std::optional<RequestItem> r) {
    SyncedProfile p;
    LibraryCollection c;
    c.id = "c-1";
    c.name = "Orders";
    if (r)
      c.items.emplace_back(*r);
    p.collections.push_back(c);
    return p;
  };
  // Saved at 100, before the edits at 200 and 300, so each edited version counts as changed since
  // the base.
  const RequestItem base = item("http://127.0.0.1:9/orders", 100);
  struct Case {
    const char *name;
    std::optional<RequestItem> local, pulled;
    std::vector<std::string> said;
  };
  // With edits on both sides the later time wins: 200 here against 300 there keeps the other
  // machine's. An edit wins over a deletion from either side. An edit made on one side only
  // replaces nothing that was changed, so nothing is said.
  const std::vector<Case> cases{
      {"edited on both, the other later",
       item("http://127.0.0.1:9/here", 200),
       item("http://127.0.0.1:9/there", 300),
       {"\"orders\": the other machine's later edit kept, this machine's edit replaced"}},
      {"edited on both, this one later",
       item("http://127.0.0.1:9/here", 300),
       item("http://127.0.0.1:9/there", 200),
       {"\"orders\": this machine's edit kept, the other machine's older edit replaced"}},
      {"deleted here, edited there",
       std::nullopt,
       item("http://127.0.0.1:9/there", 200),
       {"\"orders\": back again, as the other machine edited it after it was deleted here"}},
      {"edited here, deleted there",
       item("http://127.0.0.1:9/here", 200),
       std::nullopt,
       {"\"orders\": kept, as it was edited here after the other machine deleted it"}},
      {"edited there only", base, item("http://127.0.0.1:9/there", 200), {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const SyncedProfile local = in_collection(c.local), pulled = in_collection(c.pulled),
                        b = in_collection(base);
    // The order is local, pulled, base. Swapping the first two would turn round "this machine" and
    // "the other machine" in the messages.
    const SyncedProfile merged = merge_synced_profiles(local, pulled, b);
    EXPECT_EQ(describe_merge_losses(local, pulled, b, merged), c.said);
  }
  // A favourite made on the other machine with its login in a header: the value stays there.
  SyncedProfile none, pulled;
  // Neither the local profile nor the base has this favourite, so it is new here. Its
  // Authorization row arrives with the key and an empty value, and that is what the message
  // reports.
  RequestItem favorite = item("http://127.0.0.1:9/me", 200);
  favorite.name = "me";
  KeyValue authorization;
  authorization.key = "Authorization";
  favorite.request.headers.push_back(authorization);
  pulled.favorites.push_back(favorite);
  const SyncedProfile merged = merge_synced_profiles(none, pulled, none);
  EXPECT_EQ(describe_merge_losses(none, pulled, none, merged),
            std::vector<std::string>{"\"me\": its Authorization header stays on the machine it "
                                     "was typed on; enter it here"});
}

// No manifest is a valid answer, a success holding nullopt, and a directory that has the
// manifest's name counts the same. A manifest of another kind is an error instead, so a caller can
// tell an empty branch from a wrong one.
TEST(SyncedTree, FoldersWithoutAManifestOrOfAnotherKind) {
  support::TempDir dir;
  EXPECT_EQ(read_synced_tree(dir.path()).value(), std::nullopt);
  fs::create_directories(dir.path() / "selvor.json");
  EXPECT_EQ(read_synced_tree(dir.path()).value(), std::nullopt);
  // The directory has to go first, as a file of the same name cannot be written while it is there.
  fs::remove(dir.path() / "selvor.json");
  support::write_text_file(dir.path() / "selvor.json",
                           R"({"kind": "selvor-settings", "schema_version": 1})");
  auto read = read_synced_tree(dir.path());
  ASSERT_FALSE(read);
  EXPECT_TRUE(read.error().message.starts_with("Corrupt synced profile: ")) << read.error();
}

// Only a real folder holding a collection file is a collection; a blank name reads as
// "Collection"; the collections come back in id order whatever their folder names.
TEST(SyncedTree, CollectionsAreTheFoldersThatHoldACollectionFile) {
  support::TempDir dir;
  support::write_text_file(dir.path() / "selvor.json",
                           R"({"kind": "selvor-profile", "schema_version": 1, "profile_id": "p"})");
  auto collection = [&](const std::string &folder, const std::string &id, const std::string &name) {
    fs::create_directories(dir.path() / "collections" / folder / ".selvor");
    support::write_text_file(dir.path() / "collections" / folder / "opencollection.yml",
                             "opencollection: \"1.0.0\"\ninfo:\n  name: \"" + name +
                                 "\"\nextensions:\n  selvor:\n    id: " + id + "\n    order: 1\n");
  };
  // The folder names sort one way and the ids the other: a-first holds c-2 and b-second holds c-1.
  // Results in folder order would therefore fail the comparison below.
  collection("a-first", "c-2", "   ");
  collection("b-second", "c-1", "Orders");
  // Has the .selvor folder but no opencollection.yml, so it must not show up as a collection.
  fs::create_directories(dir.path() / "collections" / "no-record" / ".selvor");
  fs::create_directories(dir.path() / "elsewhere");
  support::write_text_file(dir.path() / "elsewhere" / "opencollection.yml",
                           "opencollection: \"1.0.0\"\ninfo:\n  name: Linked\nextensions:\n"
                           "  selvor:\n    id: c-0\n    order: 1\n");
  // The link leads to a complete collection file with id c-0. If links were followed, it would
  // come first in the result.
  fs::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "collections" / "link");
  auto read = read_synced_tree(dir.path());
  // Two checks are needed: the first that reading succeeded, the second that a profile was found
  // and not nullopt.
  ASSERT_TRUE(read) << read.error();
  ASSERT_TRUE(*read);
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto &c : (*read)->collections)
    got.emplace_back(c.id, c.name);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"c-1", "Orders"},
                                                                   {"c-2", "Collection"}}));
  EXPECT_EQ((*read)->version, 1u);
  // No collection here holds a request, so there is no saved time to take and the result is 0.
  EXPECT_EQ((*read)->updated_at, 0u);
}

TEST(SyncedTree, AnIdMetTwiceKeepsTheFirstEntry) {
  FolderNode folder;
  folder.id = "f";
  folder.children.push_back(request("r", "http://x.test/inner", 1));
  // The folder comes first and its children are indexed before its next sibling, so the inner "r"
  // is met before the outer one. The index then has two entries, "f" and "r".
  std::vector<CollectionNode> tree{folder, request("r", "http://x.test/outer", 2)};
  RequestTreeIndex index;
  index_request_tree(tree, index);
  ASSERT_EQ(index.size(), 2u);
  EXPECT_EQ(std::get<RequestItem>(*index.at("r")).request.url, "http://x.test/inner");
}

TEST(PullReconcile, EditsMadeDuringThePullWin) {
  const auto a = request("a", "http://x.test/a", 1), b = request("b", "http://x.test/b", 2);
  auto a_pulled = a;
  a_pulled.request.url += "?pulled";
  auto c_new = request("c", "http://x.test/c", 3);
  // a deleted here during the pull stays deleted; c added here stays; b unchanged by the merge
  // takes the current version.
  auto b_now = b;
  b_now.request.url += "?edited-here";
  // The lists are the merge result, the state when the pull began and the state now. a is in the
  // second but not the third, so it was deleted meanwhile and even its pulled change is dropped; c
  // is only in the third, so it was added meanwhile.
  EXPECT_EQ(reconcile_pulled_list({a_pulled, b}, {a, b}, {b_now, c_new}),
            (std::vector<RequestItem>{b_now, c_new}));
}

TEST(PullReconcile, SecretRowsAndEnvironments) {
  // Variables the merge did not change keep this machine's current rows.
  const std::vector<EnvVar> merged{row("k", "pulled")}, current{row("k", "here")};
  // The second argument is the value from before the pull. Pointing it at the merged rows says
  // that the merge changed nothing, so "here" stays and "pulled" is not taken.
  EXPECT_EQ(reconcile_pulled_variables(merged, &merged, current), current);
  std::vector<EnvVar> incoming{row("s", "", true), row("t", "new", true)};
  // Fills in only what arrived blank: s has no value and gets "mine", while t came with "new" and
  // keeps it over the local "old".
  keep_local_secret_values({row("s", "mine", true), row("t", "old", true)}, incoming);
  EXPECT_EQ(incoming, (std::vector<EnvVar>{row("s", "mine", true), row("t", "new", true)}));

  std::vector<Environment> local{{"e1", "Dev", {row("s", "mine", true)}, 0}};
  // The list is updated in place. e1 is already here, so no name is returned; e2 is not, so "Prod"
  // is returned and the list grows to two.
  EXPECT_TRUE(upsert_pulled_environments(local, {{"e1", "Dev", {row("s", "", true)}, 0}}).empty());
  EXPECT_EQ(upsert_pulled_environments(local, {{"e2", "Prod", {}, 0}}),
            (std::vector<std::string>{"Prod"}));
  EXPECT_EQ(local.size(), 2u);
}

TEST(PullReconcile, LinkedAndNewCollectionsSurvive) {
  LibraryCollection linked;
  linked.id = "l";
  linked.linked_path = "/elsewhere";
  linked.items.push_back(request("l1", "http://x.test/here", 1));
  // The pulled copy has the same id but no linked path and another URL, so the comparison with the
  // linked collection below fails if either is taken from the pull.
  LibraryCollection pulled_linked = linked;
  pulled_linked.linked_path.clear();
  std::get<RequestItem>(pulled_linked.items[0]).request.url = "http://x.test/pulled";
  LibraryCollection fresh;
  fresh.id = "n";
  fresh.items.push_back(request("dup", "http://x.test/dup", 1));
  fresh.items.push_back(request("own", "http://x.test/own", 1));
  LibraryCollection merged_other;
  merged_other.id = "m";
  merged_other.items.push_back(request("dup", "http://x.test/dup", 1));

  // fresh is in the current list but not in the one from before the pull, so it was made meanwhile
  // and goes after the pulled collections. Its "dup" is also in the pulled collection m; keeping
  // both would leave one request id in two collections.
  auto out = reconcile_pulled_collections({pulled_linked, merged_other}, {linked}, {linked, fresh});
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], linked);
  EXPECT_EQ(out[1].id, "m");
  EXPECT_EQ(out[2].id, "n");
  ASSERT_EQ(out[2].items.size(), 1u); // the request the pulled data has elsewhere is left out
  EXPECT_EQ(std::get<RequestItem>(out[2].items[0]).id, "own");
}

} // namespace
} // namespace selvor::sync
