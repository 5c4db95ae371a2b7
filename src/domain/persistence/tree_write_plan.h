#pragma once

#include "domain/persistence/save_memo.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace selvor::persistence {

// What each request file was last rendered from, as a hash of every input, by path. The paths
// are kept as text: a path object also holds each of its components, megabytes over the
// 10,000 files of a large collection.
using RenderKeys = std::map<std::string, std::uint64_t>;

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
  // Files written in place of one the pass moves (a renamed environment), with the file each
  // moves from: the new file takes that one's mode, so a file kept private stays so.
  std::map<std::filesystem::path, std::filesystem::path> moved_from;
  // Files of linked folders whose text the edit could not be merged into (no longer YAML, not
  // a mapping), with the reason: left as they are, and the save says so.
  std::vector<std::pair<std::filesystem::path, std::string>> not_written;
  // The requests among them, by collection id and request id: their edits are not on disk.
  std::vector<std::pair<std::string, std::string>> refused_requests;

  // Request files made from the same inputs as when they were last written: neither rendered
  // nor written again, yet still this pass's own, so no sweep takes them.
  std::set<std::filesystem::path> unchanged;
  // The key of each request file this pass planned or left unchanged.
  RenderKeys render_keys;
  // Linked request files planned or left unchanged, with the save stamp (milliseconds since
  // the Unix epoch) their modification time is set to once written: the folder keeps no other
  // record of when a request was saved, and the next read takes it from there.
  std::map<std::filesystem::path, std::uint64_t> save_times;
  // The keys of the files as last written; without them every file is rendered.
  const RenderKeys *rendered_before = nullptr;
  // Only the keys are wanted: no request file is rendered.
  bool keys_only = false;
  // What the profile's own collections were last saved from; updated by the pass, so it holds
  // only after the plan is written.
  SaveMemo *memo = nullptr;
  // With the memo: the ids of the only requests and folders that may differ from it. Others
  // are taken as they were saved without comparing them.
  const std::set<std::string, std::less<>> *edited = nullptr;
  // The levels the edited nodes were last saved in, when each of them was found in one (a
  // node added is not): only then are the other levels taken without a look at their nodes.
  std::vector<std::string> edited_dirs;
  bool edits_located = false;
  // Directories whose files are all as the last save left them: no sweep enters them.
  std::set<std::string, std::less<>> unchanged_trees;
  // Directories whose own entries are the ones the last save left, with the directories below
  // them that changed: a sweep enters only those.
  std::map<std::string, std::vector<std::string>, std::less<>> same_entries;

  void write(std::filesystem::path path, std::string content);
  void remove(std::filesystem::path path);
  bool writes_path(const std::filesystem::path &path) const {
    return writes.contains(path) || unchanged.contains(path);
  }
};

} // namespace selvor::persistence
