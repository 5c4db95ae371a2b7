/*
 * Tells the application's own writes into linked folders from outside edits. mark_own_write opens
 * a time window and takes the folder's newest modification time as a baseline;
 * record_linked_writes keeps the hash of each file a save wrote. is_own_write then compares the
 * file's present bytes with that hash, so its answer does not depend on the window.
 */
#include "app/storage/own_write_marks.h"

#include "domain/crypto/digest.h"

#include <fstream>
#include <sstream>

namespace selvor::storage {

namespace fs = std::filesystem;

namespace {

// 0 stands for a missing entry, a failed query and a symbolic link alike, so none of them can
// raise the maximum taken in newest_mtime_in_tree.
std::uint64_t mtime_of(const fs::path &path) {
  std::error_code ec;
  const auto status = fs::symlink_status(path, ec);
  if (ec || !fs::exists(status))
    return 0;
  const auto time = fs::is_symlink(status) ? fs::file_time_type{} : fs::last_write_time(path, ec);
  return ec ? 0 : static_cast<std::uint64_t>(time.time_since_epoch().count());
}

} // namespace

std::uint64_t newest_mtime_in_tree(const fs::path &folder) {
  std::uint64_t newest = mtime_of(folder);
  std::error_code ec;
  // An error ends the walk, and the newest time found so far is still returned.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    newest = std::max(newest, mtime_of(it->path()));
  return newest;
}

void mark_own_write(OwnWriteMarks &marks, const std::vector<LibraryCollection> &library,
                    std::string_view collection_id, gui::Instant now) {
  marks.own_write_until.insert_or_assign(std::string(collection_id), now + own_write_window);
  for (const auto &collection : library)
    if (collection.id == collection_id && !collection.linked_path.empty()) {
      marks.linked_mtimes.insert_or_assign(std::string(collection_id),
                                           newest_mtime_in_tree(collection.linked_path));
      return;
    }
}

void record_linked_writes(OwnWriteMarks &marks, const StorageOutcome &outcome) {
  for (const auto &[path, hash] : outcome.linked_written)
    marks.written_hashes.insert_or_assign(path, hash);
}

bool is_own_write(const OwnWriteMarks &marks, const fs::path &file) {
  auto at = marks.written_hashes.find(file);
  if (at == marks.written_hashes.end())
    return false;
  // A file that was deleted or cannot be opened has no bytes to compare and counts as an outside
  // change.
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return !in.bad() && crypto::sha256_hex(bytes.str()) == at->second;
}

} // namespace selvor::storage
