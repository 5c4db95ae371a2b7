#pragma once

#include "domain/records/library_collection.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {
struct SelvorApp;
}

// Collections kept in the profile moved out to folders of their own below the data folder.
namespace selvor::storage {

// The file-safe form of `name` below `data_folder / subfolder`, with " 1", " 2", ... after it
// while that folder exists on disk or is among `in_use`; "collection" when nothing of the name
// is usable.
std::filesystem::path unique_collection_folder(const std::filesystem::path &data_folder,
                                               std::string_view subfolder, std::string_view name,
                                               const std::vector<std::filesystem::path> &in_use);

// Gives every folder and request the id of its place in a collection folder ("oc-folder-a/b",
// "oc-a/b/list-orders.yml"), names made unique among siblings.
void assign_folder_ids(std::vector<CollectionNode> &nodes);

// Links the profile collection to a new folder in "linked-collections"; open tabs and the
// selected environment follow the new ids. Nothing is written: the next save writes the
// folder, and the profile's copy goes only once every file of it is written. False for a
// collection that is absent, linked already or not fully read.
bool install_linked_collection(SelvorApp &app, const std::filesystem::path &data_folder,
                               const std::string &collection_id);

} // namespace selvor::storage
