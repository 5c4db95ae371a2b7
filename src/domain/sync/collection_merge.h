#pragma once

#include "domain/records/library_collection.h"

#include <vector>

namespace selvor {

// Collections merged against the base: which collections survive by the item rules, then
// every request and folder by id across all collections, so that a node may move between
// folders and collections; a node whose folder was deleted brings the folder back.
std::vector<LibraryCollection> merge_collection_lists(const std::vector<LibraryCollection> &local,
                                                      const std::vector<LibraryCollection> &pulled,
                                                      const std::vector<LibraryCollection> &base);

} // namespace selvor
