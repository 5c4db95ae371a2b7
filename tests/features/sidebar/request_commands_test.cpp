// Saving the active request into a collection, renaming saved requests and what each says.
#include "app/selvor_app.h"
#include "app/startup/recording_storage.h"
#include "domain/records/library_tree.h"
#include "features/sidebar/sidebar_field_text.h"
#include "features/sidebar/tree_edits.h"
#include "shell/tabs.h"

#include <gtest/gtest.h>

namespace selvor::sidebar {
namespace {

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
    auto *tab = shell::active_request_tab_mut(app.shell);
    tab->request.method = method;
    tab->request.url = url;
  }
  const std::vector<CollectionNode> &folder() const {
    return find_folder(app.collections()[0].items, "d1")->children;
  }
  const RequestItem &at(std::size_t i) const { return std::get<RequestItem>(folder()[i]); }
};

// The same request saved again replaces its entry, now first; a changed one goes in beside it.
TEST_F(RequestCommands, SavingIntoAFolderReplacesTheSameRequestAndAddsAChangedOne) {
  use_request("GET", "http://127.0.0.1:9/users");
  add_request_to_collection(app, "c1", "d1");
  EXPECT_EQ(app.status_message, "Added request to collection: Shop");
  ASSERT_EQ(folder().size(), 1u);
  EXPECT_EQ(at(0).name, "Collection Request");
  const std::string first_id = at(0).id;

  add_request_to_collection(app, "c1", "d1");
  EXPECT_EQ(app.status_message, "Updated request in collection: Shop");
  ASSERT_EQ(folder().size(), 1u);
  EXPECT_NE(at(0).id, first_id);

  KeyValue trace;
  trace.key = "X-Trace";
  trace.value = "1";
  shell::active_request_tab_mut(app.shell)->request.headers.push_back(trace);
  add_request_to_collection(app, "c1", "d1");
  EXPECT_EQ(app.status_message, "Added request to collection: Shop");
  ASSERT_EQ(folder().size(), 2u);
  EXPECT_EQ(at(0).request.headers.size(), 1u);
  EXPECT_EQ(shell::active_request_tab(app.shell).saved_request_id, at(0).id);
  EXPECT_EQ(storage->saves(), 3);

  // A request without a URL is not saved, silently.
  app.status_message.clear();
  use_request("GET", "   ");
  add_request_to_collection(app, "c1", "d1");
  EXPECT_EQ(folder().size(), 2u);
  EXPECT_EQ(app.status_message, "");
  EXPECT_EQ(storage->saves(), 3);
}

// Equal in method, URL, headers, body and auth but not in its script: another request, kept.
TEST_F(RequestCommands, ARequestDifferingOnlyInItsScriptIsKeptBesideTheSaved) {
  use_request("GET", "http://127.0.0.1:9/users");
  add_request_to_collection(app, "c1", "d1");
  RuntimeScript script;
  script.kind = ScriptKind::tests;
  script.code = "test(\"ok\", || assert(true));";
  shell::active_request_tab_mut(app.shell)->request.runtime.scripts.push_back(script);
  add_request_to_collection(app, "c1", "d1");
  EXPECT_EQ(app.status_message, "Added request to collection: Shop");
  ASSERT_EQ(folder().size(), 2u);
  EXPECT_EQ(at(0).request.runtime.scripts.size(), 1u);
  EXPECT_TRUE(at(1).request.runtime.scripts.empty());
}

// Requests of the folder equal in content to the one saved are the user's own and stay, named
// or not: only the entry the tab was saved as is replaced, and keeps its name.
TEST_F(RequestCommands, SavingReplacesOnlyTheTabsOwnEntry) {
  use_request("GET", "http://127.0.0.1:9/users");
  auto &users = find_folder_mut(collections_mut(app)[0].items, "d1")->children;
  for (const char *name : {"List users", "Users again"}) {
    RequestItem r;
    r.id = std::string("saved-") + name;
    r.name = name;
    r.request = shell::active_request_tab(app.shell).request;
    users.emplace_back(r);
  }
  add_request_to_collection(app, "c1", "d1");
  EXPECT_EQ(app.status_message, "Added request to collection: Shop");
  ASSERT_EQ(folder().size(), 3u);
  EXPECT_EQ(at(1).name, "List users");
  EXPECT_EQ(at(2).name, "Users again");

  add_request_to_collection(app, "c1", "d1");
  EXPECT_EQ(app.status_message, "Updated request in collection: Shop");
  ASSERT_EQ(folder().size(), 3u);
  EXPECT_EQ(at(1).name, "List users");

  // A tab showing "Users again" replaces that one alone, under its name.
  shell::active_request_tab_mut(app.shell)->saved_request_id = "saved-Users again";
  add_request_to_collection(app, "c1", "d1");
  EXPECT_EQ(app.status_message, "Updated request in collection: Shop");
  ASSERT_EQ(folder().size(), 3u);
  EXPECT_EQ(at(0).name, "Users again");
  EXPECT_EQ(at(1).name, "Collection Request");
  EXPECT_EQ(at(2).name, "List users");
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
  auto &users = find_folder_mut(collections_mut(app)[0].items, "d1")->children;
  users.emplace_back(copy);
  app.history.push_back(copy);

  struct Case {
    const char *text;
    const char *name;
    const char *status;
  };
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
  EXPECT_FALSE(rename_request(app, "gone", "x"));

  // A request with nothing in its file name is named "New Request".
  for (auto &col : collections_mut(app)) {
    std::vector<RequestItem *> all;
    collect_tree_requests(col.items, all);
    for (RequestItem *r : all) {
      r->request = RequestState{};
      r->request.method.clear();
    }
  }
  rename_request(app, "r1", "");
  EXPECT_EQ(find_request_in_tree(app.collections()[1].items, "r1")->name, "New Request");

  // The rename field commits through the same rename; an automatic name starts it empty.
  begin_request_rename(app, "r1");
  EXPECT_EQ(field_text(app, FieldKind::RequestRename), "");
  set_field_text(app, FieldKind::RequestRename, "Listed");
  EXPECT_TRUE(commit_rename(app));
  EXPECT_EQ(app.status_message, "Renamed request: Listed");
}

