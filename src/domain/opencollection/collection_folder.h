#pragma once

#include "base/error.h"
#include "domain/opencollection/oc_records.h"
#include "domain/records/library_collection.h"

#include <atomic>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace selvor::opencollection {

// A file of the collection folder that was left out, and why.
struct SkippedFile {
  std::string path;
  std::string reason;
  // A warning that the file's query rows gave way to its URL's query.
  bool query_taken = false;
  bool operator==(const SkippedFile &) const = default;
};

struct CollectionFolderContents {
  std::string linked_path;
  // Always exactly one.
  std::vector<LibraryCollection> collections;
  std::size_t request_count = 0;
  // Request, folder and environment files that could not be read; the rest still loads.
  std::vector<SkippedFile> skipped;
  // Files that were read with a part left out (an auth field that did not read) or put right
  // (query rows that gave way to the URL), and why.
  std::vector<SkippedFile> warnings;
};

enum class EmptyFolder { refused, accepted };

// Reads a collection folder: opencollection.yml, folder.yml files, request files and
// environments/. Fails with the reader's message when the folder cannot be used at all, and a
// folder with no request file too unless `empty` accepts it (a linked collection read again
// may have none left). Nothing is written to disk.
std::expected<CollectionFolderContents, Error>
read_collection_folder(const std::filesystem::path &folder,
                       EmptyFolder empty = EmptyFolder::refused);

struct FoundCollection {
  std::string path;
  std::string name;
  bool operator==(const FoundCollection &) const = default;
};

struct CollectionScan {
  std::vector<FoundCollection> found;
  // Folders with an opencollection.yml that cannot be used.
  std::vector<std::string> problems;
};

// The collection folders in a folder tree, sorted by path; the inside of a collection folder
// is not searched, links are not followed and folders that cannot be listed are passed over.
// Fails with "cancelled" once `cancel` is set.
std::expected<CollectionScan, Error>
scan_for_collections(const std::filesystem::path &folder,
                     const std::atomic<bool> *cancel = nullptr);

} // namespace selvor::opencollection
