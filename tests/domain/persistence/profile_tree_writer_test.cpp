/*
 * Exercises write_profile_tree against a real temporary folder: a test fills a
 * ProfileTreeSnapshot, asks for a TreeWritePlan, and checks the plan, the files it leaves on disk,
 * or both. Most tests go through the fixture's save(), which plans and then carries the plan out,
 * so a second save in the same test sees the files of the first. The tests on render keys, memos
 * and files set aside call the planner directly, because they need its optional arguments or want
 * the disk left as it was. Secrets are followed by planting marker strings and searching the
 * written bytes for them.
 */
#include "domain/persistence/profile_tree_writer.h"

#include "domain/documents/profile.h"
#include "domain/documents/stored_response_document.h"
#include "domain/persistence/data_layout.h"
#include "domain/persistence/history_writer.h"
#include "domain/records/stored_response_json.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace {

using namespace selvor;
using namespace selvor::persistence;
namespace fs = std::filesystem;
using support::read_text_file;

// The plan as the writer thread would carry it out, without its atomic replacement.
void apply_tree_plan(const TreeWritePlan &plan) {
  // Only writes and deletes are carried out. The keep_aside list is left alone, so in these tests
  // a damaged file is simply overwritten where it stands, and a test that cares about it looks at
  // the plan instead.
  for (const auto &[path, bytes] : plan.writes) {
    fs::create_directories(path.parent_path());
    // Binary mode keeps the planned bytes exact on platforms that translate line ends. The stream
    // is a temporary, so it is flushed and closed at the end of the statement and the file can be
    // read back at once.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // fs::remove returns false for a path that does not exist, so a delete of something already gone
  // is harmless here. A folder that still has entries would make it throw.
  for (const auto &path : plan.deletes)
    fs::remove(path);
}

// Plants a file behind the writer's back, creating its parent folders first. Tests use it for
// damaged, foreign or older files that no snapshot could produce.
void put(const fs::path &path, const std::string &text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

EnvVar var(std::string key, std::string value, bool secret = false) {
  EnvVar row;
  row.key = std::move(key);
  row.value = std::move(value);
  row.secret = secret;
  return row;
}

// The name ends up in the URL, so two items with different names also differ in their request. The
// one header carries the marker that the secret tests search for. With the default time of 0 a
// history entry falls in the folder 1970/01, which is why that path recurs in the tests below.
RequestItem item(std::string id, std::string name, std::uint64_t at = 0) {
  RequestItem r;
  r.id = std::move(id);
  r.name = std::move(name);
  r.request.url = "http://127.0.0.1/" + r.name;
  KeyValue header;
  header.key = "Authorization";
  header.value = "Bearer TOP-SECRET";
  r.request.headers.push_back(header);
  r.saved_at_ms = at;
  return r;
}

} // namespace

// Outside the anonymous namespace: the tests' classes derive from it.
class ProfileTreeWriter : public ::testing::Test {
protected:
  // GoogleTest builds a new fixture object for each test, so the folder, the snapshot and the
  // workspace list start afresh and nothing carries over from one test to the next.
  support::TempDir dir;
  fs::path root() const { return dir.path() / "data"; }
  fs::path ws(const std::string &id = "w") const { return workspace_folder_path(root(), id); }
  // What the next save will describe. It persists between calls of save(), so a test edits it in
  // place to play a user's change between two saves.
  ProfileTreeSnapshot snapshot;
  std::vector<WorkspaceName> workspaces{{"w", "Work"}};
  // Plans with neither render keys nor a memo and applies the plan at once. The plan returned
  // therefore describes a change that is already on disk, which lets a test check both what was
  // decided and what came of it.
  TreeWritePlan save() {
    auto plan = write_profile_tree(root(), snapshot, workspaces);
    apply_tree_plan(plan);
    return plan;
  }
};

namespace {

// An empty workspace list still yields one workspace, with the id legacy-default and the order
// 1000. With three in the list the orders go up in steps of 1000 by position: a gets 1000, b 2000,
// c 3000. The active id "gone" matches none of them, so the history entry lands in the folder of
// a, the first in the list.
TEST_F(ProfileTreeWriter, WorkspacesGetOrdersAndAFallbackActiveOne) {
  workspaces.clear();
  save();
  auto doc = parse_workspace_document(read_text_file(ws("legacy-default") / "workspace.json"));
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->name, "Default");
  EXPECT_EQ(doc->order, 1000);

  workspaces = {{"a", "A"}, {"b", "B"}, {"c", "C"}};
  snapshot.active_workspace_id = "gone";
  snapshot.history.push_back(item("h1", "Sent", 0));
  save();
  for (auto [id, order] : {std::pair{"a", 1000}, std::pair{"b", 2000}, std::pair{"c", 3000}})
    EXPECT_EQ(parse_workspace_document(read_text_file(ws(id) / "workspace.json"))->order, order);
  EXPECT_TRUE(fs::exists(ws("a") / "history" / "1970" / "01" / "h1.yml"));
  // The folder of a workspace no longer in the list loses the files the system wrote there.
  EXPECT_FALSE(fs::exists(ws("legacy-default") / "workspace.json"));
}

// The manifest is part of the plan on the second save too, and at() would throw if it were not.
// Its id has to be read from the file already on disk, since the snapshot holds none that the test
// could have passed on.
TEST_F(ProfileTreeWriter, ManifestKeepsItsIdAndADamagedOneIsSetAside) {
  save();
  const auto first = parse_profile_manifest(read_text_file(profile_manifest_path(root())));
  ASSERT_TRUE(first);
  auto plan = save();
  EXPECT_EQ(parse_profile_manifest(plan.writes.at(profile_manifest_path(root())))->profile_id,
            first->profile_id);
  EXPECT_TRUE(plan.keep_aside.empty());
  put(profile_manifest_path(root()), "{ not json");
  // Planned but not applied: the check is that the damaged manifest is the one path to set aside
  // and that its replacement gets a new id, because the old one can no longer be read.
  plan = write_profile_tree(root(), snapshot, workspaces);
  EXPECT_EQ(plan.keep_aside, std::vector{profile_manifest_path(root())});
  EXPECT_NE(parse_profile_manifest(plan.writes.at(profile_manifest_path(root())))->profile_id,
            first->profile_id);
}

// One marker value sits in each place a secret can come from here: collection, environment and
// global variables, and the headers of collection, history, favorite and session requests. A
// single search for it through the files outside the local folder then covers them all, and the
// overlay keys show where each value went instead.
TEST_F(ProfileTreeWriter, SecretsReachOnlyTheOverlays) {
  LibraryCollection c;
  c.id = "abc";
  c.name = "My API!";
  c.variables = {var("token", "TOP-SECRET", true)};
  CollectionEnvironment env;
  env.id = "e1";
  env.name = "Dev";
  // The plain variable comes second, so the secret has index 0 and its overlay key ends in
  // variables[0].value. The index is the position in the list, not a count of secrets.
  env.variables = {var("key", "TOP-SECRET", true), var("base", "http://x")};
  c.environments.push_back(env);
  c.items.push_back(item("r1", "get"));
  snapshot.collections.push_back(c);
  Environment wenv;
  wenv.id = "we";
  wenv.name = "Local";
  wenv.variables = {var("pw", "TOP-SECRET", true)};
  snapshot.environments.push_back(wenv);
  snapshot.globals = {var("g", "TOP-SECRET", true)};
  // The two times lie 31 minutes apart on either side of a month's end, so h1 belongs in 2025/03
  // and h2 in 2025/02. Reading them in a local time an hour or more behind UTC would put h1 in
  // February as well, and the path checks below would fail.
  snapshot.history.push_back(item("h1", "Sent", 1740789000000));  // 2025-03-01 00:30 UTC
  snapshot.favorites.push_back(item("f1", "Fav", 1740787140000)); // 2025-02-28 23:59 UTC
  snapshot.history.push_back(item("h2", "Sent", 1740787140000));
  SessionTab tab;
  tab.id = "request-tab-1";
  tab.request = item("x", "tab").request;
  snapshot.session.tabs.push_back(tab);
  auto plan = save();

  const fs::path local = root() / "local";
  for (const auto &[path, bytes] : plan.writes) {
    // The overlays live below the local folder and are meant to hold the marker, so that folder is
    // left out of the search.
    if (!path.native().starts_with(local.native())) {
      EXPECT_EQ(bytes.find("TOP-SECRET"), std::string::npos) << path;
    }
  }
  // Requests of a collection are keyed by their id alone, while history, favorites and session
  // tabs also carry the workspace id. That prefix is what lets a save of one workspace tell its
  // own entries from those of another.
  const auto requests = parse_secret_overlay(read_text_file(request_secrets_overlay_path(root())));
  ASSERT_TRUE(requests);
  for (std::string key :
       {"request/r1.headers[0].value", "workspace/w/history/h1.headers[0].value",
        "workspace/w/favorite/f1.headers[0].value", "session/w/tab/request-tab-1.headers[0].value"})
    EXPECT_EQ(requests->values.at(key), "Bearer TOP-SECRET") << key;
  const auto vars = parse_secret_overlay(read_text_file(environment_secrets_overlay_path(root())));
  for (std::string key :
       {"collection/abc.variables[0].value", "collection/abc/environment/e1.variables[0].value",
        "environment/we.variables[0].value", "environment/__globals__/w.variables[0].value"})
    EXPECT_EQ(vars->values.at(key), "TOP-SECRET") << key;
  // Names in a managed collection join a simplified name and the id with two dashes: "My API!"
  // with the id abc becomes my-api--abc. The id keeps two items of the same name apart.
  const fs::path collection = ws() / "collections" / "my-api--abc";
  EXPECT_TRUE(fs::exists(collection / "opencollection.yml"));
  EXPECT_TRUE(fs::exists(collection / "environments" / "dev--e1.yml"));
  EXPECT_TRUE(fs::exists(collection / ".selvor" / "get--r1.yml"));
  EXPECT_TRUE(fs::exists(ws() / "history" / "2025" / "03" / "h1.yml"));
  EXPECT_TRUE(fs::exists(ws() / "history" / "2025" / "02" / "h2.yml"));
  // A history entry records a request fingerprint, but the file of a collection's request must
  // not. Both were built by the same helper, so the difference comes from where they are stored.
  EXPECT_NE(read_text_file(ws() / "history" / "2025" / "03" / "h1.yml").find("request_fingerprint"),
            std::string::npos);
  EXPECT_EQ(read_text_file(collection / ".selvor" / "get--r1.yml").find("request_fingerprint"),
            std::string::npos);
}

TEST_F(ProfileTreeWriter, OverlaysKeepTheOtherWorkspacesEntries) {
  // The snapshot has no history, so the entry of workspace w refers to nothing and has to go. The
  // entry of the other workspace stays although this save knows nothing of its contents. The
  // comparison below is with the whole map, so an extra key would fail it too.
  put(request_secrets_overlay_path(root()),
      R"({"values": {"workspace/other/history/x.auth.token": "keep",
                     "workspace/w/history/gone.auth.token": "drop"}})");
  save();
  const auto requests = parse_secret_overlay(read_text_file(request_secrets_overlay_path(root())));
  ASSERT_TRUE(requests);
  EXPECT_EQ(requests->values, (TextMap{{"workspace/other/history/x.auth.token", "keep"}}));
}

