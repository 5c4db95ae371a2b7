#include "app/new_collection.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "domain/uuid/uuid.h"

namespace selvor {

void new_collection(SelvorApp &app) {
  LibraryCollection c;
  c.id = uuid_v7();
  c.name = "New Collection";
  for (const auto &other : app.collections())
    c.order = std::max(c.order, other.order + 1);
  const std::string id = c.id;
  collections_mut(app).push_back(std::move(c));
  app.services.storage->migrate_to_linked_folder(app, id);
  app.services.storage->save_profile_tree(app);
}

std::string fresh_uuid_in_set(std::set<std::string> &ids) {
  return fresh_uuid_in_set(ids, uuid_v4);
}

std::string fresh_uuid_in_set(std::set<std::string> &ids,
                              const std::function<std::string()> &draw) {
  for (;;)
    if (auto [at, added] = ids.insert(draw()); added)
      return *at;
}

} // namespace selvor
