#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace selvor::storage {

// What this program last read from or wrote to each file of the linked folders it knows (the
// SHA-256 of its bytes), shared by the storage and the writer: a save compares the disk with it
// as it is when the save is written, after every save before it. A change is this program's own
// only when the file holds exactly those bytes; there is no time window, so an outside edit made
// right after a save is still read back.
struct LinkedBaseline {
  std::mutex mutex;
  // By the file's path as text, which keeps none of a path object's components.
  std::map<std::string, std::string> hashes;
  std::set<std::filesystem::path> known;
  // Folders linked since: the writer reads them as they are on disk before its next save.
  std::set<std::filesystem::path> pending;
};

// The files of a linked folder that a save may write or sweep: its ".yml" documents.
bool is_linked_document(const std::filesystem::path &path);

// Takes the files of a linked folder that a save may write or sweep, with the SHA-256 of their
// bytes, as this program's view of it.
void take_linked_baseline(LinkedBaseline &baseline, const std::filesystem::path &folder);

// Takes the baselines of the folders linked since (`pending`).
void take_pending_baselines(LinkedBaseline &baseline);

// Whether a path lies in one of the linked folders whose baseline is taken.
bool in_known_folder(LinkedBaseline &baseline, const std::filesystem::path &path);

// Whether a change reported for a path came from another program: a document whose bytes are
// not the ones this program last read or wrote, one that appeared, or a known one that went. A
// folder counts by the documents in it.
bool linked_file_changed(LinkedBaseline &baseline, const std::filesystem::path &path);

} // namespace selvor::storage
