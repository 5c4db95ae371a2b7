// Every change of stored state made from the sidebar reaches the storage as a save.
#include "app/selvor_app.h"
#include "app/startup/recording_storage.h"
#include "app/storage/linked_reload.h"
#include "domain/records/library_tree.h"
#include "features/environments/env_editing.h"
#include "features/environments/environment_actions.h"
#include "features/sidebar/app_sidebar.h"
#include "features/sidebar/request_actions.h"
#include "features/sidebar/sidebar_field_text.h"
#include "features/sidebar/tree_edits.h"
#include "shell/tabs.h"

#include <gtest/gtest.h>

#include <functional>

namespace selvor::sidebar {
namespace {

// Each case runs on a fresh app: change performs the command, changed looks for its effect, and
// the loop below checks that the storage was handed the result. A command that edits without
// saving passes the first check and fails the second.
TEST(SidebarSaves, EveryStoredChangeQueuesASave) {
  struct Case {
    const char *name;
    std::function<void(SelvorApp &)> change;
    std::function<bool(const SelvorApp &)> changed;
  } cases[] = {
      {"toggle expanded", [](SelvorApp &a) { toggle_expanded(a, "c1"); },
       [](const SelvorApp &a) { return a.expanded_collections.contains("c1"); }},
      {"section", [](SelvorApp &a) { select_sidebar_view(a, 1); },
       [](const SelvorApp &a) { return a.sidebar_view == SidebarView::collections; }},
      {"environment create", [](SelvorApp &a) { create_environment(a, "Dev"); },
       [](const SelvorApp &a) { return a.environments.size() == 2; }},
      {"environment select", [](SelvorApp &a) { select_environment_by_name(a, "w"); },
       [](const SelvorApp &a) { return a.active_environment_id == "w"; }},
      {"environment delete", [](SelvorApp &a) { delete_environment(a, "w"); },
       [](const SelvorApp &a) { return a.environments.empty(); }},
      {"history remove", [](SelvorApp &a) { remove_history_request(a, "h"); },
       [](const SelvorApp &a) { return a.history.empty(); }},
      {"favorite remove", [](SelvorApp &a) { remove_favorite(a, "f"); },
       [](const SelvorApp &a) { return a.favorites.empty(); }},
      {"editor target", [](SelvorApp &a) { set_env_editing_id(a, "__globals__"); },
       [](const SelvorApp &a) { return env_editing_id(a) == "__globals__"; }},
      {"environment panel", [](SelvorApp &a) { toggle_environment_panel(a); },
       [](const SelvorApp &a) { return a.layout.env_panel_open; }},
      {"collection delete", [](SelvorApp &a) { AppSidebar().delete_collection(a, "c1"); },
       [](const SelvorApp &a) { return a.collections().empty(); }},
      {"collection unlink", [](SelvorApp &a) { AppSidebar().unlink_collection(a, "c1"); },
       [](const SelvorApp &a) { return a.collections()[0].linked_path.empty(); }},
      {"collection unlink with an outside change still waiting",
       [](SelvorApp &a) {
         // A reload of c1 is already waiting when the link is cut. The unlink has to take it out
         // of linked.due, so that the drain that follows does not replace the unlink's status
         // message.
         storage::note_linked_changes(a, "c1", {});
         AppSidebar().unlink_collection(a, "c1");
         storage::drain_linked_reloads(a);
       },
       [](const SelvorApp &a) {
         return a.status_message == "Unlinked \"\" \u2014 stored in this workspace" &&
                !a.linked.due.contains("c1");
       }},
      {"new folder, named",
       [](SelvorApp &a) {
         // create_folder starts the rename itself with the given name in the field, so committing
         // at once, with nothing typed, names the folder New Folder. The two children of d1 are r1
         // and the new folder.
         create_folder(a, "c1", "d1", "New Folder");
         commit_rename(a);
       },
       [](const SelvorApp &a) {
         return find_folder(a.collections()[0].items, "d1")->children.size() == 2 &&
                a.status_message == "Renamed folder: New Folder";
       }},
      {"new folder, left without a name",
       [](SelvorApp &a) {
         create_folder(a, "c1", "d1", "New Folder");
         // A blank name counts as none: committing it takes the folder just made away again, which
         // leaves r1 as the one child.
         set_field_text(a, FieldKind::FolderRename, " ");
         commit_rename(a);
       },
       [](const SelvorApp &a) {
         return find_folder(a.collections()[0].items, "d1")->children.size() == 1 &&
                a.status_message == "Deleted folder";
       }},
      {"new folder, rename cancelled",
       [](SelvorApp &a) {
         // Cancelling the rename of a folder just made removes the folder as well, rather than
         // leaving it under its first name.
         create_folder(a, "c1", "d1", "New Folder");
         cancel_rename(a);
       },
       [](const SelvorApp &a) {
         return find_folder(a.collections()[0].items, "d1")->children.size() == 1;
       }},
      {"folder rename left empty keeps it",
       [](SelvorApp &a) {
         // The first commit settles the new folder, so the empty name given to d1 afterwards meets
         // a folder that existed before its rename, and such a folder is kept. A mark left over
         // from the first rename could delete d1 here.
         create_folder(a, "c1", "d1", "New Folder");
         commit_rename(a);
         begin_folder_rename(a, "c1", "d1");
         set_field_text(a, FieldKind::FolderRename, "");
         commit_rename(a);
       },
       [](const SelvorApp &a) { return find_folder(a.collections()[0].items, "d1") != nullptr; }},
      {"folder delete", [](SelvorApp &a) { delete_folder(a, "c1", "d1"); },
       [](const SelvorApp &a) { return a.collections()[0].items.empty(); }},
      {"request remove", [](SelvorApp &a) { remove_request(a, "c1", "r1"); },
       [](const SelvorApp &a) {
         return find_folder(a.collections()[0].items, "d1")->children.empty();
       }},
      {"folder rename",
       [](SelvorApp &a) {
         // The folder, request and collection renames share this order: begin records which node
         // is meant, the text goes into that kind's field, and commit_rename, which takes no id,
         // applies it to the recorded node.
         begin_folder_rename(a, "c1", "d1");
         set_field_text(a, FieldKind::FolderRename, "Renamed");
         commit_rename(a);
       },
       [](const SelvorApp &a) {
         // The collection is linked: the folder's id follows its new name.
         const FolderNode *f = find_folder(a.collections()[0].items, "oc-folder-renamed");
         return f && f->name == "Renamed";
       }},
      {"request rename",
       [](SelvorApp &a) {
         begin_request_rename(a, "r1");
         set_field_text(a, FieldKind::RequestRename, "Named");
         commit_rename(a);
       },
       [](const SelvorApp &a) {
         // Looked up under its old id: unlike the linked collection's folder above, the request
         // keeps its id when it is renamed.
         return find_request_in_tree(a.collections()[0].items, "r1")->name == "Named";
       }},
      {"collection rename",
       [](SelvorApp &a) {
         begin_collection_rename(a, "c1");
         set_field_text(a, FieldKind::CollectionRename, "Shop");
         commit_rename(a);
       },
       [](const SelvorApp &a) { return a.collections()[0].name == "Shop"; }},
      {"open as project", [](SelvorApp &a) { open_collection_as_project(a, "c1"); },
       [](const SelvorApp &a) { return a.project_collection_id == "c1"; }},
      {"file request into folder",
       [](SelvorApp &a) {
         // add_request_to_collection is handed no request: it files the one in the active tab, so
         // the tab has to be opened and given its URL first.
         shell::new_request_tab(a.shell);
         shell::active_request_tab_mut(a.shell)->request.url = "https://example.test/orders";
         add_request_to_collection(a, "c1", "d1");
       },
       [](const SelvorApp &a) {
         return find_folder(a.collections()[0].items, "d1")->children.size() == 2;
       }},
      {"create collection",
       [](SelvorApp &a) {
         set_field_text(a, FieldKind::NewCollection, " Billing ");
         create_collection(a);
       },
       [](const SelvorApp &a) {
         return a.collections().size() == 2 && a.collections()[1].name == "Billing";
       }},
  };
  for (const auto &c : cases) {
    SelvorApp app;
    auto storage = std::make_shared<testing::RecordingStorage>();
    app.services.storage = storage;
    // Starts on history, so that the section case has something to change when it picks
    // collections.
    app.sidebar_view = SidebarView::history;
    app.environments.push_back({"w", "w", {}, 0});
    app.history.emplace_back().id = "h";
    app.favorites.emplace_back().id = "f";
    LibraryCollection col;
    col.id = "c1";
    // The path makes c1 a linked collection, which the unlink cases need and which makes a renamed
    // folder's id follow its name.
    col.linked_path = "/tmp/c1";
    FolderNode folder;
    folder.id = "d1";
    folder.name = "Users";
    RequestItem request;
    request.id = "r1";
    request.request.url = "https://example.test/users";
    folder.children.emplace_back(request);
    col.items.emplace_back(folder);
    // Pushed straight into the vector, which queues no save, so the count checked below comes from
    // the command under test.
    app.library->push_back(col);
    c.change(app);
    EXPECT_TRUE(c.changed(app)) << c.name;
    EXPECT_GE(storage->saves(), 1) << c.name;
    // An assertion, since back() on an empty vector is undefined. It ends the whole test, so the
    // cases after it do not run.
    ASSERT_FALSE(storage->saved_libraries.empty()) << c.name;
    // The last saved library must equal the one now in the app. A command that saves first and
    // edits the library afterwards would pass the count and fail here.
    EXPECT_EQ(storage->saved_libraries.back(), app.collections()) << c.name;
  }
}

// Two files copied by hand can carry one id. Deleting it takes every entry with that id from the
// first list that holds one; a copy in another list is another place and stays.
TEST(SidebarSaves, DeletingAnIdHeldTwiceInOneListTakesBoth) {
  auto request = [](const char *id) {
    RequestItem r;
    r.id = id;
    r.request.url = std::string("https://example.test/") + id;
    return CollectionNode(r);
  };
  auto folder = [](const char *id, std::vector<CollectionNode> children) {
    FolderNode f;
    f.id = id;
    f.name = id;
    f.children = std::move(children);
    return CollectionNode(f);
  };
  SelvorApp app;
  auto storage = std::make_shared<testing::RecordingStorage>();
  app.services.storage = storage;
  LibraryCollection col;
  col.id = "c1";
  // r1 stands twice in the first d1 and once in the last; d1 stands twice at the top and once
  // inside keep.
  col.items = {folder("d1", {request("r1"), request("a"), request("r1")}),
               folder("keep", {folder("d1", {})}), folder("d1", {request("r1")})};
  app.library->push_back(col);

  // The first list holding r1 is that of the first d1, which loses both copies and keeps a.
  remove_request(app, "c1", "r1");
  const FolderNode *first = find_folder(app.collections()[0].items, "d1");
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->children.size(), 1u);
  EXPECT_EQ(std::get<RequestItem>(first->children[0]).id, "a");