// A secret the user cleared is gone from the overlays after the next save, in a managed
// collection, its folder, its environment, a linked collection and a workspace environment.
TEST_F(ProfileTreeWriter, ASecretClearedIsGoneFromTheOverlaysAfterTheNextSave) {
  LibraryCollection managed;
  managed.id = "m1";
  managed.name = "Managed";
  CollectionEnvironment env;
  env.id = "e1";
  env.name = "Dev";
  env.variables = {var("key", "ENV-SECRET", true)};
  // The same environment goes into the managed and the linked collection, so ENV-SECRET leaves the
  // overlay only if both copies are cleared there.
  managed.environments.push_back(env);
  FolderNode folder;
  folder.id = "f1";
  folder.name = "Users";
  folder.variables = {var("pw", "FOLDER-SECRET", true)};
  folder.children.push_back(item("r1", "one"));
  managed.items.push_back(folder);
  LibraryCollection link;
  link.id = "l1";
  link.name = "Linked";
  link.linked_path = (dir.path() / "linked").string();
  link.environments.push_back(env);
  link.items.push_back(item("oc-two.yml", "two"));
  Environment wenv;
  wenv.id = "we";
  wenv.name = "Local";
  wenv.variables = {var("pw", "WS-SECRET", true)};
  snapshot.collections = {managed, link};
  snapshot.environments = {wenv};
  save();
  const auto secrets_file = request_secrets_overlay_path(root());
  const auto vars_file = environment_secrets_overlay_path(root());
  // These checks come before anything is cleared. Without them the searches at the end could pass
  // simply because the secrets had never been written.
  ASSERT_NE(read_text_file(secrets_file).find("TOP-SECRET"), std::string::npos);
  ASSERT_NE(read_text_file(vars_file).find("ENV-SECRET"), std::string::npos);

  auto clear_request = [](CollectionNode &node) {
    std::get<RequestItem>(node).request.headers[0].value.clear();
  };
  // The edits go to the local objects. The snapshot holds copies made earlier, so the collections
  // and environments have to be assigned again before the second save, or it would write the old
  // secrets once more.
  clear_request(std::get<FolderNode>(managed.items[0]).children[0]);
  std::get<FolderNode>(managed.items[0]).variables[0].value.clear();
  managed.environments[0].variables[0].value.clear();
  clear_request(link.items[0]);
  link.environments[0].variables[0].value.clear();
  wenv.variables[0].value.clear();
  snapshot.collections = {managed, link};
  snapshot.environments = {wenv};
  save();
  const std::string secrets = read_text_file(secrets_file);
  const std::string vars = read_text_file(vars_file);
  // Each tier but the shared header and environment markers has its own string, so a failure names
  // the place that kept its secret. Both overlays are searched for all four, which also catches a
  // value that ended up in the wrong file.
  for (const char *gone : {"TOP-SECRET", "ENV-SECRET", "FOLDER-SECRET", "WS-SECRET"}) {
    EXPECT_EQ(secrets.find(gone), std::string::npos) << gone << "\n" << secrets;
    EXPECT_EQ(vars.find(gone), std::string::npos) << gone << "\n" << vars;
  }
}

