// The request view's collection picker: its rows and options for a query, the highlight, and
// filing the active request into a collection or folder, on disk.
#include "domain/records/library_tree.h"
#include "features/sidebar/collection_picker.h"
#include "features/sidebar/sidebar_field_text.h"
#include "shell/tabs.h"
#include "support/process.h"
#include "tests/features/sidebar/started_window.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace selvor::sidebar {
namespace {

namespace fs = std::filesystem;
using Kind = CollectionMenuEntry::Kind;

RequestItem request(std::string id) {
  RequestItem r;
  r.id = std::move(id);
  r.request.url = "https://example.test/" + r.id;
  return r;
}

FolderNode folder(std::string id, std::string name, std::vector<CollectionNode> children = {}) {
  FolderNode f;
  f.id = std::move(id);
  f.name = std::move(name);
  f.children = std::move(children);
  return f;
}

// Shop: Users (Admins (Deep Ops), one request), Orders, one request. Billing: two requests,
// no folders. Émile: empty.
void fill_library(SelvorApp &app) {
  LibraryCollection shop;
  shop.id = "c1";
  shop.name = "Shop";
  shop.items = {
      folder("d1", "Users",
             {folder("d2", "Admins", {folder("d3", "Deep Ops", {request("r1")})}), request("r2")}),
      folder("d4", "Orders"), request("r3")};
  LibraryCollection billing;
  billing.id = "c2";
  billing.name = "Billing";
  billing.items = {request("r4"), request("r5")};
  LibraryCollection accented;
  accented.id = "c3";
  accented.name = "\u00c9mile";
  app.library->push_back(shop);
  app.library->push_back(billing);
  app.library->push_back(accented);
}

// "Shop 4 open", "  Users 2", ... : the name, the count, a collection's state.
std::vector<std::string> described(const SelvorApp &app, const CollectionPickerList &list) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < list.rows.size(); ++i) {
    const auto &row = list.rows[i];
    auto target = resolve_collection_picker_row(app, list, i);
    if (!target) {
      out.push_back("?");
      continue;
    }
    const LibraryCollection *c = nullptr;
    for (const auto &x : app.collections())
      if (x.id == target->collection_id)
        c = &x;
    if (row.kind == CollectionPickerRow::Kind::collection)
      out.push_back(fmt::format("{} {}{}", c->name, row.request_count,
                                !row.has_folders ? ""
                                : row.expanded   ? " open"
                                                 : " shut"));
    else
      out.push_back(fmt::format("{}{} {}", std::string(2 * row.depth, ' '),
                                find_folder(c->items, *target->folder_id)->name,
                                row.request_count));
  }
  return out;
}

std::vector<Kind> option_kinds(const SelvorApp &app) {
  std::vector<Kind> out;
  for (const auto &e : collection_menu_entries(app, collection_picker_rows(app).rows.size()))
    if (e.kind != Kind::row)
      out.push_back(e.kind);
  return out;
}

