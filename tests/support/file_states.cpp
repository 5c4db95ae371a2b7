/*
 * Snapshots a folder tree and compares two snapshots, so a test can tell which files some action
 * touched.
 */
#include "support/file_states.h"

#include "support/process.h"

#include <sys/stat.h>

namespace support {

namespace fs = std::filesystem;

// Keys are relative to the root, so trees in different places compare too. lstat does not follow
// links, so a symbolic link is left out even if it points to a regular file.
std::map<std::string, FileState> file_states(const fs::path &root) {
  std::map<std::string, FileState> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    if (it->path().filename() == ".git") {
      it.disable_recursion_pending();
      continue;
    }
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      continue;
    out[fs::relative(it->path(), root).string()] = {
        st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec, read_text_file(it->path())};
  }
  return out;
}

// The first pass finds removed and rewritten paths, the second the added ones.
std::set<std::string> changed_files(const std::map<std::string, FileState> &before,
                                    const std::map<std::string, FileState> &after) {
  std::set<std::string> out;
  for (const auto &[path, state] : before)
    if (auto it = after.find(path); it == after.end() || it->second != state)
      out.insert(path);
  for (const auto &[path, state] : after)
    if (!before.contains(path))
      out.insert(path);
  return out;
}

} // namespace support
