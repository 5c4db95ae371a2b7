#pragma once

#include "platform/file_watcher.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace selvor::storage {

// The folder watch's safety net: walks the linked folders on a thread of its own and reports
// each collection document whose modification time or size changed, that appeared or that
// went, as the watch would have. Every 30 s; every 2 s while some folder is not watched. The
// first walk of a folder only takes its state. It stands for comparing each tree's newest
// modification time: a walk of every file's time and size also sees a file rewritten under
// its old time, or deleted, and it keeps the walk off the main thread.
class LinkedFolderPoll {
public:
  using Callback = platform::FileWatcher::Callback;

  explicit LinkedFolderPoll(Callback on_change,
                            std::chrono::milliseconds slow = std::chrono::seconds(30),
                            std::chrono::milliseconds fast = std::chrono::seconds(2));
  ~LinkedFolderPoll();
  LinkedFolderPoll(const LinkedFolderPoll &) = delete;
  LinkedFolderPoll &operator=(const LinkedFolderPoll &) = delete;

  // The folders to walk from now on; `some_unwatched` chooses the fast interval.
  void set_folders(std::vector<std::filesystem::path> folders, bool some_unwatched);
  // While the window is in the background no walk starts; a walk that fell due meanwhile
  // runs as it comes back.
  void set_active(bool active);

private:
  struct Seen {
    std::filesystem::file_time_type time;
    std::uintmax_t size = 0;
    bool operator==(const Seen &) const = default;
  };
  // By the document's path as text: a path object keeps each of its components as well, which
  // for 10,000 documents is megabytes held for as long as the folder is linked.
  using FolderState = std::map<std::string, Seen>;

  void loop();
  static FolderState walk(const std::filesystem::path &folder);

  Callback on_change_;
  std::chrono::milliseconds slow_, fast_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool fast_mode_ = false;
  bool woken_ = false;
  bool active_ = true;
  std::vector<std::filesystem::path> folders_;
  // The poll thread's own: each folder's documents as last walked.
  std::map<std::filesystem::path, FolderState> seen_;
  std::thread thread_;
};

} // namespace selvor::storage