TEST(CollectionPicker, RowsAndCreateOptionsFollowTheQuery) {
  using V = std::vector<std::string>;
  struct Case {
    const char *query;
    bool shop_open;
    bool project_view;
    V rows;
    std::vector<Kind> creates;
  } cases[] = {
      // Folders only under a collection whose chevron was opened.
      {"", false, false, {"Shop 3 shut", "Billing 2", "\u00c9mile 0"}, {}},
      {"",
       true,
       false,
       {"Shop 3 open", "  Users 2", "    Admins 1", "      Deep Ops 1", "  Orders 0", "Billing 2",
        "\u00c9mile 0"},
       {}},
      // Blanks and ASCII capitals do not matter; a folder three down shows its way there only.
      {"  DEEP ",
       false,
       false,
       {"Shop 3 open", "  Users 2", "    Admins 1", "      Deep Ops 1"},
       {Kind::create_collection}},
      // A collection found by its name lists all its folders.
      {"shop",
       false,
       false,
       V{"Shop 3 open", "  Users 2", "    Admins 1", "      Deep Ops 1", "  Orders 0"},
       {}},
      {"BILLING", false, false, {"Billing 2"}, {}},
      {"billings", false, false, {}, {Kind::create_collection}},
      // A capital outside ASCII matches only itself.
      {"\u00c9", false, false, {"\u00c9mile 0"}, {Kind::create_collection}},
      {"\u00e9", false, false, {}, {Kind::create_collection}},
      // "new folder" in any case offers a folder and never a collection named so.
      {" New FOLDER ", false, false, {}, {Kind::new_folder}},
      // The project view lists its collection alone.
      {"", false, true, {"Billing 2"}, {}},
      {"shop", false, true, {}, {Kind::create_collection}},
      {"billing", false, true, {"Billing 2"}, {}},
  };
  for (const auto &c : cases) {
    SelvorApp app;
    fill_library(app);
    if (c.shop_open)
      app.sidebar.picker_expanded.insert("c1");
    if (c.project_view) {
      app.sidebar_view = SidebarView::project;
      app.project_collection_id = "c2";
    }
    set_field_text(app, FieldKind::NewCollection, c.query);
    EXPECT_EQ(described(app, collection_picker_rows(app)), c.rows) << '"' << c.query << '"';
    EXPECT_EQ(option_kinds(app), c.creates) << '"' << c.query << '"';
  }
}

TEST(CollectionPicker, RowKeysAndPathsNameTheirNodes) {
  SelvorApp app;
  fill_library(app);
  app.sidebar.picker_expanded.insert("c1");
  auto list = collection_picker_rows(app);
  ASSERT_EQ(list.rows.size(), 7u);
  EXPECT_EQ(list.keys[0], sidebar_row_key("collection", "c1"));
  EXPECT_EQ(list.keys[3], sidebar_row_key("folder", "d3"));
  const auto &deep = list.rows[3];
  EXPECT_EQ(std::vector<std::size_t>(list.paths.begin() + static_cast<long>(deep.path_start),
                                     list.paths.begin() + static_cast<long>(deep.path_end)),
            (std::vector<std::size_t>{0, 0, 0}));
  EXPECT_EQ(deep.depth, 3u);
  // Space above: none for the first row and the first folder under a collection.
  EXPECT_EQ(list.rows[0].space_above, 0.f);
  EXPECT_EQ(list.rows[1].space_above, 0.f);
  EXPECT_EQ(list.rows[2].space_above, 2.f);
  EXPECT_EQ(list.rows[5].space_above, 4.f);

  // A folder deleted while the picker is open no longer resolves; a collection index past the
  // library does not either.
  (*app.library)[0].items.erase((*app.library)[0].items.begin());
  EXPECT_FALSE(resolve_collection_picker_row(app, list, 3));
  EXPECT_EQ(resolve_collection_picker_row(app, list, 0), (PickerTarget{"c1", std::nullopt}));
  app.library->resize(1);
  EXPECT_FALSE(resolve_collection_picker_row(app, list, 5));
  EXPECT_FALSE(resolve_collection_picker_row(app, list, 99));
}

TEST(CollectionPicker, TheHighlightWrapsAndAStaleOneConfirmsNothing) {
  SelvorApp app;
  fill_library(app);
  app.shell.menus.collection_menu_open = true;
  auto rows = collection_picker_rows(app).rows.size();
  ASSERT_EQ(rows, 3u);
  move_collection_menu_highlight(app, rows, -1);
  EXPECT_EQ(app.sidebar.picker_highlight, 2);
  move_collection_menu_highlight(app, rows, +1);
  EXPECT_EQ(app.sidebar.picker_highlight, 0);

  // The list shrank under the highlight: nothing happens and the picker stays open.
  app.sidebar.picker_highlight = 2;
  set_field_text(app, FieldKind::NewCollection, "billing");
  const auto before = app.collections();
  confirm_collection_menu(app, collection_picker_rows(app));
  EXPECT_TRUE(app.shell.menus.collection_menu_open);
  EXPECT_EQ(app.collections(), before);
}

