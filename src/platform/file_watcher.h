#pragma once

#include "base/error.h"

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace selvor::platform {

// One notification: a path below a watched folder changed, or so much changed at once that
// the system dropped events and the watcher's owner must read everything again.
struct FileChange {
  enum class Kind { changed, overflow };
  Kind kind = Kind::changed;
  std::filesystem::path path;
};

// Watches folders for changes with one kernel watch per folder, on a thread of its own. Past
// the system's watch limit (or for a folder that does not exist yet) it falls back to polling
// the folder's tree for newer modification times. `on_change` runs on the watcher's thread.
class FileWatcher {
public:
  using Callback = std::function<void(const std::vector<FileChange> &)>;

  static std::expected<std::unique_ptr<FileWatcher>, Error>
  create(Callback on_change,
         std::chrono::milliseconds poll_interval = std::chrono::milliseconds(1000));
  ~FileWatcher();
  FileWatcher(const FileWatcher &) = delete;
  FileWatcher &operator=(const FileWatcher &) = delete;

  // Recursive: every folder below, also those created later (symbolic links are not followed).
  void watch(const std::filesystem::path &folder, bool recursive);
  void unwatch(const std::filesystem::path &folder);
  // Whether some folder is being polled instead of watched.
  bool polling() const;

  struct State;

private:
  explicit FileWatcher(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

} // namespace selvor::platform
