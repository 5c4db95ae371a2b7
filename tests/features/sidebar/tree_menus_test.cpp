// The context menus, renames and deletes of the collection tree, through the window.
#include "app/services/empty_script_packages.h"
#include "domain/records/library_tree.h"
#include "features/runner/runner_service.h"
#include "features/sidebar/request_actions.h"
#include "features/sidebar/sidebar_field_text.h"
#include "features/sidebar/sidebar_services.h"
#include "features/sidebar/tree_edits.h"
#include "tests/features/sidebar/sidebar_window.h"

#include <algorithm>
#include <fstream>

namespace selvor {
namespace {

namespace fs = std::filesystem;
using testing::SidebarWindow;

bool shown(SidebarWindow &w, const std::string &id) {
  w.window().draw();
  return w.window().find(id).has_value();
}

// Drawn inside the window, not clipped away.
bool on_screen(SidebarWindow &w, const std::string &id) {
  w.window().draw();
  for (const auto &r : w.window().find_all(id))
    if (r.id == id && r.visible)
      return true;
  return false;
}

std::string text_of(SidebarWindow &w, const std::string &id) {
  w.window().draw();
  auto t = w.window().text_of(id);
  return t ? *t : "<" + id + " missing>";
}

void right_click(SidebarWindow &w, const std::string &id) {
  w.window().draw();
  EXPECT_TRUE(w.window().click(id, gui::MouseButton::right)) << id;
  w.settle();
}

const FolderNode *top_folder(const LibraryCollection &c, const std::string &name) {
  for (const auto &n : c.items)
    if (const auto *f = std::get_if<FolderNode>(&n); f && f->name == name)
      return f;
  return nullptr;
}

std::size_t top_folders(const LibraryCollection &c) {
  return static_cast<std::size_t>(std::count_if(c.items.begin(), c.items.end(), [](const auto &n) {
    return std::holds_alternative<FolderNode>(n);
  }));
}

TEST(SidebarMenus, ALinkedCollectionsMenuMakesNamesAndDeletesFoldersWithAConfirmation) {
  SidebarWindow w;
  w.open(w.fixture_copy("usebruno__bruno"));
  auto &app = w.app();
  ASSERT_EQ(app.collections().size(), 1u);
  const std::string cid = app.collections()[0].id;
  std::size_t folders = top_folders(app.collections()[0]);

  right_click(w, "collection-header-" + cid);
  ASSERT_TRUE(shown(w, "collection-context-menu"));
  // A linked collection can be unlinked; git needs a collection kept in the data folder.
  EXPECT_TRUE(shown(w, "collection-menu-unlink"));
  EXPECT_TRUE(shown(w, "collection-menu-reveal"));
  EXPECT_TRUE(shown(w, "collection-menu-reload"));
  EXPECT_FALSE(shown(w, "collection-menu-enable-git"));
  EXPECT_EQ(text_of(w, "collection-menu-project"), "Open as project");

  int saves = w.storage->saves();
  w.click("collection-menu-new-folder");
  EXPECT_FALSE(shown(w, "collection-context-menu"));
  EXPECT_EQ(app.status_message, "Created new folder");
  EXPECT_EQ(top_folders(app.collections()[0]), folders + 1);
  ASSERT_TRUE(app.sidebar.rename);
  EXPECT_EQ(app.sidebar.rename->field, FieldKind::FolderRename);
  EXPECT_EQ(app.shell.focus.focused_field.kind, FieldKind::FolderRename);
  EXPECT_EQ(sidebar::field_text(app, FieldKind::FolderRename), "New Folder");
  // Not saved yet: the rename that names it saves it.
  EXPECT_EQ(w.storage->saves(), saves);

  sidebar::set_field_text(app, FieldKind::FolderRename, "  Accounts ");
  saves = w.storage->saves();
  EXPECT_TRUE(w.window().keystrokes("enter"));
  w.settle();
  EXPECT_FALSE(app.sidebar.rename);
  const FolderNode *made = top_folder(app.collections()[0], "Accounts");
  ASSERT_NE(made, nullptr);
  // In a linked collection the id names the folder's place on disk, free beside its siblings:
  // named, the new folder takes the path of its name.
  EXPECT_EQ(made->id, "oc-folder-accounts");
  EXPECT_GT(w.storage->saves(), saves);
  EXPECT_EQ(text_of(w, "folder-header-" + made->id), "Accounts");

  // Delete asks first; the folder stays until the confirmation is pressed.
  std::string fid = made->id;
  right_click(w, "folder-header-" + fid);
  w.click("folder-menu-delete");
  ASSERT_TRUE(shown(w, "folder-delete-confirmation"));
  EXPECT_NE(find_folder(app.collections()[0].items, fid), nullptr);
  saves = w.storage->saves();
  w.click("folder-delete-confirmation-confirm");
  EXPECT_EQ(find_folder(app.collections()[0].items, fid), nullptr);
  EXPECT_EQ(app.status_message, "Deleted folder");
  EXPECT_GT(w.storage->saves(), saves);
  EXPECT_FALSE(shown(w, "folder-delete-confirmation"));

  // Cancel leaves the folder where it was.
  const auto *other = std::get_if<FolderNode>(&app.collections()[0].items.front());
  ASSERT_NE(other, nullptr);
  fid = other->id;
  right_click(w, "folder-header-" + fid);
  w.click("folder-menu-delete");
  w.click("folder-delete-confirmation-cancel");
  EXPECT_NE(find_folder(app.collections()[0].items, fid), nullptr);
  EXPECT_FALSE(shown(w, "folder-delete-confirmation"));
}

// The runner as the folder menu calls it.
struct RecordingRunner : runner::CollectionRunner {
  std::vector<std::pair<std::string, std::optional<std::string>>> opened;
  void open_runner_tab(SelvorApp &, const std::string &collection_id,
                       const std::optional<std::string> &folder_id) override {
    opened.emplace_back(collection_id, folder_id);
  }
};

TEST(SidebarMenus, RunOpensTheRunnerForThatFolderAndClosesTheMenu) {
  SidebarWindow w;
  auto runner = std::make_shared<RecordingRunner>();
  w.app().services.runner = runner;
  w.open(w.fixture_copy("usebruno__bruno"));
  auto &app = w.app();
  ASSERT_EQ(app.collections().size(), 1u);
  const std::string cid = app.collections()[0].id;
  const auto *folder = std::get_if<FolderNode>(&app.collections()[0].items.front());
  ASSERT_NE(folder, nullptr);
  const std::string fid = folder->id;

  right_click(w, "folder-header-" + fid);
  ASSERT_TRUE(shown(w, "folder-context-menu"));
  EXPECT_EQ(text_of(w, "folder-menu-run"), "Run");
  w.click("folder-menu-run");
  ASSERT_EQ(runner->opened.size(), 1u);
  EXPECT_EQ(runner->opened[0].first, cid);
  EXPECT_EQ(runner->opened[0].second, std::optional<std::string>(fid));
  EXPECT_FALSE(shown(w, "folder-context-menu"));
}

TEST(SidebarMenus, TheCollectionsListMenuMakesANewCollectionToName) {
  SidebarWindow w;
  auto &app = w.app();
  app.sidebar_view = SidebarView::collections;
  w.window().window().refresh();
  w.settle();
  right_click(w, "collections-list-area");
  ASSERT_TRUE(shown(w, "collections-list-menu"));
  EXPECT_EQ(text_of(w, "collections-menu-import"), "Import Collection\u2026");
  int saves = w.storage->saves();
  w.click("collections-menu-new");
  EXPECT_FALSE(shown(w, "collections-list-menu"));
  ASSERT_EQ(app.collections().size(), 1u);
  EXPECT_EQ(app.collections()[0].name, "New Collection");
  EXPECT_EQ(app.collections()[0].id.size(), 36u);
  EXPECT_GT(w.storage->saves(), saves);
  // It gets its folder as every new collection does, before it is named.
  const auto calls = w.storage->calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "migrate " + app.collections()[0].id),
            calls.end());
  ASSERT_TRUE(app.sidebar.rename);
  EXPECT_EQ(app.sidebar.rename->field, FieldKind::CollectionRename);
}

