#include "shell/save_to_collection.h"

#include <algorithm>

namespace selvor::shell {

namespace {

template <class Nodes> auto *find_request(Nodes &nodes, const std::string &id) {
  using Item = std::conditional_t<std::is_const_v<Nodes>, const RequestItem, RequestItem>;
  for (auto &node : nodes) {
    if (auto *r = std::get_if<RequestItem>(&node)) {
      if (r->id == id)
        return static_cast<Item *>(r);
    } else if (auto *f = std::get_if<FolderNode>(&node)) {
      if (auto *found = find_request(f->children, id))
        return found;
    }
  }
  return static_cast<Item *>(nullptr);
}

template <class Library> auto *tab_collection(Library &library, const RequestTab &tab) {
  auto it = std::find_if(library.begin(), library.end(),
                         [&](const LibraryCollection &c) { return c.id == *tab.collection_id; });
  return it == library.end() ? nullptr : &*it;
}

} // namespace

const RequestItem *saved_request_for_tab(const std::vector<LibraryCollection> &library,
                                         const RequestTab &tab) {
  if (!tab.saved_request_id || !tab.collection_id)
    return nullptr;
  const LibraryCollection *c = tab_collection(library, tab);
  if (!c || c->linked_path.empty() || c->items.empty())
    return nullptr;
  return find_request(c->items, *tab.saved_request_id);
}

SaveOutcome write_tab_into_saved_request(std::vector<LibraryCollection> &library,
                                         const RequestTab &tab) {
  if (!saved_request_for_tab(library, tab))
    return SaveOutcome::nothing_to_save;
  LibraryCollection *c = tab_collection(library, tab);
  // A folder that could not be read is never written in place of the collection.
  if (c->placeholder || c->header_only)
    return SaveOutcome::refused;
  // Only the tab's own collection: a request of the same id elsewhere is not what the tab edits.
  RequestItem *item = find_request(c->items, *tab.saved_request_id);
  item->request = tab.request;
  return SaveOutcome::written;
}

} // namespace selvor::shell