// Only a missing file counts as empty: one that does not read is set aside before it is
// replaced, so the other workspaces' secrets and linked folders it held are not lost.
TEST_F(ProfileTreeWriter, UnreadableOverlaysAndWorkspaceDocumentsAreSetAside) {
  workspaces = {{"w", "Work"}, {"other", "Other"}};
  // The JSON breaks off in the middle of a value, as a file cut short would. The plan is not
  // applied, so what counts is that the path is listed in keep_aside.
  put(request_secrets_overlay_path(root()), "{ \"values\": {\"workspace/other/x.auth.token\": ");
  put(ws("other") / "workspace.json", "not json");
  auto plan = write_profile_tree(root(), snapshot, workspaces);
  EXPECT_NE(std::find(plan.keep_aside.begin(), plan.keep_aside.end(),
                      request_secrets_overlay_path(root())),
            plan.keep_aside.end());
  EXPECT_NE(
      std::find(plan.keep_aside.begin(), plan.keep_aside.end(), ws("other") / "workspace.json"),
      plan.keep_aside.end());
  // No environment overlay was ever put on disk. A missing file has nothing worth keeping, so it
  // must not be listed, while the two unreadable ones must.
  EXPECT_EQ(std::count(plan.keep_aside.begin(), plan.keep_aside.end(),
                       environment_secrets_overlay_path(root())),
            0);
}

// The files planted here differ in why they must survive: a request under a collection that cannot
// be read, a file of an unrelated type, and a broken environment file. Only h2.yml, which the
// first save wrote and the snapshot then dropped, may be deleted.
TEST_F(ProfileTreeWriter, SweepsDeleteOnlyWhatTheSystemWrote) {
  snapshot.history = {item("h1", "one"), item("h2", "two")};
  save();
  const fs::path h2 = ws() / "history" / "1970" / "01" / "h2.yml";
  ASSERT_TRUE(fs::exists(h2));
  // A collection whose root file no longer reads was never loaded: its requests stay.
  const fs::path broken = ws() / "collections" / "broken--b1";
  put(broken / "opencollection.yml", "info: [unclosed");
  // The text is that of a genuine entry written a moment ago, so the request itself reads well.
  // What protects it is the unreadable root file of its collection, not any damage of its own.
  put(broken / ".selvor" / "r--r9.yml",
      read_text_file(ws() / "history" / "1970" / "01" / "h1.yml"));
  put(ws() / "notes.txt", "mine");
  put(ws() / "environments" / "half.yml", "name: [");
  snapshot.history.pop_back();
  auto plan = save();
  EXPECT_FALSE(fs::exists(h2));
  EXPECT_TRUE(fs::exists(broken / ".selvor" / "r--r9.yml"));
  EXPECT_TRUE(fs::exists(ws() / "notes.txt"));
  EXPECT_TRUE(fs::exists(ws() / "environments" / "half.yml"));
  EXPECT_FALSE(plan.kept.empty());
}

// A linked folder belongs to the user, so the root file has to be changed in place: the new name
// goes in while the comment and the unknown key survive. Of the other files, the compose file is
// valid YAML but no request, broken.yml cannot be parsed, and both stay. Only stale.yml reads as a
// request that the collection does not hold, and it is swept.
TEST_F(ProfileTreeWriter, LinkedFolderKeepsForeignFilesCommentsAndUnknownKeys) {
  const fs::path linked = dir.path() / "linked";
  put(linked / "opencollection.yml",
      "# my comment\nopencollection: \"1.0.0\"\ninfo:\n  name: Old\nx-custom: kept\n");
  put(linked / "docker-compose.yml", "services:\n  web:\n    image: nginx\n");
  put(linked / "broken.yml", "a: [");
  put(linked / "stale.yml", "info:\n  name: Stale\n  type: http\nhttp:\n  method: GET\n  url: "
                            "http://x\n");
  LibraryCollection c;
  c.id = "l1";
  c.name = "New name";
  c.linked_path = linked.string();
  // In a linked collection the id is "oc-" followed by the path of the file within the folder, so
  // this request belongs in kept.yml at the top, with no id added to the name.
  c.items.push_back(item("oc-kept.yml", "kept"));
  CollectionEnvironment a, b;
  // Neither name leaves anything usable for a file name, so both fall back to "item". The second
  // must then get a number, item-2.yml, or it would overwrite the first.
  a.name = "Тест";
  b.name = "Прод";
  a.variables = {var("k", "1")};
  b.variables = {var("k", "2")};
  c.environments = {a, b};
  snapshot.collections.push_back(c);
  save();
  const std::string root_text = read_text_file(linked / "opencollection.yml");
  EXPECT_NE(root_text.find("# my comment"), std::string::npos);
  EXPECT_NE(root_text.find("x-custom: kept"), std::string::npos);
  EXPECT_NE(root_text.find("New name"), std::string::npos);
  EXPECT_TRUE(fs::exists(linked / "docker-compose.yml"));
  EXPECT_TRUE(fs::exists(linked / "broken.yml"));
  EXPECT_FALSE(fs::exists(linked / "stale.yml"));
  EXPECT_TRUE(fs::exists(linked / "kept.yml"));
  EXPECT_TRUE(fs::exists(linked / "environments" / "item.yml"));
  EXPECT_TRUE(fs::exists(linked / "environments" / "item-2.yml"));
  EXPECT_EQ(read_text_file(linked / "kept.yml").find("TOP-SECRET"), std::string::npos);
}

