#pragma once

#include "app/selvor_app.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace selvor::testing {

// The collection the app holds for a linked folder, if any.
inline const LibraryCollection *linked_at(SelvorApp &app, const std::filesystem::path &folder) {
  for (const auto &c : app.collections())
    if (std::filesystem::path(c.linked_path) == folder)
      return &c;
  return nullptr;
}

// The first request of a tree, depth first, that `fits`.
inline const RequestItem *find_request(const std::vector<CollectionNode> &nodes,
                                       const std::function<bool(const RequestItem &)> &fits) {
  for (const auto &node : nodes) {
    if (const auto *item = std::get_if<RequestItem>(&node); item && fits(*item))
      return item;
    if (const auto *folder = std::get_if<FolderNode>(&node))
      if (const auto *found = find_request(folder->children, fits))
        return found;
  }
  return nullptr;
}

} // namespace selvor::testing
