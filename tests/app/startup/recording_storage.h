/*
 * Plays the storage side of a start from public fields a test fills beforehand, and keeps a log of
 * call names that the test reads afterwards. The two collection passes draw on separate lists: the
 * first gets folders built from the ids in `headers` and looks each one up again by folder name,
 * the second gets `full` whole. A collection present in `headers` but absent from `full` therefore
 * acts as one whose full load failed. One mutex covers the log, the save count and the writes to
 * the saved libraries, so calls from several threads can be logged.
 */
#pragma once

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "core/startup_trace.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace selvor::testing {

// Storage that serves a fixed profile and fixed collections and records every call, so tests
// see which loads ran and that each save reached the storage.
class RecordingStorage final : public CollectionStorageServices {
public:
  ProfileTree profile;
  LoadProblems profile_problems;
  std::vector<LibraryCollection> headers;
  std::vector<LibraryCollection> linked_headers;
  std::vector<LibraryCollection> full;
  LoadProblems full_problems;
  // Ids for which migrate_to_linked_folder answers true; the entry "*" matches any id.
  std::vector<std::string> migrate_answers_true_for;

  // Returns a copy made under the lock, so a test can walk it while later calls are still being
  // logged.
  std::vector<std::string> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  int saves() {
    std::lock_guard lock(mutex_);
    return saves_;
  }
  // The library each save saw.
  std::vector<std::vector<LibraryCollection>> saved_libraries;

  // Makes the trace marks itself because it takes the place of a real profile load, and the
  // start-up test expects "profile manifest read" between "qarn run" and "storage sanitized".
  ProfileTree load_profile_tree(const std::filesystem::path &, LoadProblems &problems) override {
    record("load_profile_tree");
    startup_trace_mark("profile manifest read");
    startup_trace_mark("workspace loaded");
    startup_trace_mark("session loaded");
    for (auto &p : profile_problems)
      problems.push_back(p);
    return profile;
  }
  SecretOverlays read_secret_overlays(const std::filesystem::path &, const std::string &,
                                      LoadProblems &) override {
    record("read_secret_overlays");
    return {};
  }
  std::filesystem::path workspace_folder(const std::filesystem::path &data,
                                         const std::string &id) override {
    return data / id;
  }
  std::vector<std::filesystem::path> list_collection_folders(const std::filesystem::path &folder,
                                                             LoadProblems &) override {
    record("list_collection_folders");
    std::vector<std::filesystem::path> out;
    out.reserve(headers.size());
    for (auto &h : headers)
      out.push_back(folder / h.id);
    return out;
  }
  // Matches on the last part of the path alone: a folder ending in "a" finds the header with id
  // "a" wherever it lies. The first match wins, and an unknown id gives nullopt.
  std::optional<LibraryCollection> read_collection_header(const std::filesystem::path &folder,
                                                          const SecretOverlays &,
                                                          LoadProblems &) override {
    for (auto &h : headers)
      if (h.id == folder.filename().string())
        return h;
    return std::nullopt;
  }
  std::vector<LibraryCollection> read_linked_collection_headers(const std::filesystem::path &,
                                                                LoadProblems &) override {
    return linked_headers;
  }
  std::vector<LibraryCollection> load_collections(const std::filesystem::path &,
                                                  const SecretOverlays &,
                                                  LoadProblems &problems) override {
    record("load_collections");
    for (auto &p : full_problems)
      problems.push_back(p);
    return full;
  }
  std::vector<LibraryCollection> load_linked_collections(const std::filesystem::path &,
                                                         const SecretOverlays &,
                                                         LoadProblems &) override {
    return {};
  }
  // The id is part of the log entry, as in "migrate good", and is logged before the answer is
  // chosen, so a refused migration shows up too.
  bool migrate_to_linked_folder(SelvorApp &, const std::string &id) override {
    record("migrate " + id);
    for (auto &m : migrate_answers_true_for)
      if (m == id || m == "*")
        return true;
    return false;
  }
  void sync_linked_watcher(SelvorApp &) override { record("sync_linked_watcher"); }
  // record() has released the mutex before this method locks it; std::mutex is not recursive, so
  // calling record() under the lock would deadlock.
  void save_profile_tree(SelvorApp &app) override {
    record("save_profile_tree");
    std::lock_guard lock(mutex_);
    ++saves_;
    saved_libraries.push_back(app.collections());
  }
  void flush_storage_writer() override { record("flush_storage_writer"); }
  // Reports success and drops the content, so nothing reaches the disk.
  bool queue_file_save(const std::filesystem::path &, std::string) override { return true; }
  // What a switch to each workspace reads; a workspace not listed cannot be read.
  std::map<std::string, ProfileTree> workspace_trees;
  // Leaves `out` untouched when the id is not listed.
  bool reload_workspace(const std::string &id, ProfileTree &out, LoadProblems &) override {
    record("reload_workspace " + id);
    std::lock_guard lock(mutex_);
    auto it = workspace_trees.find(id);
    if (it == workspace_trees.end())
      return false;
    out = it->second;
    return true;
  }

private:
  // Takes the mutex itself, so a caller must not already hold it.
  void record(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  std::mutex mutex_;
  std::vector<std::string> calls_;
  int saves_ = 0;
};

} // namespace selvor::testing