// The favorite is what keeps the response alive. The response itself is handed over only for the
// first save, and the second, with the responses list empty, must leave the document and its blob
// in place. Once the favorite goes too, nothing refers to them and both are deleted.
TEST_F(ProfileTreeWriter, StoredResponsesLiveWhileAnEntryRefersToThem) {
  RequestItem fav = item("f1", "fav");
  fav.response_id = "resp-1";
  snapshot.favorites.push_back(fav);
  ResponseToStore stored;
  stored.response.id = "resp-1";
  stored.response.status = 200;
  stored.body = std::make_shared<const std::string>("hello");
  // The reference is derived from the body, and its path is where the blob is expected later, so
  // it has to be made from the same bytes that are handed over for storing.
  stored.response.body = blob_reference_for(*stored.body, "text/plain");
  snapshot.responses.push_back(stored);
  save();
  const fs::path doc = response_document_path(root(), "resp-1");
  const fs::path blob = local_file_path(root(), stored.response.body->path);
  ASSERT_TRUE(fs::exists(doc));
  ASSERT_TRUE(fs::exists(blob));
  snapshot.responses.clear();
  save();
  EXPECT_TRUE(fs::exists(doc));
  snapshot.favorites.clear();
  save();
  EXPECT_FALSE(fs::exists(doc));
  EXPECT_FALSE(fs::exists(blob));
}

// With the flag header_only the empty item list means "not read yet". Without it the same snapshot
// would say that the user removed each request, and the sweep would delete one--r1.yml. The root
// file is not written either, since a header does not hold all that belongs in it.
TEST_F(ProfileTreeWriter, CollectionsNotFullyReadAreNeitherWrittenNorSwept) {
  LibraryCollection c;
  c.id = "m1";
  c.name = "Managed";
  c.items.push_back(item("r1", "one"));
  snapshot.collections.push_back(c);
  save();
  const fs::path request = ws() / "collections" / "managed--m1" / ".selvor" / "one--r1.yml";
  ASSERT_TRUE(fs::exists(request));
  snapshot.collections[0].items.clear();
  snapshot.collections[0].header_only = true;
  auto plan = save();
  EXPECT_TRUE(fs::exists(request));
  EXPECT_FALSE(plan.writes.contains(ws() / "collections" / "managed--m1" / "opencollection.yml"));
}

// Every file below a folder with its bytes.
std::map<fs::path, std::string> files_below(const fs::path &folder) {
  std::map<fs::path, std::string> out;
  // The iterator throws if the folder does not exist, so callers need a save that created it. The
  // map pairs paths with contents, and comparing two of them notices an added, a missing and a
  // changed file alike.
  for (const auto &e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file())
      out[e.path()] = read_text_file(e.path());
  return out;
}

// A save that runs before the library is read back (start-up, a window closed at once) holds
// only what is in memory: the collections still on their way keep their files, their links and
// their secrets.
TEST_F(ProfileTreeWriter, ASaveBeforeTheCollectionsAreReadKeepsTheirFilesLinksAndSecrets) {
  const fs::path linked = dir.path() / "linked";
  LibraryCollection managed;
  managed.id = "m1";
  managed.name = "Managed";
  managed.variables = {var("token", "VAR-SECRET", true)};
  managed.items.push_back(item("r1", "one"));
  // Copying the managed collection gives the link the same secret variable, so the overlay gets
  // one entry under collection/m1 and one under collection/l1, and both can be checked after the
  // second save.
  LibraryCollection link = managed;
  link.id = "l1";
  link.name = "Linked";
  link.linked_path = linked.string();
  link.items = {item("r2", "two")};
  struct Case {
    const char *name;
    bool pending;
    bool headers;
  };
  for (const Case &c : {Case{"nothing read yet", true, false}, Case{"headers only", false, true},
                        Case{"headers, loading", true, true}}) {
    SCOPED_TRACE(c.name);
    // Each case starts from empty folders and a new snapshot, which also resets the pending flag.
    // Leftovers of an earlier case could otherwise hide files that the save under test removed.
    fs::remove_all(root());
    fs::remove_all(linked);
    snapshot = {};
    snapshot.collections = {managed, link};
    save();
    const auto collections = files_below(ws() / "collections");
    const auto linked_files = files_below(linked);
    ASSERT_FALSE(collections.empty());

    snapshot.collections.clear();
    // The loop variable is a copy, so managed and link stay complete for the next case. When
    // headers is false the list stays empty, and only collections_pending tells the writer that
    // the collections are late and not deleted.
    if (c.headers)
      for (LibraryCollection header : {managed, link}) {
        header.items.clear();
        header.variables.clear();
        header.header_only = true;
        snapshot.collections.push_back(header);
      }
    snapshot.collections_pending = c.pending;
    save();
    EXPECT_EQ(files_below(ws() / "collections"), collections);
    EXPECT_EQ(files_below(linked), linked_files);
    auto doc = parse_workspace_document(read_text_file(ws() / "workspace.json"));
    ASSERT_TRUE(doc);
    // The link is recorded in workspace.json, which this save writes from memory. In the first
    // case the snapshot no longer mentions the link at all, so the entry has to be carried over
    // from the file on disk, or the linked folder would be forgotten.
    ASSERT_EQ(doc->linked_collections.size(), 1u);
    EXPECT_EQ(doc->linked_collections[0].id, "l1");
    const auto vars =
        parse_secret_overlay(read_text_file(environment_secrets_overlay_path(root())));
    ASSERT_TRUE(vars);
    EXPECT_EQ(vars->values.at("collection/m1.variables[0].value"), "VAR-SECRET");
    EXPECT_EQ(vars->values.at("collection/l1.variables[0].value"), "VAR-SECRET");
  }
}

} // namespace

