#pragma once

#include "domain/import/import_result.h"
#include "domain/import/import_walk.h"
#include "domain/json/value.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// A Bruno collection folder on disk, assembled into the export shape that the Bruno JSON
// importer reads. Walks never follow a link, so nothing outside the folder is read.
namespace selvor::importing {

// Folders deeper than this below the collection folder come out empty.
inline constexpr std::size_t bru_folder_depth_limit = imported_folder_depth_limit;

JsonValue walk_bru_folder(const std::filesystem::path &folder,
                          const std::filesystem::path &collection_folder,
                          const std::vector<std::string> &ignore, std::size_t depth,
                          std::vector<std::string> &path, ImportResult &result);

// Regular .bru files of the folder that are not ".local" companions, sorted by path.
std::vector<std::filesystem::path> bru_environment_files(const std::filesystem::path &folder);

} // namespace selvor::importing
