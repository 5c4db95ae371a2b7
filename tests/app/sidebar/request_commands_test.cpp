// Saving the active request into a collection, renaming saved requests and what each says.
#include "app/selvor_app.h"
#include "app/shell/tabs.h"
#include "app/sidebar/field_text.h"
#include "app/sidebar/tree_edits.h"
#include "app/startup/recording_storage.h"
#include "domain/records/library_tree.h"

#include <gtest/gtest.h>

namespace selvor::sidebar {
namespace {

// Every test starts with collection c1 holding the empty folder d1, and with one open request tab.
// The app saves into a recording storage that the fixture also holds, so saves can be counted.
class RequestCommands : public ::testing::Test {
protected:
  SelvorApp app;
  std::shared_ptr<testing::RecordingStorage> storage =
      std::make_shared<testing::RecordingStorage>();

  void SetUp() override {
    app.services.storage = storage;
    LibraryCollection shop;
    shop.id = "c1";
    shop.name = "Shop";
    FolderNode users;
    users.id = "d1";
    users.name = "Users";
    shop.items.emplace_back(users);
    app.library->push_back(shop);
    shell::new_request_tab(app.shell);
  }
  void use_request(const std::string &method, const std::string &url) {
    // Used without a null check, so it relies on the tab opened in SetUp.
    auto *tab = shell::active_request_tab_mut(app.shell);
    tab->request.method = method;
    tab->request.url = url;
  }
  const std::vector<CollectionNode> &folder() const {
    // Searched afresh on each call, because a command may replace or move the nodes. The folder d1
    // must exist, as the result is used unchecked.
    return find_folder(app.collections()[0].items, "d1")->children;
  }
  // Throws std::bad_variant_access if the node at i is not a request.
  const RequestItem &at(std::size_t i) const { return std::get<RequestItem>(folder()[i]); }
};

// The same request saved again replaces its entry, now first; a changed one goes in beside it.
TEST_F(RequestCommands, SavingIntoAFolderReplacesTheSameRequestAndAddsAChangedOne) {
  use_request("GET", "http://127.0.0.1:9/users");
  add_request_to_collection(app, "c1", "d1");
  EXPECT_EQ(app.status_message, "Added request to collection: Shop");
  ASSERT_EQ(folder().size(), 1u);
  EXPECT_EQ(at(0).name, "Collection Request");
  // A copy, since the next save replaces the entry this id belongs to.
  const std::string first_id = at(0).id;

  add_request_to_collection(app, "c1", "d1");
  EXPECT_EQ(app.status_message, "Updated request in collection: Shop");
  ASSERT_EQ(folder().size(), 1u);
  // The replacing entry has an id of its own, so an id kept from before the save no longer finds
  // it.
  EXPECT_NE(at(0).id, first_id);

  KeyValue trace;
  trace.key = "X-Trace";
  trace.value = "1";
  shell::active_request_tab_mut(app.shell)->request.headers.push_back(trace);
  add_request_to_collection(app, "c1", "d1");
  EXPECT_EQ(app.status_message, "Added request to collection: Shop");
  ASSERT_EQ(folder().size(), 2u);
  // The changed request went in first; the entry without the header is now the second.
  EXPECT_EQ(at(0).request.headers.size(), 1u);
  // The tab follows its newest entry.
  EXPECT_EQ(shell::active_request_tab(app.shell).saved_request_id, at(0).id);
  EXPECT_EQ(storage->saves(), 3);

  // A request without a URL is not saved, silently.
  app.status_message.clear();
  // A URL of spaces alone counts as none, and the number of saves stays at 3.
  use_request("GET", "   ");
  add_request_to_collection(app, "c1", "d1");
  EXPECT_EQ(folder().size(), 2u);
  EXPECT_EQ(app.status_message, "");
  EXPECT_EQ(storage->saves(), 3);
}

TEST_F(RequestCommands, RenamingARequestOrClearingItsName) {
  // The same id in a second collection is renamed too; history entries never are.
  LibraryCollection other;
  other.id = "c2";
  RequestItem copy;
  copy.id = "r1";
  copy.request.method = "POST";
  copy.request.url = "http://127.0.0.1:9/orders";
  other.items.emplace_back(copy);
  collections_mut(app).push_back(other);
  // Taken after the push_back above, which may move the collections and would leave an earlier
  // reference dangling.
  auto &users = find_folder_mut(collections_mut(app)[0].items, "d1")->children;
  users.emplace_back(copy);
  app.history.push_back(copy);

  struct Case {
    const char *text;
    const char *name;
    const char *status;
  };
  // Names are trimmed. Blank text falls back to a name built from the request, so POST with a path
  // of /orders gives "post orders". The first case sets a real name, so the next one shows it
  // being replaced.
  const Case cases[] = {
      {" Orders ", "Orders", "Renamed request: Orders"},
      {"", "post orders", "Request name cleared"},
      {"   ", "post orders", "Request name cleared"},
  };
  for (const Case &c : cases) {
    EXPECT_TRUE(rename_request(app, "r1", c.text)) << c.text;
    EXPECT_EQ(app.status_message, c.status) << c.text;
    for (const auto &col : app.collections())
      EXPECT_EQ(find_request_in_tree(col.items, "r1")->name, c.name) << c.text;
    EXPECT_EQ(app.history[0].name, "") << c.text;
  }
  // An id found in no collection is reported as false.
  EXPECT_FALSE(rename_request(app, "gone", "x"));

  // A request with nothing in its file name is named "New Request".
  for (auto &col : collections_mut(app)) {
    // These point into the tree itself, so they hold only while no node is added or removed. The
    // loop below changes fields in place.
    std::vector<RequestItem *> all;
    collect_tree_requests(col.items, all);
    for (RequestItem *r : all) {
      r->request = RequestState{};
      // Cleared separately, so the fallback name has no method to use, whatever a fresh
      // RequestState starts with.
      r->request.method.clear();
    }
  }
  rename_request(app, "r1", "");
  EXPECT_EQ(find_request_in_tree(app.collections()[1].items, "r1")->name, "New Request");

  // The rename field commits through the same rename.
  begin_request_rename(app, "r1");
  set_field_text(app, FieldKind::RequestRename, "Listed");
  EXPECT_TRUE(commit_rename(app));
  EXPECT_EQ(app.status_message, "Renamed request: Listed");
}

// The tab showing a removed request keeps its edits, no longer tied to the entry.
TEST_F(RequestCommands, RemovingARequestUntiesTheTabsShowingIt) {
  use_request("GET", "http://127.0.0.1:9/users");
  add_request_to_collection(app, "c1", "d1");
  // Copied because the entry it comes from is about to be removed.
  const std::string id = at(0).id;
  shell::active_request_tab_mut(app.shell)->request.url = "http://127.0.0.1:9/edited";
  remove_request(app, "c1", id);
  EXPECT_TRUE(folder().empty());
  EXPECT_EQ(app.status_message, "Removed request from collection: Shop");
  const auto &tab = shell::active_request_tab(app.shell);
  EXPECT_FALSE(tab.saved_request_id);
  // Only the link to the entry is dropped; the tab still remembers its collection.
  EXPECT_EQ(tab.collection_id, "c1");
  EXPECT_EQ(tab.request.url, "http://127.0.0.1:9/edited");
}

// Each rename runs in three steps: begin picks the target, the field receives the text, and commit
// applies it. The text is trimmed, so " Store " becomes "Store".
TEST_F(RequestCommands, CollectionAndFolderRenamesNameWhatTheyRenamed) {
  begin_collection_rename(app, "c1");
  set_field_text(app, FieldKind::CollectionRename, " Store ");
  EXPECT_TRUE(commit_rename(app));
  EXPECT_EQ(app.status_message, "Renamed collection: Store");
  begin_folder_rename(app, "c1", "d1");
  set_field_text(app, FieldKind::FolderRename, "Admins");
  EXPECT_TRUE(commit_rename(app));
  EXPECT_EQ(app.status_message, "Renamed folder: Admins");
  // A blank name keeps the old one.
  begin_folder_rename(app, "c1", "d1");
  set_field_text(app, FieldKind::FolderRename, "  ");
  // False means nothing was renamed, which the folder's unchanged name confirms.
  EXPECT_FALSE(commit_rename(app));
  EXPECT_EQ(find_folder(app.collections()[0].items, "d1")->name, "Admins");
}

} // namespace
} // namespace selvor::sidebar