// With the keys of the last written pass, a save renders only the request files whose inputs
// changed; the others are neither written nor swept, in linked and managed folders alike. A
// change of what a folder's requests inherit renders them all again (here to the same text).
TEST_F(ProfileTreeWriter, OnlyRequestFilesWhoseInputsChangedAreRenderedAgain) {
  const fs::path linked = dir.path() / "linked";
  put(linked / "opencollection.yml", "opencollection: \"1.0.0\"\ninfo:\n  name: Linked\n");
  LibraryCollection c;
  c.id = "l1";
  c.name = "Linked";
  c.linked_path = linked.string();
  FolderNode folder;
  folder.id = "oc-folder-users";
  folder.name = "users";
  folder.children.emplace_back(item("oc-users/get.yml", "get"));
  folder.children.emplace_back(item("oc-users/put.yml", "put"));
  c.items.emplace_back(folder);
  c.items.emplace_back(item("oc-ping.yml", "ping"));
  snapshot.collections.push_back(c);
  snapshot.history.push_back(item("h1", "sent", 1'790'000'000'000));
  const fs::path ping = linked / "ping.yml", get = linked / "users" / "get.yml",
                 put_file = linked / "users" / "put.yml";
  const fs::path history =
      ws() / "history" / history_month_folder(snapshot.history[0].saved_at_ms) / "h1.yml";

  // The first pass gets empty keys, so all four files must be in its writes. The keys it returns
  // are the starting point for the cases.
  RenderKeys keys;
  auto first = write_profile_tree(root(), snapshot, workspaces, &keys);
  apply_tree_plan(first);
  for (const auto &path : {ping, get, put_file, history})
    EXPECT_TRUE(first.writes.contains(path)) << path;
  keys = first.render_keys;

  struct Case {
    const char *change;
    std::function<void(ProfileTreeSnapshot &)> edit;
    // The two sets can differ: rendered holds the files whose key must change, written those whose
    // bytes must. A file rendered again to the same text has a new key but is not written.
    std::set<fs::path> written, rendered;
  };
  const Case cases[] = {
      {"nothing", [](ProfileTreeSnapshot &) {}, {}, {}},
      {"one request's URL",
       [](ProfileTreeSnapshot &s) {
         std::get<RequestItem>(s.collections[0].items[1]).request.url = "http://127.0.0.1/new";
       },
       {ping},
       {ping}},
      {"a history entry's name",
       [](ProfileTreeSnapshot &s) { s.history[0].name = "renamed"; },
       {history},
       {history}},
      {"what the folder's requests inherit",
       [&](ProfileTreeSnapshot &) {
         // This change is made on disk, not in the snapshot. The requests in users inherit from
         // folder.yml, so the keys of get.yml and put.yml change. Their own text does not, so both
         // count as unchanged and neither is written.
         put(linked / "users" / "folder.yml",
             "info:\n  name: users\n  type: folder\nrequest:\n  auth:\n    type: bearer\n"
             "    token: t\n");
       },
       {},
       {get, put_file}},
  };
  // The cases build on one another: the snapshot keeps the edits of earlier cases and the keys
  // move along with it. Each case therefore measures only its own change.
  for (const Case &k : cases) {
    k.edit(snapshot);
    auto plan = write_profile_tree(root(), snapshot, workspaces, &keys);
    for (const auto &path : {ping, get, put_file, history}) {
      EXPECT_EQ(plan.writes.contains(path), k.written.contains(path)) << k.change << ": " << path;
      EXPECT_EQ(plan.unchanged.contains(path), !k.written.contains(path))
          << k.change << ": " << path;
      // Checked with ASSERT because the next line calls at(), which throws for a missing path. A
      // file that was skipped must still report its key, or the next save would have nothing to
      // compare it with.
      ASSERT_TRUE(plan.render_keys.contains(path)) << k.change << ": " << path;
      EXPECT_EQ(plan.render_keys.at(path) != keys.at(path), k.rendered.contains(path))
          << k.change << ": " << path;
      EXPECT_EQ(std::count(plan.deletes.begin(), plan.deletes.end(), path), 0) << k.change;
    }
    apply_tree_plan(plan);
    for (auto &[path, key] : plan.render_keys)
      keys[path] = key;
  }
  EXPECT_NE(read_text_file(ping).find("http://127.0.0.1/new"), std::string::npos);
  EXPECT_TRUE(fs::exists(get) && fs::exists(put_file) && fs::exists(history));
}

// A save told which nodes were edited plans exactly what one that compares every level plans.
TEST_F(ProfileTreeWriter, ASaveToldItsEditsPlansWhatAFullComparisonPlans) {
  LibraryCollection c;
  c.id = "c1";
  c.name = "Mine";
  FolderNode folder;
  folder.id = "f1";
  folder.name = "users";
  folder.children.emplace_back(item("a", "get"));
  folder.children.emplace_back(item("b", "put"));
  FolderNode other;
  other.id = "f2";
  other.name = "orders";
  other.children.emplace_back(item("c", "list"));
  c.items.emplace_back(folder);
  c.items.emplace_back(other);
  c.items.emplace_back(item("r", "ping"));
  snapshot.collections.push_back(c);

  // The two planners get separate memos and keys, so neither can profit from what the other
  // learned. They share only the snapshot and the disk.
  SaveMemo told_memo, full_memo;
  RenderKeys told_keys, full_keys;
  std::uint64_t generation = 1;
  // Both plans are made before either is applied, so they see the same files. The edits cover the
  // step from since to generation + 1 and are removed before the second call, which leaves that
  // one to compare everything. The first call passes 0 and 2, after which generation is 2 and a
  // chained case passes 2 and 3.
  auto plan_both = [&](const std::set<std::string, std::less<>> &ids, std::uint64_t since) {
    snapshot.edits = LibraryEdits{since, generation + 1, ids};
    auto told = write_profile_tree(root(), snapshot, workspaces, &told_keys, &told_memo);
    snapshot.edits.reset();
    auto full = write_profile_tree(root(), snapshot, workspaces, &full_keys, &full_memo);
    ++generation;
    return std::pair(std::move(told), std::move(full));
  };
  auto keep = [](const TreeWritePlan &plan, RenderKeys &keys) {
    for (auto &[path, key] : plan.render_keys)
      keys[path] = key;
  };
  {
    auto [told, full] = plan_both({}, 0);
    apply_tree_plan(full);
    keep(told, told_keys);
    keep(full, full_keys);
  }
  auto items = [&]() -> std::vector<CollectionNode> & { return snapshot.collections[0].items; };
  struct Case {
    const char *change;
    std::function<void()> edit;
    std::set<std::string, std::less<>> ids;
    bool chained = true;
  };
  const Case cases[] = {
      {"nothing", [] {}, {}},
      {"one request's URL",
       [&] {
         std::get<RequestItem>(std::get<FolderNode>(items()[0]).children[1]).request.url =
             "http://127.0.0.1/new";
       },
       {"b"}},
      {"a folder renamed", [&] { std::get<FolderNode>(items()[1]).name = "sales"; }, {"f2"}},
      {"a request added",
       [&] { std::get<FolderNode>(items()[0]).children.emplace_back(item("d", "post")); },
       {"d"}},
      {"a request swapped for a new one",
       [&] { std::get<FolderNode>(items()[0]).children[1] = item("e", "head"); },
       {"b", "e"}},
      {"a request moved to the root",
       [&] {
         auto &children = std::get<FolderNode>(items()[0]).children;
         // The node is copied before the erase, since front() is a reference into the vector that
         // erase would overwrite. It is added at the end of the root list, so ping keeps index 2
         // for the last case.
         CollectionNode moved = children.front();
         children.erase(children.begin());
         items().push_back(std::move(moved));
       },
       {"a"}},
      {"a request removed",
       [&] {
         auto &children = std::get<FolderNode>(items()[1]).children;
         children.clear();
       },
       {"c"}},
      {"edits that do not follow the last save",
       [&] { std::get<RequestItem>(items()[2]).name = "pong"; },
       {},
       false},
  };
  for (const Case &k : cases) {
    k.edit();
    auto [told, full] = plan_both(k.ids, k.chained ? generation : generation - 1);
    std::map<fs::path, std::string> told_writes(told.writes.begin(), told.writes.end());
    EXPECT_EQ(told_writes, full.writes) << k.change;
    EXPECT_EQ(told.deletes, full.deletes) << k.change;
    EXPECT_EQ(told.unchanged, full.unchanged) << k.change;
    apply_tree_plan(full);
    keep(told, told_keys);
    keep(full, full_keys);
  }
  // The full planner is never told a generation, so its memo stays at 0. The other was called nine
  // times, once at the start and once for each of eight cases, and takes the number from the edits
  // each time: both it and the local counter end at 10.
  EXPECT_EQ(full_memo.generation, 0u);
  EXPECT_EQ(told_memo.generation, generation);
}

