/*
 * Keeps the collection rows from frame to frame and ties the sidebar's state to the application.
 * The rows are built again only when a value they depend on differs from the copy in the cache. A
 * new input of the rows therefore has to be added to the comparison, to the builder's inputs and
 * to the stored copies; missing from the comparison, it would leave stale rows on screen.
 */
#include "features/sidebar/sidebar_state.h"

#include "app/selvor_app.h"

namespace selvor::sidebar {

std::shared_ptr<const SidebarRowList> sidebar_rows_for_frame(SelvorApp &app,
                                                             const std::string &query) {
  RowCache &c = app.sidebar.row_cache;
  // When neither pointer's owner sorts before the other, both share one owner, so the library is
  // the same object; this needs no lock on the weak pointer. The generation tells writes made to
  // that object in place.
  const bool same_library = !c.library.owner_before(app.library) &&
                            !app.library.owner_before(c.library) &&
                            c.library_generation == app.library_generation;
  bool same = c.rows && same_library && c.loading == app.collections_loading &&
              c.view == app.sidebar_view && c.project_id == app.project_collection_id &&
              c.query == query && c.expanded == app.expanded_collections &&
              c.favorites == app.favorites &&
              c.unreadable_generation == app.sidebar.unreadable_generation;
  if (same)
    return c.rows;
  SidebarRowInputs in;
  in.view = app.sidebar_view;
  in.collections = &app.collections();
  in.favorites = &app.favorites;
  in.expanded = &app.expanded_collections;
  in.loading = app.collections_loading;
  in.project_id = app.project_collection_id;
  in.query = query;
  in.unreadable = &app.sidebar.unreadable;
  c.rows = std::make_shared<const SidebarRowList>(build_sidebar_rows(in));
  c.library = app.library;
  c.library_generation = app.library_generation;
  c.favorites = app.favorites;
  c.expanded = app.expanded_collections;
  c.loading = app.collections_loading;
  c.view = app.sidebar_view;
  c.project_id = app.project_collection_id;
  c.query = query;
  c.unreadable_generation = app.sidebar.unreadable_generation;
  return c.rows;
}

void bind_sidebar(SelvorApp &app, gui::App &gui_app, gui::WeakEntity<SelvorApp> self) {
  app.sidebar.gui_app = &gui_app;
  app.sidebar.self = std::move(self);
}

} // namespace selvor::sidebar
