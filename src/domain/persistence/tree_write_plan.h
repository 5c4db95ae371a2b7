#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace selvor::persistence {

// The files one storage pass writes (whole contents, applied in path order, compared component
// by component) and the files it deletes afterwards. A path is never in both: the last
// operation on it wins.
struct TreeWritePlan {
  std::map<std::filesystem::path, std::string> writes;
  std::vector<std::filesystem::path> deletes;
  // Files that could not be read when they were loaded: their bytes are moved beside them
  // (".unreadable", ".unreadable-N") before anything replaces them.
  std::vector<std::filesystem::path> keep_aside;
  // Files and folders a sweep found but left alone because the system did not write them.
  std::vector<std::filesystem::path> kept;
  // Documents that point at other files of the plan (a workspace's list of linked folders):
  // written after every other file, so that none names a folder whose files are not there yet.
  std::set<std::filesystem::path> written_last;
  // Folders removed after the deletions when nothing but empty folders is left in them (the
  // profile's copy of a collection that moved out).
  std::vector<std::filesystem::path> drop_when_empty;

  void write(std::filesystem::path path, std::string content);
  void remove(std::filesystem::path path);
  bool writes_path(const std::filesystem::path &path) const { return writes.contains(path); }
};

} // namespace selvor::persistence