TEST(SidebarMenus, ACollectionRequestIsRenamedAndRemovedOnlyOnceConfirmed) {
  SidebarWindow w;
  w.open(w.fixture_copy("NaomiMiyake__restful-booker-bruno"));
  auto &app = w.app();
  ASSERT_EQ(app.collections().size(), 1u);
  // The first folder open; its first request is on screen.
  const FolderNode *first = nullptr;
  for (const auto &n : app.collections()[0].items) {
    first = std::get_if<FolderNode>(&n);
    if (first)
      break;
  }
  ASSERT_NE(first, nullptr);
  w.click("folder-header-" + first->id);
  std::string rid;
  for (const auto &n : first->children)
    if (const auto *r = std::get_if<RequestItem>(&n)) {
      rid = r->id;
      break;
    }
  ASSERT_FALSE(rid.empty());
  const std::string cid = app.collections()[0].id;
  ASSERT_TRUE(on_screen(w, "collection-item-" + rid));

  right_click(w, "collection-item-main-" + rid);
  ASSERT_TRUE(shown(w, "request-context-menu"));
  EXPECT_EQ(w.window().find("request-context-menu")->size.width, 160);
  // Its rows are Rename and Clear Name; deleting is the row's button or the Delete key.
  EXPECT_TRUE(shown(w, "request-menu-clear-name"));
  EXPECT_FALSE(w.window().find("request-menu-delete"));
  w.click("request-menu-rename");
  ASSERT_TRUE(app.sidebar.rename);
  EXPECT_EQ(app.sidebar.rename->field, FieldKind::RequestRename);
  EXPECT_EQ(app.shell.focus.focused_field.kind, FieldKind::RequestRename);
  sidebar::set_field_text(app, FieldKind::RequestRename, "Renamed request");
  EXPECT_TRUE(w.window().keystrokes("enter"));
  w.settle();
  ASSERT_NE(find_request_in_tree(app.collections()[0].items, rid), nullptr);
  EXPECT_EQ(find_request_in_tree(app.collections()[0].items, rid)->name, "Renamed request");

  // Escape ends a rename without changing the name.
  sidebar::begin_request_rename(app, rid);
  sidebar::set_field_text(app, FieldKind::RequestRename, "Not kept");
  EXPECT_TRUE(w.window().keystrokes("escape"));
  w.settle();
  EXPECT_FALSE(app.sidebar.rename);
  EXPECT_EQ(find_request_in_tree(app.collections()[0].items, rid)->name, "Renamed request");

  // The row's × asks; the press does not load the request into the tab.
  auto tab_request = app.shell.tabs.request_tabs.empty()
                         ? std::optional<std::string>()
                         : std::optional<std::string>(app.shell.tabs.request_tabs[0].request.url);
  w.click("collection-item-delete-" + rid);
  ASSERT_TRUE(shown(w, "request-delete-confirmation"));
  EXPECT_NE(find_request_in_tree(app.collections()[0].items, rid), nullptr);
  if (tab_request) {
    EXPECT_EQ(app.shell.tabs.request_tabs[0].request.url, *tab_request);
  }
  int saves = w.storage->saves();
  w.click("request-delete-confirmation-confirm");
  EXPECT_EQ(find_request_in_tree(app.collections()[0].items, rid), nullptr);
  EXPECT_EQ(app.status_message, "Removed request from collection: " + app.collections()[0].name);
  EXPECT_GT(w.storage->saves(), saves);
  EXPECT_EQ(app.collections()[0].id, cid);
}

