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

// Opens `item` of `c` in a tab of that id, lets `edit` change it and saves it as Ctrl+S does.
inline void save_in_tab(SelvorApp &app, const LibraryCollection &c, const RequestItem &item,
                        const std::string &tab_id,
                        const std::function<void(RequestState &)> &edit) {
  shell::RequestTab tab;
  tab.id = tab_id;
  tab.request = item.request;
  edit(tab.request);
  tab.collection_id = c.id;
  tab.saved_request_id = item.id;
  app.shell.tabs.request_tabs.push_back(tab);
  app.services.window_shell->save_request_to_collection(app, tab.id);
}

} // namespace selvor::testing