// A save that is not told its edits takes a request as written when it matches what the memo
// kept of it: every edit, down to a flag or a secret that never reaches the request's file,
// must still reach the disk, and the disk must then be what a save without any memo makes.
TEST_F(ProfileTreeWriter, ASaveFromItsMemoWritesEveryEditASaveWithoutOneWrites) {
  using Step = std::function<void(RequestItem &)>;
  struct Case {
    const char *change;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"a header turned off", {[](RequestItem &r) { r.request.headers[0].enabled = false; }}},
      {"a header's description",
       {[](RequestItem &r) { r.request.headers[0].description = "why"; }}},
      {"only a secret",
       {[](RequestItem &r) {
          r.request.auth.kind = AuthKind::bearer;
          r.request.auth.token = "first";
        },
        [](RequestItem &r) { r.request.auth.token = "second"; }}},
      {"when it was saved", {[](RequestItem &r) { r.saved_at_ms = 1'790'000'000'123; }}},
      {"its last response", {[](RequestItem &r) { r.response_id = "resp-1"; }}},
      {"the body mode", {[](RequestItem &r) { r.request.body_mode = BodyMode::binary_file; }}},
      {"a script", {[](RequestItem &r) {
         r.request.runtime.scripts.push_back({{}, "log(1)", {}});
       }}},
      {"an edit and its undo",
       {[](RequestItem &r) { r.request.url += "?edited=1"; },
        [](RequestItem &r) { r.request.url.resize(r.request.url.size() - 9); }}},
      {"a rename", {[](RequestItem &r) { r.name = "renamed"; }}},
  };
  // A memo can be filled by a save or by reading a linked collection back. In the second case only
  // the linked collection is read into it, so the managed one starts with nothing remembered.
  enum class Source { save, read };
  int n = 0;
  for (const Case &k : cases)
    for (const Source source : {Source::save, Source::read}) {
      const std::string label = std::string(k.change) +
                                (source == Source::save ? ", memo of a save" : ", memo of a read");
      // Each of the nine cases runs with both sources in its own numbered folder, 0 to 17, so no
      // run finds files of another.
      const fs::path base = dir.path() / std::to_string(n++);
      const fs::path data = base / "data", linked = base / "linked";
      put(linked / "opencollection.yml", "opencollection: \"1.0.0\"\ninfo:\n  name: Linked\n");
      ProfileTreeSnapshot s;
      for (const bool is_linked : {false, true}) {
        LibraryCollection c;
        c.id = is_linked ? "l1" : "c1";
        c.name = is_linked ? "Linked" : "Mine";
        FolderNode folder;
        folder.id = is_linked ? "oc-folder-users" : "f1";
        folder.name = "users";
        folder.children.emplace_back(item(is_linked ? "oc-users/get.yml" : "a", "get"));
        folder.children.emplace_back(item(is_linked ? "oc-users/put.yml" : "b", "put"));
        c.items.emplace_back(folder);
        if (is_linked)
          c.linked_path = linked.string();
        s.collections.push_back(c);
      }
      SaveMemo memo;
      apply_tree_plan(write_profile_tree(data, s, workspaces, nullptr,
                                         source == Source::save ? &memo : nullptr));
      if (source == Source::read)
        (void)linked_render_keys(s.collections[1], &memo);
      for (const Step &step : k.steps) {
        // The second request of the folder is edited in the managed and the linked collection at
        // once. Its sibling stays untouched, so each save mixes remembered and changed requests.
        for (LibraryCollection &c : s.collections.mut())
          step(std::get<RequestItem>(std::get<FolderNode>(c.items[0]).children[1]));
        auto plan = write_profile_tree(data, s, workspaces, nullptr, &memo);
        apply_tree_plan(plan);
        // This plan uses neither keys nor a memo and is never applied; it serves as the yardstick.
        // What it would write must already be on disk byte for byte, and it must find nothing to
        // delete, so for a rename the file under the old name has to be gone by now.
        const auto fresh = write_profile_tree(data, s, workspaces);
        for (const auto &[path, bytes] : fresh.writes)
          EXPECT_EQ(read_text_file(path), bytes) << label << ": " << path;
        EXPECT_EQ(fresh.deletes, std::vector<fs::path>{}) << label;
      }
    }
}

