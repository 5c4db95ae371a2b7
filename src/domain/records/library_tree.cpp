/*
 * Depth-first walks over request trees, where each node is either a request or a folder with
 * children of its own. The lookups return pointers into the caller's tree rather than copies, so a
 * pointer must not be kept across a change to the vectors that hold it. A null pointer or an empty
 * optional means that nothing matched.
 */
#include "domain/records/library_tree.h"

namespace selvor {

const RequestItem *find_request_in_tree(const std::vector<CollectionNode> &tree,
                                        std::string_view id) {
  for (const auto &node : tree) {
    if (const auto *request = std::get_if<RequestItem>(&node)) {
      if (request->id == id)
        return request;
    } else if (const auto *found = find_request_in_tree(std::get<FolderNode>(node).children, id)) {
      return found;
    }
  }
  return nullptr;
}

const FolderNode *find_folder(const std::vector<CollectionNode> &tree, std::string_view id) {
  for (const auto &node : tree)
    if (const auto *folder = std::get_if<FolderNode>(&node)) {
      // A folder is tested before its children, so an outer folder wins over a nested one with the
      // same id.
      if (folder->id == id)
        return folder;
      if (const auto *found = find_folder(folder->children, id))
        return found;
    }
  return nullptr;
}

FolderNode *find_folder_mut(std::vector<CollectionNode> &tree, std::string_view id) {
  // The cast only takes back the const added by the call: the folder was reached through a
  // non-const tree.
  return const_cast<FolderNode *>(find_folder(tree, id));
}

// Appends to `out` without clearing it, which lets the recursion gather all levels in one list.
void collect_tree_requests(std::vector<CollectionNode> &tree, std::vector<RequestItem *> &out) {
  for (auto &node : tree) {
    if (auto *request = std::get_if<RequestItem>(&node))
      out.push_back(request);
    else
      collect_tree_requests(std::get<FolderNode>(node).children, out);
  }
}

std::optional<std::string> owning_collection_id(const std::vector<LibraryCollection> &collections,
                                                std::string_view request_id) {
  for (const auto &collection : collections)
    if (find_request_in_tree(collection.items, request_id))
      return collection.id;
  return std::nullopt;
}

} // namespace selvor
