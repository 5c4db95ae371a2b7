#pragma once

#include "base/error.h"
#include "core/storage/tree_read/secret_overlays.h"
#include "core/storage/tree_read/stored_files.h"
#include "domain/opencollection/data_folder_records.h"
#include "domain/records/library_collection.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace selvor::storage {

// An opencollection.yml of a profile-managed copy; the error text starts with the path. A
// missing file reports `missing`.
std::expected<opencollection::CollectionFile, Error> read_collection_file(const fs::path &path,
                                                                          bool *missing = nullptr);
// None for a missing file (silently) or a broken one (a failure).
std::optional<opencollection::CollectionFile>
read_collection_file_if_present(const fs::path &path, LoadFailures &failures);

// The collection's variables with secrets back under "collection/<id>", as read for a header.
LibraryCollection collection_header(const opencollection::CollectionFile &file,
                                    const FieldTextMap &environments);

// How many parse threads a scan of `files` files uses on `processors` processors, and how
// many files each takes; (0, n) means the calling thread alone.
struct ParsePlan {
  std::size_t threads = 0;
  std::size_t chunk = 0;
};
ParsePlan parse_plan(std::size_t files, std::size_t processors);

struct CollectionScanResult {
  std::vector<LibraryCollection> collections;
  // Collection folders that hold an opencollection.yml that did not read: nothing in memory
  // stands for them, so a save must leave them alone.
  std::vector<fs::path> unread_folders;
};

// Every collection of a workspace's `collections` folder, sorted by (order, id). Trees are
// walked one thread per collection and parsed on several threads from 64 files on.
CollectionScanResult load_collections(const fs::path &collections_folder,
                                      const SecretOverlayMaps &overlays, LoadFailures &failures,
                                      std::optional<std::size_t> processors = std::nullopt);

} // namespace selvor::storage
