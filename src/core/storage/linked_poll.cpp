/*
 * Finds changed documents by comparing two walks of each folder on a background thread. Callers
 * set folders, pace and activity under `mutex_`; `loop` copies the folders, walks them unlocked,
 * compares with `seen_` and runs the callback on its own thread. It then stores the new state and
 * waits for the next pass.
 */
#include "core/storage/linked_poll.h"

#include "core/storage/own_write_marks.h"

#include "platform/thread_name.h"

#include <algorithm>

namespace selvor::storage {

namespace fs = std::filesystem;

LinkedFolderPoll::LinkedFolderPoll(Callback on_change, std::chrono::milliseconds slow,
                                   std::chrono::milliseconds fast)
    : on_change_(std::move(on_change)), slow_(slow), fast_(fast) {
  thread_ = std::thread([this] {
    platform::set_current_thread_name("linked-poll");
    loop();
  });
}

LinkedFolderPoll::~LinkedFolderPoll() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so the wake-up cannot slip between the loop's check and its sleep. A
    // pass under way, callback included, finishes before the join returns.
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable())
    thread_.join();
}

void LinkedFolderPoll::set_folders(std::vector<fs::path> folders, bool some_unwatched) {
  // `loop` looks folders up by binary search, which needs this order.
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  std::lock_guard lock(mutex_);
  // A new folder's state is taken at once, so that a change right after it counts; a change
  // of interval applies from now.
  const bool wake = (some_unwatched && !fast_mode_) ||
                    std::any_of(folders.begin(), folders.end(),
                                [&](const fs::path &f) { return !seen_.contains(f); });
  folders_ = std::move(folders);
  fast_mode_ = some_unwatched;
  if (wake) {
    woken_ = true;
    wake_.notify_all();
  }
}

void LinkedFolderPoll::set_active(bool active) {
  std::lock_guard lock(mutex_);
  if (active_ == active)
    return;
  active_ = active;
  wake_.notify_all();
}

LinkedFolderPoll::FolderState LinkedFolderPoll::walk(const fs::path &folder) {
  FolderState state;
  std::error_code ec;
  for (fs::recursive_directory_iterator
           it(folder, fs::directory_options::skip_permission_denied, ec),
       end;
       !ec && it != end; it.increment(ec)) {
    std::error_code entry_ec;
    // Links are not followed: a linked file is neither a directory nor a regular file here, so it
    // is skipped.
    const auto status = it->symlink_status(entry_ec);
    const std::string name = it->path().filename().string();
    if (fs::is_directory(status) && (name == ".git" || name == "node_modules")) {
      it.disable_recursion_pending();
      continue;
    }
    if (!fs::is_regular_file(status) || !is_linked_document(it->path()))
      continue;
    Seen seen;
    seen.time = it->last_write_time(entry_ec);
    seen.size = it->file_size(entry_ec);
    state.emplace(it->path().native(), seen);
  }
  return state;
}

void LinkedFolderPoll::loop() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    // Cleared under the lock that copies `folders_`, so a wake requested during the walk survives
    // until the wait below and starts another pass at once.
    woken_ = false;
    std::vector<fs::path> folders = folders_;
    // Folders no longer linked are forgotten; a new one is only taken in.
    std::erase_if(seen_, [&](const auto &entry) {
      return !std::binary_search(folders.begin(), folders.end(), entry.first);
    });
    std::vector<std::pair<fs::path, bool>> todo;
    todo.reserve(folders.size());
    for (const auto &folder : folders)
      todo.emplace_back(folder, seen_.contains(folder));
    // Walks are slow, and the callback may call `set_folders`, which takes this mutex. Reading
    // `seen_` unlocked is sound because only this thread modifies it.
    lock.unlock();
    std::vector<platform::FileChange> changes;
    std::map<fs::path, FolderState> walked;
    for (const auto &[folder, known] : todo) {
      FolderState now = walk(folder);
      if (known) {
        const FolderState &before = seen_.at(folder);
        for (const auto &[path, seen] : now)
          if (auto at = before.find(path); at == before.end() || !(at->second == seen))
            changes.push_back({platform::FileChange::Kind::changed, path});
        for (const auto &[path, seen] : before)
          if (!now.contains(path))
            changes.push_back({platform::FileChange::Kind::changed, path});
      }
      walked.emplace(folder, std::move(now));
    }
    if (!changes.empty())
      on_change_(changes);
    lock.lock();
    // Locked because `set_folders` reads `seen_`. A folder dropped during the walk is stored here
    // and erased by the next pass.
    for (auto &[folder, state] : walked)
      seen_.insert_or_assign(folder, std::move(state));
    const auto interval = fast_mode_ ? fast_ : slow_;
    wake_.wait_for(lock, interval, [&] { return stop_ || woken_; });
    // With a 30 s interval, leaving at 10 s and returning at 50 s walks at 50 s; returning at 20 s
    // still walks at 30 s.
    wake_.wait(lock, [&] { return stop_ || active_; });
  }
}

} // namespace selvor::storage