TEST(SidebarMenus, AnUnreadableRequestFileIsListedWithItsReason) {
  SidebarWindow w;
  auto folder = w.fixture_copy("usebruno__bruno");
  {
    std::ofstream broken(folder / "broken-request.yml");
    broken << "info:\n  name: [unterminated\n  type: http\n";
  }
  w.open(folder);
  auto &app = w.app();
  EXPECT_EQ(app.status_message, "Opened linked collection");
  ASSERT_EQ(app.collections().size(), 1u);
  const std::string cid = app.collections()[0].id;
  ASSERT_TRUE(app.sidebar.unreadable.contains(cid));
  const auto &files = app.sidebar.unreadable.at(cid);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].path, "broken-request.yml");
  EXPECT_FALSE(files[0].reason.empty());
  std::string row = text_of(w, "unreadable-item-" + cid + "-0");
  EXPECT_NE(row.find("broken-request.yml"), std::string::npos) << row;
  EXPECT_NE(row.find("Not loaded: " + files[0].reason), std::string::npos) << row;
  EXPECT_TRUE(shown(w, "collection-unreadable-" + cid));
  // Collapsed, the header still says that something is missing.
  w.click("collection-header-" + cid);
  EXPECT_FALSE(app.expanded_collections.contains(cid));
  EXPECT_FALSE(on_screen(w, "unreadable-item-" + cid + "-0"));
  EXPECT_TRUE(shown(w, "collection-unreadable-" + cid));
}

