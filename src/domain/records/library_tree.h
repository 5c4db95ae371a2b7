#pragma once

#include "domain/records/library_collection.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Walks and lookups over the request trees of the library. Ids compare as exact bytes.
namespace selvor {

// The first saved request with the id, depth first through nested folders.
const RequestItem *find_request_in_tree(const std::vector<CollectionNode> &tree,
                                        std::string_view id);
const FolderNode *find_folder(const std::vector<CollectionNode> &tree, std::string_view id);
FolderNode *find_folder_mut(std::vector<CollectionNode> &tree, std::string_view id);
// Every saved request at any depth, depth first.
void collect_tree_requests(std::vector<CollectionNode> &tree, std::vector<RequestItem *> &out);

// The first collection, in list order, whose tree holds a request with the id.
std::optional<std::string> owning_collection_id(const std::vector<LibraryCollection> &collections,
                                                std::string_view request_id);

} // namespace selvor
