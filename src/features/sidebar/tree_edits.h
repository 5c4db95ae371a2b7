#pragma once

#include "gui/geometry/geometry.h"

#include <optional>
#include <string>
#include <string_view>

namespace selvor {
struct SelvorApp;
}

// The sidebar's context menus and what their items do to the collections.
namespace selvor::sidebar {

void open_collection_menu(SelvorApp &app, const std::string &collection_id, gui::Point at);
void open_folder_menu(SelvorApp &app, const std::string &collection_id,
                      const std::string &folder_id, gui::Point at);
void open_request_menu(SelvorApp &app, const std::string &request_id, gui::Point at);
void close_sidebar_menus(SelvorApp &app);
// The folder menu's Run: the runner's tab for that collection and folder.
void run_folder(SelvorApp &app, const std::string &collection_id, const std::string &folder_id);
// The collection header's run button: the runner's tab for the whole collection.
void run_collection(SelvorApp &app, const std::string &collection_id);

// A folder with a fresh id under the parent (the collection's top without one, or when the
// parent is gone), shown and named at once by starting its rename. Nothing for a blank name or
// an unknown collection.
void create_folder(SelvorApp &app, const std::string &collection_id,
                   const std::optional<std::string> &parent_id, const std::string &name);
// Files a copy of the active tab's request (a blank request without a tab) into the collection,
// inside the folder when one is given, as a saved request of its own, and saves; the tab then
// saves into it. Nothing for an unknown collection or folder.
void add_request_to_collection(SelvorApp &app, const std::string &collection_id,
                               const std::optional<std::string> &folder_id);
// An empty collection named by the trimmed picker search text, which is cleared; the active
// request is filed into it when its URL is not blank. Nothing for a blank text.
void create_collection(SelvorApp &app);
// An empty "New Collection", saved and renamed at once.
void create_new_collection(SelvorApp &app);
// The Collections list menu's Open Collection and Import Collection.
void open_collection_from_menu(SelvorApp &app);
void import_collection_from_menu(SelvorApp &app);
// A linked collection's menu: its folder in the file manager, or read again from disk.
void reveal_collection_from_menu(SelvorApp &app, const std::string &collection_id);
void reload_collection_from_menu(SelvorApp &app, const std::string &collection_id);
void open_collection_as_project(SelvorApp &app, const std::string &collection_id);
void edit_collection_variables(SelvorApp &app, const std::string &collection_id);
void enable_collection_git(SelvorApp &app, const std::string &collection_id);
void ask_delete_collection(SelvorApp &app, const std::string &collection_id);
void ask_unlink_collection(SelvorApp &app, const std::string &collection_id);

void begin_collection_rename(SelvorApp &app, const std::string &collection_id);
void begin_folder_rename(SelvorApp &app, const std::string &collection_id,
                         const std::string &folder_id);
void begin_request_rename(SelvorApp &app, const std::string &request_id);
// Applies the typed name; a blank one keeps the old name of a collection or folder and gives a
// request its automatic name. False when nothing was renamed.
bool commit_rename(SelvorApp &app);
// Renames every saved request with the id, in every collection; an empty (or blank) text gives
// each its automatic name, as the request menu's Clear Name does. False when none has the id.
bool rename_request(SelvorApp &app, const std::string &request_id, std::string_view text);
bool cancel_rename(SelvorApp &app);
// Enter (`commit`) or Escape in a rename's field: the rename ends, and the keyboard goes back to
// the row it was on.
void end_rename_by_key(SelvorApp &app, bool commit);

// The open folder or request menu turns into its delete confirmation.
void ask_delete_menu_target(SelvorApp &app);
// The request menu opens at the row's delete button on its confirmation.
void ask_delete_request(SelvorApp &app, const std::string &request_id, gui::Point at);
// Deletes what the open folder or request menu confirms and closes it.
void confirm_menu_delete(SelvorApp &app);

void delete_folder(SelvorApp &app, const std::string &collection_id, const std::string &folder_id);
// A rename of the collection or of anything in it ends unapplied: the collection is going.
void end_renames_in_collection(SelvorApp &app, const std::string &collection_id);
void remove_request(SelvorApp &app, const std::string &collection_id,
                    const std::string &request_id);

// Ctrl+Delete: the open menu's node, else the selected collection request, asks to be deleted;
// pressed again on a folder's or request's confirmation it deletes. False when nothing to ask.
bool ask_delete_selected(SelvorApp &app);
// RenameItem: the open menu's node, else the selected request; false when there is none.
bool begin_selected_rename(SelvorApp &app);
// F2 on a menu: the collection or folder whose menu is open.
bool begin_menu_node_rename(SelvorApp &app);

} // namespace selvor::sidebar
