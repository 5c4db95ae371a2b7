/*
 * Appends a collection with a new id and the last place in the order, then has storage, if there
 * is any, migrate it before saving the tree.
 */
#include "app/new_collection.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "domain/uuid/uuid.h"

namespace selvor {

std::string new_collection(SelvorApp &app) {
  LibraryCollection c;
  c.id = uuid_v7();
  c.name = "New Collection";
  // One past the highest order: 0 and 4 give 5.
  for (const auto &other : app.collections())
    c.order = std::max(c.order, other.order + 1);
  std::string id = c.id;
  collections_mut(app).push_back(std::move(c));
  if (app.services.storage) {
    if (app.services.storage->migrate_to_linked_folder(app, id))
      app.services.storage->sync_linked_watcher(app);
    app.services.storage->save_profile_tree(app);
  }
  return id;
}

} // namespace selvor
