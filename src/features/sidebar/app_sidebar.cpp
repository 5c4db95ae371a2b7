/*
 * Carries sidebar actions from the application core to the functions that do the work in the
 * sidebar, shell and storage code. Deleting and unlinking a collection are worked out here
 * instead, because they touch state held in several places: the library, the open confirmation,
 * the context menu, the disk conflicts and the folder watcher. Both change the library first, then
 * let the watcher catch up with it, then save, and set the status text last.
 */
#include "features/sidebar/app_sidebar.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/storage/linked_reload.h"
#include "features/environments/environments.h"
#include "features/sidebar/collection_folder_prep.h"
#include "features/sidebar/collection_picker.h"
#include "features/sidebar/open_collection_flow.h"
#include "features/sidebar/sidebar_shared_scripts.h"
#include "features/sidebar/tree_edits.h"
#include "shell/project_picker.h"

#include <algorithm>

namespace selvor {

void AppSidebar::open_collection_folder(SelvorApp &app) { sidebar::open_collection_folder(app); }
void AppSidebar::confirm_open_collection(SelvorApp &app) {
  sidebar::open_selected_collections(app);
}
void AppSidebar::cancel_open_collection(SelvorApp &app) { sidebar::cancel_open_collection(app); }
void AppSidebar::toggle_environment_panel(SelvorApp &app) {
  sidebar::toggle_environment_panel(app);
}
void AppSidebar::move_environment_highlight(SelvorApp &app, int delta) {
  sidebar::move_environment_highlight(app, delta);
}
void AppSidebar::confirm_environment_switcher(SelvorApp &app) {
  sidebar::confirm_environment_switch(app);
}

bool AppSidebar::begin_selected_rename(SelvorApp &app) {
  return sidebar::begin_selected_rename(app);
}
bool AppSidebar::begin_selected_collection_or_folder_rename(SelvorApp &app) {
  return sidebar::begin_menu_node_rename(app);
}
void AppSidebar::commit_rename(SelvorApp &app) { sidebar::commit_rename(app); }
// Escape's: the keyboard goes back to the row.
bool AppSidebar::cancel_rename(SelvorApp &app) {
  // With no rename open, the plain cancel decides the result. With one open, the key counts as
  // used and the result is true.
  const bool open = app.sidebar.rename.has_value();
  if (!open)
    return sidebar::cancel_rename(app);
  sidebar::end_rename_by_key(app, false);
  return true;
}
bool AppSidebar::ask_delete_selected(SelvorApp &app) { return sidebar::ask_delete_selected(app); }

// A collection already gone (removed by a reload or a pull) still ends the confirmation that
// asked, with the same save and status: what the user confirmed is done either way.
void AppSidebar::delete_collection(SelvorApp &app, const std::string &id) {
  app.shell.overlays.pending_delete_collection.reset();
  app.pending_collection_delete_armed_at.reset();
  app.shell.menus.collection_context_menu.reset();
  // Renames inside the collection end while it is still in the library, before the erase below.
  sidebar::end_renames_in_collection(app, id);
  // Looked up before the library is opened for writing, so an id that is already gone leaves the
  // library untouched and skips the watcher.
  const bool known = std::any_of(app.collections().begin(), app.collections().end(),
                                 [&](const LibraryCollection &c) { return c.id == id; });
  if (known) {
    std::erase_if(collections_mut(app), [&](const LibraryCollection &c) { return c.id == id; });
    storage::forget_disk_conflicts(app, id);
    sidebar::set_unreadable_files(app, id, {});
  }
  // Cleared for an unknown id too, since a collection removed by other means can leave its id
  // behind here.
  app.expanded_collections.erase(id);
  // The project view needs a project: when its collection goes, the view falls back to the
  // collection list. Another view that is showing stays.
  if (app.project_collection_id == id) {
    app.project_collection_id.reset();
    if (app.sidebar_view == SidebarView::project)
      app.sidebar_view = SidebarView::collections;
  }
  // Has to follow the erase, because the watcher is brought in line with the library as it now
  // stands.
  if (known && app.services.storage)
    app.services.storage->sync_linked_watcher(app);
  sidebar::save_profile(app);
  set_status(app, "Deleted collection");
}

void AppSidebar::unlink_collection(SelvorApp &app, const std::string &id) {
  auto &library = collections_mut(app);
  // An unknown id returns without a status, and the confirmation stays open.
  auto it = std::find_if(library.begin(), library.end(),
                         [&](const LibraryCollection &c) { return c.id == id; });
  if (it == library.end())
    return;
  // Nothing was unlinked: the confirmation that asked stays as it was.
  if (it->linked_path.empty())
    return set_status(app, "Collection is not linked to a folder", true);
  app.shell.overlays.pending_unlink_collection.reset();
  app.pending_unlink_armed_at.reset();
  // The empty path is what marks a collection as unlinked, so it is cleared before the watcher
  // sync and the save below. The files in the folder are not touched here.
  it->linked_path.clear();
  storage::clear_unreachable_mark(*it);
  storage::forget_disk_conflicts(app, id);
  // A change noticed just before would reload a folder no longer linked and report over this.
  app.linked.changed.erase(id);
  app.linked.due.erase(id);
  // Copied so that the status text does not depend on `it` staying valid through the calls below.
  std::string name = it->name;
  app.shell.menus.collection_context_menu.reset();
  if (app.services.storage) {
    app.services.storage->sync_linked_watcher(app);
    // Stored in the workspace by the user's choice: no later start moves it out again.
    app.services.storage->keep_in_workspace(id);
  }
  sidebar::save_profile(app);
  set_status(app, "Unlinked \"" + name + "\" \u2014 stored in this workspace");
}

void AppSidebar::new_collection_action(SelvorApp &app) {
  sidebar::confirm_collection_menu(app, sidebar::collection_picker_rows(app));
}
// The rows are built anew for each key press, so the highlight moves within the count that holds
// now.
void AppSidebar::move_collection_menu_highlight(SelvorApp &app, int delta) {
  sidebar::move_collection_menu_highlight(app, sidebar::collection_picker_rows(app).rows.size(),
                                          delta);
}
void AppSidebar::move_project_highlight(SelvorApp &app, int delta) {
  shell::move_project_selection(app, delta);
}
void AppSidebar::confirm_collection_picker(SelvorApp &app) {
  shell::confirm_collection_picker(app);
}
void AppSidebar::close_shared_script_editor(SelvorApp &app) { sidebar::close_scripts_panel(app); }
void AppSidebar::dismiss_disk_conflict(SelvorApp &app) { storage::dismiss_disk_conflict(app); }

void AppSidebar::delete_environment(SelvorApp &app, const std::string &id) {
  sidebar::delete_environment(app, id);
}

} // namespace selvor
