#pragma once

#include "app/storage/storage_writer.h"
#include "domain/records/library_collection.h"
#include "gui/exec/clock.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::storage {

// What the application itself is about to write into linked folders, so that the changes it
// causes are not taken for another program's. Main thread only; nothing of it is stored.
struct OwnWriteMarks {
  // Changes of a collection are the application's own until this instant.
  std::map<std::string, gui::Instant, std::less<>> own_write_until;
  // The newest modification time accepted for a collection's folder tree.
  std::map<std::string, std::uint64_t, std::less<>> linked_mtimes;
  // SHA-256 of the bytes last written to each file of a linked folder.
  std::map<std::filesystem::path, std::string> written_hashes;
};

inline constexpr std::chrono::milliseconds own_write_window{750};

// Opens the collection's window for 750 ms and, for a linked collection of the library, takes
// its folder's newest modification time as the baseline.
void mark_own_write(OwnWriteMarks &marks, const std::vector<LibraryCollection> &library,
                    std::string_view collection_id, gui::Instant now);

// The latest modification time of the folder and everything below it, folders included,
// symbolic links not followed; 0 for a folder that cannot be read.
std::uint64_t newest_mtime_in_tree(const std::filesystem::path &folder);

// Keeps the hashes of what a save wrote into linked folders (main thread, from the outcome).
void record_linked_writes(OwnWriteMarks &marks, const StorageOutcome &outcome);

// Whether a change reported for a file is the application's own: the file now holds exactly
// the bytes last written to it. Anything else is an outside edit, also within the window, and
// must be reloaded (after the window, never dropped).
bool is_own_write(const OwnWriteMarks &marks, const std::filesystem::path &file);

} // namespace selvor::storage