TEST(SidebarMenus, KeysActOnTheOpenMenusNode) {
  SidebarWindow w;
  w.open(w.fixture_copy("usebruno__bruno"));
  auto &app = w.app();
  const std::string cid = app.collections()[0].id;
  const auto *folder = std::get_if<FolderNode>(&app.collections()[0].items.front());
  ASSERT_NE(folder, nullptr);
  const std::string fid = folder->id;

  // Ctrl+Delete on a collection's menu asks the window's confirmation.
  sidebar::open_collection_menu(app, cid, {40, 60});
  EXPECT_TRUE(app.services.sidebar->ask_delete_selected(app));
  EXPECT_EQ(app.shell.overlays.pending_delete_collection, cid);
  EXPECT_FALSE(app.shell.menus.collection_context_menu);
  app.shell.overlays.pending_delete_collection.reset();

  // On a folder's menu the first press asks, the second deletes.
  sidebar::open_folder_menu(app, cid, fid, {40, 60});
  EXPECT_TRUE(app.services.sidebar->ask_delete_selected(app));
  EXPECT_TRUE(app.sidebar.menu_confirms_delete);
  EXPECT_NE(find_folder(app.collections()[0].items, fid), nullptr);
  EXPECT_TRUE(app.services.sidebar->ask_delete_selected(app));
  EXPECT_EQ(find_folder(app.collections()[0].items, fid), nullptr);

  // Rename on a menu renames its node; with nothing open or selected nothing happens.
  sidebar::open_collection_menu(app, cid, {40, 60});
  EXPECT_TRUE(app.services.sidebar->begin_selected_rename(app));
  ASSERT_TRUE(app.sidebar.rename);
  EXPECT_EQ(app.sidebar.rename->field, FieldKind::CollectionRename);
  EXPECT_TRUE(app.services.sidebar->cancel_rename(app));
  app.sidebar.selected_request.reset();
  EXPECT_FALSE(app.services.sidebar->begin_selected_rename(app));
  EXPECT_FALSE(app.services.sidebar->ask_delete_selected(app));
}

} // namespace
} // namespace selvor

namespace selvor {
namespace {

// While collections load, their placeholders pulse: the window keeps drawing frames for them
// with animations on, and stays still with animations off.
TEST(SidebarTree, LoadingPlaceholdersPulseOnlyWithAnimationsOn) {
  for (bool animations : {true, false}) {
    testing::SidebarWindow w;
    auto &app = w.app();
    app.sidebar_view = SidebarView::collections;
    app.collections_loading = true;
    app.settings.animations = animations;
    w.window().window().refresh();
    w.settle();
    ASSERT_TRUE(w.window().find("collections-skeleton-0")) << animations;
    w.test().run_until_parked();
    EXPECT_EQ(w.window().window().frame_requested(), animations) << animations;
  }
}

} // namespace
} // namespace selvor

namespace selvor {
namespace {

// A collection header that waits for the collections shows the import loader's mark: 14 px,
// turning once every 2 seconds, where the header's run button would be.
TEST(SidebarTree, LoadingHeaderShowsTheImportLoadersMark) {
  testing::SidebarWindow w;
  w.open(w.fixture_copy("usebruno__bruno"));
  auto &app = w.app();
  ASSERT_EQ(app.collections().size(), 1u);
  app.sidebar_view = SidebarView::collections;
  app.collections_loading = true;
  w.window().window().refresh();
  w.settle();
  auto marks = w.window().find_all("collection-items-loading");
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].bounds.size.width, 14.0f);
  EXPECT_EQ(marks[0].bounds.size.height, 14.0f);
  EXPECT_FALSE(w.window().find("run-collection-" + app.collections()[0].id));
}

} // namespace
} // namespace selvor