// The tab showing a removed request keeps its edits, no longer tied to the entry.
TEST_F(RequestCommands, RemovingARequestUntiesTheTabsShowingIt) {
  use_request("GET", "http://127.0.0.1:9/users");
  add_request_to_collection(app, "c1", "d1");
  const std::string id = at(0).id;
  shell::active_request_tab_mut(app.shell)->request.url = "http://127.0.0.1:9/edited";
  remove_request(app, "c1", id);
  EXPECT_TRUE(folder().empty());
  EXPECT_EQ(app.status_message, "Removed request from collection: Shop");
  const auto &tab = shell::active_request_tab(app.shell);
  EXPECT_FALSE(tab.saved_request_id);
  EXPECT_EQ(tab.collection_id, "c1");
  EXPECT_EQ(tab.request.url, "http://127.0.0.1:9/edited");
}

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
  EXPECT_FALSE(commit_rename(app));
  EXPECT_EQ(find_folder(app.collections()[0].items, "d1")->name, "Admins");
}

// In a linked collection a folder's id is its place on disk, so a rename moves it and every id
// below it; a collection in the data folder keeps its ids.
TEST_F(RequestCommands, RenamingAFolderOfALinkedCollectionMovesItsIds) {
  struct Case {
    const char *what;
    const char *folder_id;
    bool linked;
    const char *rename_to;
    const char *new_id;
    const char *request_id;
  };
  const Case cases[] = {
      {"linked", "oc-folder-users", true, "Admin Users", "oc-folder-admin-users",
       "oc-admin-users/list.yml"},
      {"linked, slug of a sibling", "oc-folder-users", true, "Orders", "oc-folder-orders-1",
       "oc-orders-1/list.yml"},
      {"linked, a UUID id", "4b9e", true, "Admin Users", "oc-folder-admin-users",
       "oc-users/list.yml"},
      {"in the data folder", "oc-folder-users", false, "Admin Users", "oc-folder-users",
       "oc-users/list.yml"},
  };
  for (const Case &k : cases) {
    SelvorApp a;
    a.services.storage = storage;
    LibraryCollection c;
    c.id = "l1";
    if (k.linked)
      c.linked_path = "/tmp/l1";
    FolderNode users, orders, deeper;
    users.id = k.folder_id;
    users.name = "Users";
    deeper.id = "oc-folder-users/archive";
    deeper.name = "archive";
    RequestItem list;
    list.id = "oc-users/list.yml";
    users.children.emplace_back(list);
    users.children.emplace_back(deeper);
    orders.id = "oc-folder-orders";
    orders.name = "Orders";
    c.items.emplace_back(users);
    c.items.emplace_back(orders);
    a.library->push_back(c);
    a.expanded_collections.insert(k.folder_id);
    shell::new_request_tab(a.shell);
    shell::active_request_tab_mut(a.shell)->collection_id = "l1";
    shell::active_request_tab_mut(a.shell)->saved_request_id = "oc-users/list.yml";

    begin_folder_rename(a, "l1", k.folder_id);
    set_field_text(a, FieldKind::FolderRename, k.rename_to);
    ASSERT_TRUE(commit_rename(a)) << k.what;
    const auto &items = a.collections()[0].items;
    const FolderNode *renamed = find_folder(items, k.new_id);
    ASSERT_NE(renamed, nullptr) << k.what;
    EXPECT_EQ(renamed->name, k.rename_to) << k.what;
    EXPECT_NE(find_request_in_tree(items, k.request_id), nullptr) << k.what;
    EXPECT_TRUE(a.expanded_collections.contains(k.new_id)) << k.what;
    EXPECT_EQ(shell::active_request_tab(a.shell).saved_request_id, k.request_id) << k.what;
    const bool moved_below = std::string_view(k.request_id) != "oc-users/list.yml";
    EXPECT_EQ(find_folder(items, "oc-folder-users/archive") == nullptr, moved_below) << k.what;
    EXPECT_EQ(a.status_message, std::string("Renamed folder: ") + k.rename_to) << k.what;
  }
}

} // namespace
} // namespace selvor::sidebar