namespace {

// A stored response on disk with its blob, named by `blob_name` under the blob's folder.
fs::path put_stored_response(const fs::path &root, const std::string &id, const std::string &body,
                             bool blob_suffix = true) {
  StoredResponse response;
  response.id = id;
  response.status = 200;
  response.body = blob_reference_for(body, "text/plain");
  put(response_document_path(root, id), write_stored_document(response));
  fs::path blob = local_file_path(root, response.body->path);
  if (!blob_suffix)
    blob.replace_extension();
  put(blob, deflate_body(body));
  return blob;
}

TEST_F(ProfileTreeWriter, PruningRemovesWhatNoWorkspaceOfTheJobHoldsAndNothingElse) {
  workspaces = {{"w", "Work"}, {"o", "Other"}};
  snapshot.active_workspace_id = "w";
  snapshot.history = {item("h1", "one")};
  save();
  // Taken while the entry still exists, to serve as readable history text in the folders planted
  // below. A file that could not be read might survive for that reason alone and prove nothing.
  const std::string entry_text = read_text_file(ws() / "history" / "1970" / "01" / "h1.yml");
  snapshot.history.clear();
  // A workspace gone from the list: its folder's files, its session and its refs go.
  const fs::path gone = workspaces_folder_path(root()) / "work--gone";
  put(gone / "workspace.json", read_text_file(ws("o") / "workspace.json"));
  put(gone / "history" / "1970" / "01" / "h1.yml", entry_text);
  put(session_document_path(root(), "gone"), "{}");
  ResponseRefs gone_refs;
  gone_refs.ids = {"r-gone"};
  put(response_refs_document_path(root(), "gone"), write_stored_document(gone_refs));
  // Not a workspace folder, and an older layout's history.
  const fs::path other_folder = workspaces_folder_path(root()) / "misc" / "workspace.json";
  put(other_folder, read_text_file(ws("o") / "workspace.json"));
  put(profile_folder_path(root()) / "history" / "old.yml", entry_text);
  // Another workspace of the job keeps its folder, session and the responses its refs list.
  const fs::path other_entry = ws("o") / "history" / "1970" / "01" / "x.yml";
  put(other_entry, entry_text);
  put(session_document_path(root(), "o"), "{}");
  ResponseRefs other_refs;
  other_refs.ids = {"r-other"};
  put(response_refs_document_path(root(), "o"), write_stored_document(other_refs));
  // This response and r-stale below have the same body and so the same digest, but their blobs lie
  // under two names, one without the suffix. Only r-other is listed in a kept workspace's refs.
  // The document of r-stale goes, yet both blobs stay because the digest is still in use.
  const fs::path other_blob = put_stored_response(root(), "r-other", "kept", false);
  const fs::path gone_blob = put_stored_response(root(), "r-gone", "gone body");
  const fs::path shared_blob = put_stored_response(root(), "r-stale", "kept");
  const fs::path stale_blob = put_stored_response(root(), "r-stale2", "stale body");

  save();
  EXPECT_FALSE(fs::exists(gone / "workspace.json"));
  EXPECT_FALSE(fs::exists(gone / "history" / "1970" / "01" / "h1.yml"));
  EXPECT_FALSE(fs::exists(ws() / "history" / "1970" / "01" / "h1.yml"));
  EXPECT_FALSE(fs::exists(session_document_path(root(), "gone")));
  EXPECT_FALSE(fs::exists(response_refs_document_path(root(), "gone")));
  EXPECT_TRUE(fs::exists(other_folder));
  EXPECT_FALSE(fs::exists(profile_folder_path(root()) / "history" / "old.yml"));
  EXPECT_TRUE(fs::exists(other_entry));
  EXPECT_TRUE(fs::exists(session_document_path(root(), "o")));
  EXPECT_TRUE(fs::exists(response_document_path(root(), "r-other")));
  EXPECT_FALSE(fs::exists(response_document_path(root(), "r-gone")));
  EXPECT_FALSE(fs::exists(response_document_path(root(), "r-stale")));
  EXPECT_FALSE(fs::exists(response_document_path(root(), "r-stale2")));
  // A blob lives while a kept response names its digest, with or without the suffix; the
  // stale response with the same body leaves it there.
  EXPECT_TRUE(fs::exists(other_blob));
  EXPECT_TRUE(fs::exists(shared_blob));
  EXPECT_NE(shared_blob, other_blob);
  EXPECT_FALSE(fs::exists(gone_blob));
  EXPECT_FALSE(fs::exists(stale_blob));
  // With the history cleared, workspace w refers to no response. Its refs document is still there
  // and holds an empty list.
  const auto refs = read_response_refs(read_text_file(response_refs_document_path(root(), "w")));
  ASSERT_TRUE(refs);
  EXPECT_TRUE(refs->ids.empty());
}

} // namespace

namespace {

// The sweep of a linked tree deletes request files no longer in the collection, and never
// looks into the folders the reader passes over or at a name it does not read.
TEST_F(ProfileTreeWriter, TheLinkedSweepLeavesWhatTheReaderPassesOver) {
  const fs::path linked = dir.path() / "linked";
  const std::string request_text =
      "info:\n  name: Old\n  type: http\nhttp:\n  method: GET\n  url: http://x\n";
  put(linked / "opencollection.yml", "opencollection: \"1.0.0\"\ninfo:\n  name: Api\n");
  // All of these hold the same text as the two files that must be deleted, so only the place or
  // the name can save them: a dependency folder, a hidden folder, an environments folder below
  // another one, and an extension in capitals.
  const std::vector<fs::path> passed_over{
      linked / "node_modules" / "pkg" / "get.yml", linked / ".github" / "get.yml",
      linked / "users" / "environments" / "get.yml", linked / "users" / "OLD.YML"};
  for (const auto &path : passed_over)
    put(path, request_text);
  put(linked / "users" / "folder.yml", "info:\n  name: users\n  type: folder\n");
  put(linked / "users" / "old.yml", request_text);
  put(linked / "gone.yml", request_text);
  LibraryCollection c;
  c.id = "l1";
  c.name = "Api";
  c.linked_path = linked.string();
  FolderNode users;
  users.id = "oc-folder-users";
  users.name = "users";
  users.children.emplace_back(item("oc-users/kept.yml", "kept"));
  c.items.emplace_back(users);
  snapshot.collections.push_back(c);
  save();
  EXPECT_TRUE(fs::exists(linked / "users" / "kept.yml"));
  EXPECT_FALSE(fs::exists(linked / "users" / "old.yml"));
  EXPECT_FALSE(fs::exists(linked / "gone.yml"));
  for (const auto &path : passed_over)
    EXPECT_TRUE(fs::exists(path)) << path;
}

TEST(StoredMediaType, FirstContentTypeUpToItsParameters) {
  using H = std::vector<selvor::HeaderPair>;
  // The header name matches in any case, and the value is trimmed and cut at the semicolon: "
  // application/json ; charset=utf-8" gives application/json. The first Content-Type decides even
  // when nothing is left of it, so an empty one followed by text/html gives text/plain. A name
  // with a leading space is not a match.
  const std::pair<H, const char *> cases[] = {
      {{{"X-A", "b"}, {"CONTENT-type", " application/json ; charset=utf-8"}}, "application/json"},
      {{{"Content-Type", ""}, {"Content-Type", "text/html"}}, "text/plain"},
      {{{"Content-Type", "; charset=utf-8"}, {"Content-Type", "text/html"}}, "text/plain"},
      {{{" Content-Type", "text/html"}}, "text/plain"},
      {{}, "text/plain"},
  };
  for (const auto &[headers, media] : cases)
    EXPECT_EQ(selvor::persistence::stored_media_type(headers), media) << media;
}

} // namespace