TEST(CollectionPicker, ItOpensAtTheTopOfItsList) {
  SelvorApp app;
  fill_library(app);
  app.sidebar.picker_scroll.set_layout({{0, 0}, {272, 72}}, {0, 400});
  toggle_collection_picker(app);
  ASSERT_TRUE(app.shell.menus.collection_menu_open);
  app.sidebar.picker_scroll.set_offset({0, -120});
  ASSERT_EQ(app.sidebar.picker_scroll.offset().y, -120);
  toggle_collection_picker(app);
  EXPECT_FALSE(app.shell.menus.collection_menu_open);
  toggle_collection_picker(app);
  EXPECT_TRUE(app.shell.menus.collection_menu_open);
  EXPECT_EQ(app.sidebar.picker_scroll.offset().y, 0);
}

TEST(CollectionPicker, ANewFolderGoesIntoTheLastListedRow) {
  // No row lists: the first collection's top level.
  SelvorApp app;
  fill_library(app);
  app.shell.menus.collection_menu_open = true;
  set_field_text(app, FieldKind::NewCollection, "new folder");
  auto entries = collection_menu_entries(app, collection_picker_rows(app).rows.size());
  ASSERT_EQ(entries.size(), 1u);
  choose_collection_menu_option(app, 0);
  const auto *made = std::get_if<FolderNode>(&app.collections()[0].items.back());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->name, "New Folder");
  EXPECT_EQ(app.status_message, "Created new folder");
  EXPECT_FALSE(app.shell.menus.collection_menu_open);
  EXPECT_EQ(field_text(app, FieldKind::NewCollection), "");
  // The folder is named at once.
  EXPECT_EQ(app.shell.focus.focused_field.kind, FieldKind::FolderRename);

  // A folder named so is listed: the new one goes inside it.
  SelvorApp other;
  fill_library(other);
  (*other.library)[1].items.push_back(folder("d9", "New folder"));
  set_field_text(other, FieldKind::NewCollection, "new folder");
  entries = collection_menu_entries(other, collection_picker_rows(other).rows.size());
  ASSERT_EQ(entries.size(), 3u);
  choose_collection_menu_option(other, 2);
  const auto &inside = find_folder(other.collections()[1].items, "d9")->children;
  ASSERT_EQ(inside.size(), 1u);
  EXPECT_EQ(std::get<FolderNode>(inside[0]).name, "New Folder");
}

// Any file below the folder that holds the text.
bool holds(const fs::path &folder, std::string_view text) {
  for (const auto &e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file() && support::read_text_file(e.path()).find(text) != std::string::npos)
      return true;
  return false;
}

