#pragma once

#include "base/error.h"
#include "domain/opencollection/collection_folder.h"
#include "domain/records/library_collection.h"

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace selvor::opencollection {

// Writes a collection read from `folder` back into it: every request file, every existing
// folder.yml and opencollection.yml go through their writers, and only files whose text
// changes are written. Returns the paths written. With `left_as_is`, a folder.yml or request
// file whose text does not read back is left as it is and listed there; without it, it fails
// the write.
std::expected<std::vector<std::filesystem::path>, Error>
write_collection_folder(const std::filesystem::path &folder, const LibraryCollection &collection,
                        std::vector<SkippedFile> *left_as_is = nullptr);

} // namespace selvor::opencollection