namespace {

TEST_F(ProfileTreeWriter, PruningKeepsTheBlobOfAKeptResponseOfAnotherVersion) {
  workspaces = {{"w", "Work"}, {"o", "Other"}};
  snapshot.active_workspace_id = "w";
  // The other workspace is known to this save only through its refs document, which is the sole
  // reason to keep the response.
  ResponseRefs refs;
  refs.ids = {"r-newer"};
  put(response_refs_document_path(root(), "o"), write_stored_document(refs));
  const fs::path blob = put_stored_response(root(), "r-newer", "newer body");
  // A later version of the program wrote this document: it is kept, and so is its body.
  const fs::path document = response_document_path(root(), "r-newer");
  std::string text = read_text_file(document);
  const std::string version = "\"schema_version\": 1,";
  // The replacement below needs a position that was found, since replace() throws for npos. The
  // check also shows the text if the document is ever laid out differently, when the test would no
  // longer produce another version.
  ASSERT_NE(text.find(version), std::string::npos) << text;
  text.replace(text.find(version), version.size(), "\"schema_version\": 2,");
  put(document, text);

  save();
  EXPECT_TRUE(fs::exists(document));
  EXPECT_TRUE(fs::exists(blob));
}

} // namespace

namespace {

// The row Tab adds after the last variable of a list, never typed into, is in no file of any
// tier, linked or kept in the data folder: a save with it writes what a save without it wrote,
// whatever its switches say.
TEST_F(ProfileTreeWriter, ABlankVariableRowOfAnyTierChangesNoFile) {
  const fs::path linked = dir.path() / "linked";
  put(linked / "opencollection.yml", "opencollection: \"1.0.0\"\ninfo:\n  name: Linked\n");
  // Makes the same collection for both kinds, with a variable in each tier. The request id follows
  // the kind: "oc-f/r.yml" names a file in the linked folder, while the managed one is built from
  // the collection's id, r-m1 for m1. That is why c.id is set first.
  auto collection = [&](std::string id, std::string name, std::string folder_id, bool is_linked) {
    LibraryCollection c;
    c.id = std::move(id);
    c.name = std::move(name);
    c.variables = {var("collection_var", "1")};
    FolderNode folder;
    folder.id = std::move(folder_id);
    folder.name = "f";
    folder.variables = {var("folder_var", "1")};
    folder.children.push_back(item(is_linked ? "oc-f/r.yml" : "r-" + c.id, "r"));
    c.items.push_back(folder);
    CollectionEnvironment env;
    env.id = "env-" + c.id;
    env.name = "Local";
    env.variables = {var("env_var", "1")};
    c.environments = {env};
    if (is_linked)
      c.linked_path = linked.string();
    return c;
  };
  // Built once and kept const, so each round below can start from the same state by plain
  // assignment.
  const ProfileTreeSnapshot saved = [&] {
    ProfileTreeSnapshot s;
    s.collections = {collection("m1", "Managed", "f1", false),
                     collection("l1", "Linked", "oc-folder-f", true)};
    Environment stage;
    stage.id = "e1";
    stage.name = "Stage";
    stage.variables = {var("stage_var", "1")};
    s.environments = {stage};
    s.globals = {var("global_var", "1")};
    return s;
  }();
  snapshot = saved;
  save();
  const auto workspace_files = files_below(ws());
  const auto linked_files = files_below(linked);
  // Makes sure that the baseline really contains variables. If the lists were never written,
  // comparing files with and without a blank row would show no difference for the wrong reason.
  ASSERT_NE(read_text_file(ws() / "globals.yml").find("global_var"), std::string::npos);
  ASSERT_NE(read_text_file(linked / "opencollection.yml").find("collection_var"),
            std::string::npos);

  using Rows = std::function<std::vector<EnvVar> &(ProfileTreeSnapshot &)>;
  // Returns a reference into the snapshot passed in, as the entries of the table do, so a row
  // pushed through it changes that snapshot and not a copy.
  auto folder_of = [](ProfileTreeSnapshot &s, std::size_t c) -> std::vector<EnvVar> & {
    return std::get<FolderNode>(s.collections[c].items[0]).variables;
  };
  const std::pair<const char *, Rows> tiers[] = {{"globals", [](auto &s) -> auto &{return s.globals;
}
} // namespace
, {"a workspace environment", [](auto &s) -> auto &{return s.environments[0].variables;
}
}
, {"a managed collection's variables", [](auto &s) -> auto &{return s.collections[0].variables;
}
}
, {"a managed collection's environment",
   [](auto &s) -> auto &{return s.collections[0].environments[0].variables;
}
}
, {"a managed folder's variables", [&](auto &s) -> auto &{return folder_of(s, 0);
}
}
, {"a linked collection's variables", [](auto &s) -> auto &{return s.collections[1].variables;
}
}
, {"a linked collection's environment",
   [](auto &s) -> auto &{return s.collections[1].environments[0].variables;
}
}
, {"a linked folder's variables", [&](auto &s) -> auto &{return folder_of(s, 1);
}
}
,
}
;
// A blank row counts as blank by its empty key and value. These two differ from a new row only in
// a switch, which must not be enough to get them written.
EnvVar secret, disabled;
secret.secret = true;
disabled.enabled = false;
const std::pair<const char *, EnvVar> blanks[] = {
    {"a new row", EnvVar{}}, {"a secret one", secret}, {"a disabled one", disabled}};
// Eight tiers with three kinds of blank row make 24 rounds. The trace names the tier and the row
// when a comparison fails.
for (const auto &[tier, rows] : tiers)
  for (const auto &[what, blank] : blanks) {
    SCOPED_TRACE(std::string(tier) + ", " + what);
    snapshot = saved;
    rows(snapshot).push_back(blank);
    save();
    EXPECT_EQ(files_below(ws()), workspace_files);
    EXPECT_EQ(files_below(linked), linked_files);
    // Typed into, the row is the list's own.
    snapshot = saved;
    // A key with an empty value is no longer blank. The row belongs to a single tier, in the data
    // folder or in the linked one, so it is enough that one of the two trees differs from the
    // baseline.
    rows(snapshot).push_back(var("typed", ""));
    save();
    EXPECT_NE(files_below(ws()) == workspace_files && files_below(linked) == linked_files, true)
        << "a row with a name is written";
    // Puts the files back to the baseline, so the next round starts without the typed row and its
    // comparison depends on the blank row alone.
    snapshot = saved;
    save();
  }
}

} // namespace
