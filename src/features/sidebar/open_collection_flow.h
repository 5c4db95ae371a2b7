#pragma once

#include "base/error.h"
#include "domain/records/library_collection.h"
#include "features/sidebar/open_collection_state.h"
#include "features/sidebar/sidebar_rows.h"

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::sidebar {

struct FolderScan {
  std::vector<CollectionCandidate> candidates;
  std::vector<std::string> unreadable;
};
using ScanOutcome = std::expected<FolderScan, Error>;

struct PreparedFolders {
  std::vector<LibraryCollection> collections;
  // The files left out of each collection, in the order of `collections`.
  std::vector<std::vector<UnreadableFile>> unreadable;
  std::vector<std::pair<std::string, std::string>> failures;
  // Files read otherwise than they are written (query rows that gave way to the URL).
  std::vector<std::string> notices;
};
using PrepareOutcome = std::expected<PreparedFolders, Error>;

// The handler of OpenCollection: asks for a folder and opens the collections under it.
void open_collection_folder(SelvorApp &app);
// A folder was chosen: the flow starts with a scan in the background.
void begin_open_collection(SelvorApp &app, const std::filesystem::path &folder);
void cancel_open_collection(SelvorApp &app);
void open_selected_collections(SelvorApp &app);
// Ticks or unticks one found collection, or all of those at `indices`.
void toggle_open_collection_candidate(SelvorApp &app, std::size_t index);
void select_open_collection_candidates(SelvorApp &app, const std::vector<std::size_t> &indices,
                                       bool value);

// The candidates the overlay lists for the filter text, in candidate order.
std::vector<std::size_t> matching_candidate_indices(const OpenCollectionSelection &selection,
                                                    std::string_view filter);
// The text of the overlay's filter field.
std::string open_collection_filter(const SelvorApp &app);

// Background bodies.
ScanOutcome scan_folder_task(const std::filesystem::path &folder, const std::atomic<bool> *cancel);
PrepareOutcome prepare_folders_task(const std::vector<std::filesystem::path> &folders);

// Main-thread steps, applied when the background bodies are done; a result of a flow that is
// no longer current (cancelled or replaced) changes nothing.
void apply_scan_result(SelvorApp &app, std::uint64_t generation, ScanOutcome result);
void apply_prepare_result(SelvorApp &app, std::uint64_t generation, PrepareOutcome result);
void insert_prepared_collections(SelvorApp &app, std::uint64_t generation, PreparedFolders folders);

// The shell's overlay flags follow the flow and the selection.
void sync_open_collection_overlays(SelvorApp &app);

} // namespace selvor::sidebar
