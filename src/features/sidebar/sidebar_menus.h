#pragma once

#include "gui/core/app.h"
#include "gui/geometry/geometry.h"
#include "shell/root_render.h"
#include "shell/view_update.h"

#include <cstddef>
#include <string>

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// What the menus show of the library, taken from the app by their entry.
struct CollectionMenuInputs {
  std::string collection_id;
  bool linked = false;
  // The sidebar shows Collections; the collection is the open project.
  bool in_collections_view = false;
  bool is_project = false;
  gui::Point at;
};

struct FolderMenuInputs {
  bool found = false;
  std::string collection_id;
  std::string folder_id;
  std::string name;
  // The requests in the folder and all below it.
  std::size_t requests = 0;
  bool confirms_delete = false;
  gui::Point at;
};

struct RequestMenuInputs {
  bool found = false;
  std::string request_id;
  // Saved in a collection, not an entry of the history or the favorites.
  bool saved = false;
  // An entry of the history (not of the favorites), for a request no collection holds.
  bool history = false;
  std::string name;
  bool confirms_delete = false;
  gui::Point at;
};

gui::AnyElement collection_menu_view(const CollectionMenuInputs &in, RootFrame &f,
                                     gui::Window &window, const shell::ViewUpdate &update);
// The folder's menu, or the question whether to delete it.
gui::AnyElement folder_menu_view(const FolderMenuInputs &in, RootFrame &f, gui::Window &window,
                                 const shell::ViewUpdate &update);
gui::AnyElement request_menu_view(const RequestMenuInputs &in, RootFrame &f, gui::Window &window,
                                  const shell::ViewUpdate &update);
// The menu of the empty part of the Collections list.
gui::AnyElement collections_list_menu_view(gui::Point at, RootFrame &f, gui::Window &window,
                                           const shell::ViewUpdate &update);

// The context menus of collection headers, folders and requests, with the delete
// confirmations of folders and requests.
void add_sidebar_menu_overlays(OverlayBuilders &overlays, SelvorApp &app,
                               gui::Context<SelvorApp> &cx);

} // namespace selvor::ui
