/*
 * Runs workspace sync end to end against a Git daemon peer: a started window connects, pushes and
 * pulls, and the tests compare what the branch, the peer's bare repository and the reloaded
 * collections hold. A second machine is imitated by one data folder that loses the collection, the
 * clone and the bases between a stop and a start. The preview tests push first to get an empty
 * list as the baseline, then change files or app state and check which entries appear. Pushes and
 * pulls finish in the background, so settle_sync has to run before a result is read.
 */
#include "app/new_collection.h"
#include "app/services/app_services.h"
#include "app/services/collection_storage_services.h"
#include "domain/persistence/data_layout.h"
#include "domain/sync/sync_export.h"
#include "domain/sync/sync_files.h"
#include "domain/sync/sync_git.h"
#include "features/sync/app_git_sync.h"
#include "features/sync/change_preview.h"
#include "features/sync/pull_apply.h"
#include "features/sync/sync_entry_labels.h"
#include "features/sync/synced_tree.h"

#include "support/git_peers.h"
#include "support/session_keyring.h"
#include "tests/features/sidebar/started_window.h"
#include "tests/features/sync/sync_test_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <map>
#include <thread>

namespace selvor::sync {
namespace {

namespace fs = std::filesystem;
using selvor::testing::StartedWindow;
using namespace selvor::sync::testing;

// The same data folder as another machine that never had the collection, its clone and bases
// gone.
void restart_without_collection(StartedWindow &w, const std::string &id) {
  // The collection leaves memory and the saved tree while the app still runs; otherwise the
  // restart would load it again from the profile.
  std::erase_if(collections_mut(w.app()), [&](const LibraryCollection &c) { return c.id == id; });
  w.app().services.storage->save_profile_tree(w.app());
  // The folders are deleted only between stop and start, while no running window uses them.
  // Callers fetch w.app() again afterwards instead of reusing a reference from before the restart.
  w.stop();
  fs::remove_all(w.data() / "linked-collections");
  fs::remove_all(sync_clone_dir(w.data()));
  fs::remove(sync_bases_path(w.data()));
  w.start();
}

// Full round trip of a collection without environments: made, pushed, read from the branch, lost,
// then pulled back. Both the branch and the pulled copy must show the same request URL.
TEST(SyncCollections, ACollectionInTheProgramsOwnFolderReachesTheBranchAndComesBack) {
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  auto &app = w.app();
  new_collection(app);
  ASSERT_FALSE(app.collections().empty());
  // A copy, not a reference: its id is still needed after the restart has replaced the app's
  // collections.
  const LibraryCollection made = app.collections().back();
  // Precondition of the whole test: only a collection inside the program's own folder takes part
  // in the sync.
  ASSERT_TRUE(is_own_collection_folder(w.data(), made.linked_path)) << made.linked_path;
  collections_mut(app).back().items.push_back(sent_request("r-1", "http://127.0.0.1:9/orders"));
  app.services.storage->save_profile_tree(app);
  connect_to(w, peer->url());
  // The returned true says only that the push was accepted. Its outcome is known after
  // settle_sync, through the status message, with the view's message printed on failure.
  ASSERT_TRUE(app.services.git_sync->push_sync_workspace(app, SyncPushMode::manual));
  auto v = settle_sync(w);
  ASSERT_EQ(app.status_message, "Sync push complete") << v.message.value_or("");

  // What the branch holds reads back as the same collection with its request.
  ASSERT_TRUE(checkout_sync_branch(sync_clone_dir(w.data()), *app.active_workspace_id));
  // The result has two layers, the read itself and the tree inside it, and both must be present
  // before the double dereference below.
  auto read = read_synced_tree(sync_clone_dir(w.data()));
  ASSERT_TRUE(read && *read);
  const auto &pulled = (**read).collections;
  auto it = std::find_if(pulled.begin(), pulled.end(),
                         [&](const LibraryCollection &c) { return c.id == made.id; });
  ASSERT_NE(it, pulled.end());
  EXPECT_EQ(it->name, "New Collection");
  // The size is asserted before items[0] is touched, and std::get would throw if the item were not
  // a RequestItem.
  ASSERT_EQ(it->items.size(), 1u);
  EXPECT_EQ(std::get<RequestItem>(it->items[0]).request.url, "http://127.0.0.1:9/orders");

  // A second machine that has none of it gets it by a pull.
  restart_without_collection(w, made.id);
  // Proves that the restart really lost the collection; without this, the check after the pull
  // could pass on a leftover copy.
  ASSERT_TRUE(std::none_of(w.app().collections().begin(), w.app().collections().end(),
                           [&](const LibraryCollection &c) { return c.id == made.id; }));
  w.app().services.git_sync->pull_sync_workspace(w.app(), false);
  v = settle_sync(w);
  EXPECT_EQ(w.app().status_message, "Sync pull complete") << v.message.value_or("");
  auto back = std::find_if(w.app().collections().begin(), w.app().collections().end(),
                           [&](const LibraryCollection &c) { return c.id == made.id; });
  ASSERT_NE(back, w.app().collections().end());
  ASSERT_EQ(back->items.size(), 1u);
  EXPECT_EQ(std::get<RequestItem>(back->items[0]).request.url, "http://127.0.0.1:9/orders");
}

// Turns on environment encryption for the window's workspace with a new password.
void set_up_encryption(StartedWindow &w) {
  // The dialog goes through two confirmed steps, and each state is asserted before the next input.
  // A failed ASSERT leaves only this helper, not the test that called it.
  auto &sync = *w.app().services.git_sync;
  sync.check_branch_env_key(w.app());
  ASSERT_EQ(settle_sync(w).state, 7);
  w.app().shell.field_texts[FieldKind::SyncEnvPassword] = "correct horse";
  w.app().shell.field_texts[FieldKind::SyncEnvPasswordConfirm] = "correct horse";
  sync.confirm_sync_dialog(w.app());
  ASSERT_EQ(settle_sync(w).state, 10);
  sync.confirm_sync_dialog(w.app());
}

// Returns a pointer into the app's own collections, or null when the id is absent. It holds only
// until that list changes or the window restarts, so the test below looks it up anew each time.
const LibraryCollection *collection_with_id(const SelvorApp &app, const std::string &id) {
  for (const auto &c : app.collections())
    if (c.id == id)
      return &c;
  return nullptr;
}

// As the round trip above, but with an environment: it must be listed by the preview, lie
// encrypted on the branch and come back readable.
TEST(SyncCollections, TheEnvironmentsOfACollectionInTheProgramsOwnFolderGoSealedAndComeBack) {
  // Started ahead of the window and the encryption setup, because the key is later read back
  // through stored_env_key, and again after a restart.
  support::start_session_keyring();
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  new_collection(w.app());
  const std::string id = w.app().collections().back().id;
  CollectionEnvironment staging;
  staging.name = "Staging";
  // One plain and one secret variable, because both values are searched for later: encryption has
  // to cover the whole environment, not just rows marked secret.
  staging.variables = {{.key = "base_url", .value = "http://127.0.0.1:9/staging", .kind = {}},
                       {.key = "token", .value = "SAMPLE-SECRET", .secret = true, .kind = {}}};
  collections_mut(w.app()).back().environments.push_back(staging);
  collections_mut(w.app()).back().items.push_back(sent_request("r-1", "http://127.0.0.1:9/a"));
  w.app().services.storage->save_profile_tree(w.app());
  w.flush();
  // Read back as the storage keeps it, under the id it gives the folder's file.
  w.stop();
  w.start();
  // After a start a collection may hold only its header, so this polls up to 500 times with 10 ms
  // pauses, at least 5 seconds in the worst case. The loop also ends if the collection is missing;
  // the asserts below tell the two outcomes apart.
  for (int i = 0;
       i < 500 && collection_with_id(w.app(), id) && collection_with_id(w.app(), id)->header_only;
       ++i) {
    w.settle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(collection_with_id(w.app(), id));
  ASSERT_EQ(collection_with_id(w.app(), id)->environments.size(), 1u);
  ASSERT_EQ(collection_with_id(w.app(), id)->environments[0].variables.at(1).value,
            "SAMPLE-SECRET");
  connect_to(w, peer->url());
  set_up_encryption(w);
  auto &app = w.app();

  // The next push carries the environment, grouped under its collection's name.
  auto preview = preview_changes_job(
      w.data(), *app.active_workspace_id, "work--" + *app.active_workspace_id,
      load_sync_remote(sync_remote_path(w.data()))->scope,
      stored_env_key(app, *app.active_workspace_id), true, own_linked_collections(app).get());
  ASSERT_TRUE(preview) << preview.error();
  // Looked up by collection id, so that the category and the group label remain for the checks
  // below to prove.
  auto env = std::ranges::find_if(*preview, [&](const SyncEntry &e) { return e.collection == id; });
  ASSERT_NE(env, preview->end());
  EXPECT_EQ(env->category, "Environments");
  EXPECT_EQ(sync_entry_group_label(app, *env), "New Collection");

  ASSERT_TRUE(app.services.git_sync->push_sync_workspace(app, SyncPushMode::manual));
  auto v = settle_sync(w);
  ASSERT_EQ(app.status_message, "Sync push complete") << v.message.value_or("");
  // On the branch, sealed: no object of the repository holds a value in the clear.
  auto files = run_sync_git(peer->bare(), {"ls-tree", "-r", "--name-only",
                                           persistence::path_safe_name(*app.active_workspace_id)});
  ASSERT_TRUE(files) << files.error();
  // The folder joins a lower-case, hyphenated form of the name with the id: "New Collection"
  // becomes "new-collection--" followed by the id.
  const std::string own_folder = "collections/new-collection--" + id + "/environments/";
  EXPECT_NE(files->find(own_folder), std::string::npos) << *files;
  // Prints the unpacked content of every object in the repository, including those no branch
  // reaches, so a plain text search would also find a value left in an earlier commit.
  auto objects = run_sync_git(peer->bare(), {"cat-file", "--batch-all-objects", "--batch"});
  ASSERT_TRUE(objects) << objects.error();
  for (const char *clear : {"SAMPLE-SECRET", "127.0.0.1:9/staging"})
    EXPECT_EQ(objects->find(clear), std::string::npos) << clear;

  // A machine without the collection (the key kept) gets it back with its environment.
  restart_without_collection(w, id);
  ASSERT_FALSE(collection_with_id(w.app(), id));
  w.app().services.git_sync->pull_sync_workspace(w.app(), false);
  v = settle_sync(w);
  EXPECT_EQ(w.app().status_message, "Sync pull complete") << v.message.value_or("");
  const LibraryCollection *back = collection_with_id(w.app(), id);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->environments.size(), 1u);
  EXPECT_EQ(back->environments[0].name, "Staging");
  // A map makes the comparison independent of row order. It compares keys and values only, not the
  // secret flag.
  std::map<std::string, std::string> values;
  for (const EnvVar &row : back->environments[0].variables)
    values[row.key] = row.value;
  EXPECT_EQ(values, (std::map<std::string, std::string>{{"base_url", "http://127.0.0.1:9/staging"},
                                                        {"token", "SAMPLE-SECRET"}}));
}

// None of these folders is created, so the answer rests on the paths alone. "Orders 1/../Orders 2"
// resolves to a folder inside linked-collections and counts as own, while
// "linked-collections/../elsewhere" resolves outside it and does not. The two parent folders
// themselves and an empty path are not own either.
TEST(SyncCollections, AFolderOfTheUsersStaysOutOfTheSync) {
  support::TempDir dir;
  const fs::path data = dir.path() / "data";
  struct Case {
    fs::path folder;
    bool own;
  } cases[] = {
      {data / "linked-collections" / "Orders", true},
      {data / "linked-collections" / "Orders 1" / ".." / "Orders 2", true},
      {data / "linked-collections", false},
      {data / "linked-collections" / ".." / "elsewhere", false},
      {data / "imported-collections" / "Conduit", true},
      {data / "imported-collections", false},
      {dir.path() / "projects" / "api", false},
      {{}, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(is_own_collection_folder(data, c.folder.string()), c.own) << c.folder;
}

// Edits the sync was not told of (another program's, at the file's length and time) are
// listed all the same, and so are the file put back, the file removed and a folder added,
// renamed or removed. Each preview lists what one made without the last one's index would.
TEST(SyncPreview, AChangeMadeOutsideTheProgramIsListedWhateverTheFilesTimes) {
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  auto &app = w.app();
  app.history.insert(app.history.begin(), sent_request("h-1", "http://127.0.0.1:9/one"));
  app.services.storage->save_profile_tree(app);
  w.flush();
  connect_to(w, peer->url());
  ASSERT_TRUE(app.services.git_sync->push_sync_workspace(app, SyncPushMode::manual));
  settle_sync(w);
  const std::string branch = *app.active_workspace_id;
  auto preview = [&] {
    return preview_changes_job(w.data(), branch, "work--" + branch, SyncScope{}, std::nullopt);
  };
  // The kept indexes gone, a preview stages everything again.
  auto preview_afresh = [&] {
    // With an error code, a missing tmp folder gives an empty loop instead of an exception. Paths
    // are collected first and removed afterwards, so the tree does not change under the iterator.
    std::error_code ec;
    std::vector<fs::path> indexes;
    for (const auto &e : fs::recursive_directory_iterator(w.data() / "local" / "tmp", ec))
      if (e.path().filename() == "index" &&
          e.path().parent_path().filename().string().starts_with("kept-preview-"))
        indexes.push_back(e.path());
    for (const auto &index : indexes)
      fs::remove(index, ec);
    return preview();
  };
  // Baseline: right after the push nothing differs, so whatever a case lists below comes from that
  // case's change or an earlier one.
  auto first = preview();
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(first->empty()) << first->front().category;

  const fs::path ws = w.data() / "profile" / "workspaces" / ("work--" + branch);
  // Found by its stem, so the test does not depend on the extension or on subfolders of history.
  fs::path file;
  for (const auto &e : fs::recursive_directory_iterator(ws / "history"))
    if (e.path().stem() == "h-1")
      file = e.path();
  ASSERT_FALSE(file.empty());
  const std::string was = support::read_text_file(file);
  std::string edited = was;
  const auto at = edited.find("/one");
  ASSERT_NE(at, std::string::npos);
  // "/one" and "/two" are both four characters, so the file keeps its length.
  edited.replace(at, 4, "/two");
  auto rewrite = [&](const std::string &text) {
    // The time is read before the write and set back after it; together with the equal length,
    // neither size nor modification time gives the edit away.
    const auto time = fs::last_write_time(file);
    support::write_text_file(file, text);
    fs::last_write_time(file, time);
  };
  const fs::path folder = ws / "collections" / "c--1" / "f";
  auto add_folder = [&] {
    fs::create_directories(folder);
    support::write_text_file(folder / "a.yml", "name: a\n");
    support::write_text_file(folder / "b.yml", "name: b\n");
  };
  // The cases build on each other and must keep this order: the rename needs the added folder, the
  // file removal needs its new name "g", and removing the parent "c--1" returns the tree to the
  // pushed state, hence listed is false there.
  struct Case {
    const char *name;
    std::function<void()> change;
    // The change expected for entry h-1, or nullopt when no history entry may appear. The folder
    // cases have nullopt here and still list something.
    std::optional<EntryChange> history;
    // Anything listed at all.
    bool listed;
  } cases[] = {
      {"edited", [&] { rewrite(edited); }, EntryChange::changed, true},
      {"put back", [&] { rewrite(was); }, std::nullopt, false},
      {"a folder added", add_folder, std::nullopt, true},
      {"the folder renamed", [&] { fs::rename(folder, folder.parent_path() / "g"); }, std::nullopt,
       true},
      {"a file of it removed", [&] { fs::remove(folder.parent_path() / "g" / "a.yml"); },
       std::nullopt, true},
      {"the folder removed", [&] { fs::remove_all(folder.parent_path()); }, std::nullopt, false},
      {"removed", [&] { fs::remove(file); }, EntryChange::removed, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    // The preview that may use the kept index runs first; preview_afresh then deletes that index
    // and works from nothing. Swapped, the first result would no longer test an index left from
    // before the change.
    auto entries = preview();
    ASSERT_TRUE(entries) << entries.error();
    auto afresh = preview_afresh();
    ASSERT_TRUE(afresh) << afresh.error();
    // Compares whole lists, so the order of the entries has to agree too.
    EXPECT_EQ(*entries, *afresh);
    EXPECT_EQ(!entries->empty(), c.listed);
    std::vector<SyncEntry> history;
    std::copy_if(entries->begin(), entries->end(), std::back_inserter(history),
                 [](const SyncEntry &e) { return e.category == "History"; });
    if (!c.history) {
      EXPECT_TRUE(history.empty());
      continue;
    }
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].id, "h-1");
    EXPECT_EQ(history[0].change, *c.history);
  }
}

// Follows one workspace through the preview: all added before the first push, empty after it, then
// exactly the two later edits, and finally filtered by scope.
TEST(SyncPreview, ListsWhatAPushWouldChange) {
  auto peer = support::GitDaemonPeer::start();
  StartedWindow w;
  auto &app = w.app();
  app.history.insert(app.history.begin(), sent_request("h-1", "http://127.0.0.1:9/one"));
  connect_to(w, peer->url());
  const std::string branch = *app.active_workspace_id;
  SyncScope scope;
  auto before = preview_changes_job(w.data(), branch, "work--" + branch, scope, std::nullopt);
  ASSERT_TRUE(before) << before.error();
  // Nothing pushed yet: every file is added, the history entry among them.
  auto is_history = [](const SyncEntry &e) { return e.category == "History"; };
  auto h = std::find_if(before->begin(), before->end(), is_history);
  ASSERT_NE(h, before->end());
  EXPECT_EQ(h->change, EntryChange::added);
  EXPECT_EQ(h->id, "h-1");

  ASSERT_TRUE(app.services.git_sync->push_sync_workspace(app, SyncPushMode::manual));
  settle_sync(w);
  auto after = preview_changes_job(w.data(), branch, "work--" + branch, scope, std::nullopt);
  ASSERT_TRUE(after) << after.error();
  EXPECT_TRUE(after->empty()) << after->size() << " " << after->front().category;

  // A changed history entry and a changed setting.
  app.history[0].request.url = "http://127.0.0.1:9/two";
  // Toggled rather than set to a fixed value, so it is a change whatever the default is.
  app.settings.compact_sidebar = !app.settings.compact_sidebar;
  app.services.storage->save_profile_tree(app);
  w.flush();
  auto changed = preview_changes_job(w.data(), branch, "work--" + branch, scope, std::nullopt);
  ASSERT_TRUE(changed) << changed.error();
  // The count is asserted before indexing, and the checks below rely on History being listed ahead
  // of Settings.
  ASSERT_EQ(changed->size(), 2u);
  EXPECT_EQ((*changed)[0].category, "History");
  EXPECT_EQ((*changed)[0].change, EntryChange::changed);
  EXPECT_EQ((*changed)[1].category, "Settings");
  ASSERT_EQ((*changed)[1].details.size(), 1u);
  EXPECT_EQ((*changed)[1].details[0].key, "compact_sidebar");

  // History unticked: its change is not listed; nothing ticked: nothing at all.
  scope.history = false;
  auto unticked = preview_changes_job(w.data(), branch, "work--" + branch, scope, std::nullopt);
  ASSERT_TRUE(unticked);
  EXPECT_TRUE(std::none_of(unticked->begin(), unticked->end(), is_history));
  EXPECT_TRUE(preview_changes_job(w.data(), branch, "work--" + branch,
                                  SyncScope{false, false, false, false, false}, std::nullopt)
                  ->empty());
  // The clone's own branch, index and work tree are untouched, and no scratch is left.
  EXPECT_TRUE(run_sync_git(sync_clone_dir(w.data()), {"diff", "--quiet", "HEAD"}));
  // A missing tmp folder gives an empty loop. The prefix must start the name, so the indexes kept
  // under "kept-preview-" are allowed to stay.
  std::error_code ec;
  for (const auto &e : fs::recursive_directory_iterator(w.data() / "local" / "tmp", ec))
    EXPECT_FALSE(e.path().filename().string().starts_with("preview-")) << e.path();
}

// Works on hand-made entries, with no window or repository.
TEST(SyncPreview, TheCloseSummaryCountsByCategoryAndSetting) {
  auto entry = [](std::string category, EntryChange change,
                  std::vector<SettingDifference> details = {}) {
    SyncEntry e;
    e.category = std::move(category);
    e.change = change;
    e.details = std::move(details);
    return e;
  };
  const std::vector<SyncEntry> entries{
      entry("Requests", EntryChange::added),
      entry("Settings", EntryChange::changed,
            {{"animations", "false", "true"},
             {"theme", "Light", "Dark"},
             {"show_kv_notes", "true", std::nullopt}}),
      entry("Requests", EntryChange::changed),
      entry("History", EntryChange::removed),
  };
  // Groups come out in order of first appearance, and the two Requests entries merge into one
  // added and one modified. Settings are counted by their details, not by entry: animations and
  // theme have both values and give 2 modified, while show_kv_notes lacks the last value and gives
  // 1 added.
  const auto summary = summarize_sync_entries(entries);
  ASSERT_EQ(summary.size(), 3u);
  EXPECT_EQ(summary[0].name, "Requests");
  EXPECT_EQ(summary[0].added, 1u);
  EXPECT_EQ(summary[0].modified, 1u);
  EXPECT_EQ(summary[1].name, "Settings");
  EXPECT_EQ(summary[1].added, 1u);
  EXPECT_EQ(summary[1].modified, 2u);
  EXPECT_EQ(summary[2].name, "History");
  EXPECT_EQ(summary[2].deleted, 1u);
}

} // namespace
} // namespace selvor::sync