  // Here the first list holding d1 is the top one: its first and last entries go, and the d1
  // inside keep stays.
  delete_folder(app, "c1", "d1");
  const auto &top = app.collections()[0].items;
  ASSERT_EQ(top.size(), 1u);
  const auto &keep = std::get<FolderNode>(top[0]);
  EXPECT_EQ(keep.id, "keep");
  ASSERT_EQ(keep.children.size(), 1u);
  EXPECT_EQ(std::get<FolderNode>(keep.children[0]).id, "d1");
}

TEST(SidebarSaves, EnableGitLeavesAGoneOrLinkedCollectionWithoutAWord) {
  SelvorApp app;
  auto storage = std::make_shared<testing::RecordingStorage>();
  app.services.storage = storage;
  LibraryCollection col;
  col.id = "c1";
  col.linked_path = "/tmp/c1";
  app.library->push_back(col);
  // A status set beforehand shows that the command said nothing: a report of success or failure
  // would replace the text or raise the error flag.
  set_status(app, "Before");
  for (const char *id : {"c1", "gone"}) {
    enable_collection_git(app, id);
    EXPECT_EQ(app.status_message, "Before") << id;
    EXPECT_FALSE(app.status_is_error) << id;
  }
  EXPECT_EQ(storage->saves(), 0);
}

// Commands that meet a collection or folder already gone (a reload removed it) still end what
// was begun on it; a folder whose parent went lands at the top.
TEST(SidebarSaves, CommandsOnWhatIsGoneEndTheirRenamesAndConfirmations) {
  // Fills the caller's app with one collection that has no linked path and holds one folder. The
  // storage is handed back too, so that a block can count its saves.
  const auto make_app = [](SelvorApp &app, std::shared_ptr<testing::RecordingStorage> &storage) {
    storage = std::make_shared<testing::RecordingStorage>();
    app.services.storage = storage;
    LibraryCollection col;
    col.id = "c1";
    col.name = "Shop";
    FolderNode folder;
    folder.id = "d1";
    folder.name = "Users";
    col.items.emplace_back(folder);
    app.library->push_back(col);
  };
  {
    SelvorApp app;
    std::shared_ptr<testing::RecordingStorage> storage;
    make_app(app, storage);
    create_folder(app, "c1", "gone", "New Folder");
    const auto &items = app.collections()[0].items;
    EXPECT_EQ(items.size(), 2u);
    // EXPECT lets the test go on after a wrong count, so items[1] is read only when it exists.
    const auto *made = items.size() == 2 ? std::get_if<FolderNode>(&items[1]) : nullptr;
    EXPECT_TRUE(made && made->name == "New Folder");
    EXPECT_TRUE(made && app.sidebar.rename && app.sidebar.rename->id == made->id);
    // The missing parent's id must not be left among the expanded ones, where it would name no
    // folder.
    EXPECT_FALSE(app.expanded_collections.contains("gone"));
  }
  {
    SelvorApp app;
    std::shared_ptr<testing::RecordingStorage> storage;
    make_app(app, storage);
    open_collection_menu(app, "c1", {});
    // Sets up by hand an open delete question, with its armed time, for an id the library does not
    // hold, while the menu belongs to c1. The delete must clear all three although it finds
    // nothing to remove.
    app.shell.overlays.pending_delete_collection = "unknown";
    app.pending_collection_delete_armed_at = gui::Instant{};
    AppSidebar().delete_collection(app, "unknown");
    EXPECT_FALSE(app.shell.menus.collection_context_menu);
    EXPECT_FALSE(app.shell.overlays.pending_delete_collection);
    EXPECT_FALSE(app.pending_collection_delete_armed_at);
    EXPECT_EQ(app.collections().size(), 1u);
    EXPECT_EQ(app.status_message, "Deleted collection");
    EXPECT_GE(storage->saves(), 1);
  }
  {
    SelvorApp app;
    std::shared_ptr<testing::RecordingStorage> storage;
    make_app(app, storage);
    begin_collection_rename(app, "c1");
    // The text is never committed, so the delete itself has to end the rename and empty the field.
    set_field_text(app, FieldKind::CollectionRename, "Half typed");
    AppSidebar().delete_collection(app, "c1");
    EXPECT_TRUE(app.collections().empty());
    EXPECT_FALSE(app.sidebar.rename);
    EXPECT_EQ(field_text(app, FieldKind::CollectionRename), "");
  }
  {
    SelvorApp app;
    std::shared_ptr<testing::RecordingStorage> storage;
    make_app(app, storage);
    begin_folder_rename(app, "c1", "d1");
    // Without this check the block would pass even if the rename had never begun.
    ASSERT_TRUE(app.sidebar.rename);
    // Takes the folder away during its rename, as a reload would; delete_folder then finds no d1
    // and must still end the rename.
    collections_mut(app)[0].items.clear();
    delete_folder(app, "c1", "d1");
    EXPECT_FALSE(app.sidebar.rename);
    EXPECT_EQ(field_text(app, FieldKind::FolderRename), "");
  }
  {
    // A committed rename leaves nothing in its field for the next one.
    SelvorApp app;
    std::shared_ptr<testing::RecordingStorage> storage;
    make_app(app, storage);
    begin_collection_rename(app, "c1");
    set_field_text(app, FieldKind::CollectionRename, "Store");
    // commit_rename returns true for a rename carried out, and empties the field once its text has
    // become the name.
    EXPECT_TRUE(commit_rename(app));
    EXPECT_EQ(app.collections()[0].name, "Store");
    EXPECT_EQ(app.status_message, "Renamed collection: Store");
    EXPECT_EQ(field_text(app, FieldKind::CollectionRename), "");
  }
}

} // namespace
} // namespace selvor::sidebar