// An unsaved request filed into a folder of a linked collection becomes a file there; filed
// into a new collection, a file in the data folder; both come back after a restart.
TEST(CollectionPicker, FilingAnUnsavedRequestWritesItToDisk) {
  testing::StartedWindow w;
  const fs::path linked = w.copy_of_fixture("usebruno__bruno");
  w.open(linked);
  ASSERT_EQ(w.app().status_message, "Opened linked collection");
  const std::string cid = w.app().collections()[0].id;

  shell::new_request_tab(w.app().shell);
  shell::active_request_tab_mut(w.app().shell)->request.url = "http://127.0.0.1:9/things/list";
  w.window().window().refresh();
  w.click("request-collection-button");
  ASSERT_TRUE(w.shown("collection-menu"));
  EXPECT_EQ(w.app().shell.focus.focused_field.kind, FieldKind::NewCollection);
  // The chevron opens the folder list and files nothing.
  w.click("collection-menu-toggle-0");
  EXPECT_TRUE(w.shown("collection-menu-folder-oc-folder-variable-datatypes"));
  EXPECT_TRUE(w.shown("collection-menu"));
  w.type("resp");
  EXPECT_FALSE(w.shown("collection-menu-folder-oc-folder-variable-datatypes"));
  w.click("collection-menu-folder-oc-folder-response-time");

  EXPECT_EQ(w.app().status_message,
            "Added request to collection: " + w.app().collections()[0].name);
  EXPECT_FALSE(w.shown("collection-menu"));
  EXPECT_EQ(field_text(w.app(), FieldKind::NewCollection), "");
  const auto &tab = shell::active_request_tab(w.app().shell);
  EXPECT_EQ(tab.collection_id, cid);
  EXPECT_EQ(tab.saved_request_id, "oc-response-time/get-things-list.yml");
  w.flush();
  const std::string written = support::read_text_file(linked / "response-time/get-things-list.yml");
  EXPECT_NE(written.find("url: http://127.0.0.1:9/things/list"), std::string::npos) << written;

  // Filed again, it takes a free name beside the first.
  w.click("request-collection-button");
  w.type("resp");
  w.click("collection-menu-folder-oc-folder-response-time");
  w.flush();
  EXPECT_TRUE(fs::exists(linked / "response-time/get-things-list-1.yml"));

  // A typed name that no collection has, confirmed with Enter, makes that collection.
  shell::active_request_tab_mut(w.app().shell)->request.url = "http://127.0.0.1:9/carts";
  w.window().window().refresh();
  w.click("request-collection-button");
  w.type("Shop API");
  auto label = w.window().text_of("collection-menu-create-collection");
  EXPECT_EQ(label ? *label : "", "+Create collection \"Shop API\"");
  ASSERT_TRUE(w.window().keystrokes("down enter"));
  w.settle();
  EXPECT_EQ(w.app().status_message, "Added request to collection: Shop API");
  ASSERT_EQ(w.app().collections().size(), 2u);
  EXPECT_EQ(w.app().collections()[1].name, "Shop API");
  // A new collection has a folder of its own from the start.
  EXPECT_EQ(fs::path(w.app().collections()[1].linked_path),
            w.data() / "linked-collections" / "Shop API");
  w.flush();
  EXPECT_TRUE(holds(w.data(), "http://127.0.0.1:9/carts"));

  w.stop();
  w.start();
  ASSERT_EQ(w.app().collections().size(), 2u);
  const LibraryCollection *shop = nullptr;
  for (const auto &c : w.app().collections())
    if (c.name == "Shop API")
      shop = &c;
  ASSERT_NE(shop, nullptr);
  ASSERT_EQ(shop->items.size(), 1u);
  EXPECT_EQ(std::get<RequestItem>(shop->items[0]).request.url, "http://127.0.0.1:9/carts");
}

// A row files into the collection it showed when drawn: a collection added in front of it
// before the press arrives does not take the request.
TEST(CollectionPicker, ARowPressFilesIntoTheCollectionItShowed) {
  testing::StartedWindow w;
  auto &app = w.app();
  LibraryCollection shop, billing, ledger;
  shop.id = "c1";
  shop.name = "Shop";
  billing.id = "c2";
  billing.name = "Billing";
  ledger.id = "c0";
  ledger.name = "Ledger";
  collections_mut(app).push_back(shop);
  collections_mut(app).push_back(billing);
  shell::new_request_tab(app.shell);
  shell::active_request_tab_mut(app.shell)->request.url = "http://127.0.0.1:9/invoices";
  w.window().window().refresh();
  w.click("request-collection-button");
  ASSERT_TRUE(w.shown("collection-menu-option-1"));
  auto row = w.window().find("collection-menu-option-1");
  ASSERT_TRUE(row);
  w.window().mouse_move(row->center());
  // The library changes between the frame and the press.
  auto &library = collections_mut(app);
  library.insert(library.begin(), ledger);
  w.window().mouse_down(row->center());
  w.window().mouse_up(row->center());
  EXPECT_EQ(app.status_message, "Added request to collection: Billing");
  EXPECT_EQ(shell::active_request_tab(app.shell).collection_id, "c2");
  EXPECT_TRUE(app.collections()[0].items.empty());
  EXPECT_FALSE(w.shown("collection-menu"));
}

} // namespace
} // namespace selvor::sidebar
