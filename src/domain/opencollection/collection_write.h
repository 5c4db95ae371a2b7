#pragma once

#include "base/error.h"
#include "domain/records/library_collection.h"

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace selvor::opencollection {

// Writes a collection read from `folder` back into it: every request file, every existing
// folder.yml and opencollection.yml go through their writers, and only files whose text
// changes are written. Returns the paths written.
std::expected<std::vector<std::filesystem::path>, Error>
write_collection_folder(const std::filesystem::path &folder, const LibraryCollection &collection);

} // namespace selvor::opencollection
