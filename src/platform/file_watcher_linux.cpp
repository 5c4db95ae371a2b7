/*
 * Reports changes below chosen folders from a background thread that sleeps on two descriptors,
 * inotify for kernel events and an eventfd for wake-ups. Each root is either covered by entries in
 * watches or listed in polled, where it is judged by its newest modification time. A root moves to
 * polled when the kernel refuses a watch, and only a call to watch or unwatch can take it out
 * again. One mutex guards both maps and the stop flag, and the callback runs with it released, so
 * a callback may add or remove folders.
 */
#include "platform/file_watcher.h"

#include "platform/thread_name.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace selvor::platform {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t watch_mask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE |
                                     IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF |
                                     IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

// The highest time among the folder and its entries: a folder at 10 with files at 7 and 12 gives
// 12. A missing folder gives the smallest time there is, so its later appearance shows as a
// change.
fs::file_time_type newest_time(const fs::path &folder, bool recursive) {
  std::error_code ec;
  fs::file_time_type newest = fs::file_time_type::min();
  if (!fs::exists(fs::symlink_status(folder, ec)))
    return newest;
  newest = fs::last_write_time(folder, ec);
  if (!recursive) {
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      newest = std::max(newest, it->last_write_time(ec));
    return newest;
  }
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    newest = std::max(newest, it->last_write_time(ec));
  return newest;
}

} // namespace

struct FileWatcher::State {
  Callback on_change;
  std::chrono::milliseconds poll_interval;
  int inotify = -1;
  int wake = -1;
  mutable std::mutex mutex;
  bool stopping = false;
  // Kernel watch descriptor to (folder, the watched root it belongs to, recursive).
  struct Watch {
    fs::path folder;
    fs::path root;
    bool recursive = false;
  };
  std::map<int, Watch> watches;
  // Roots kept by polling, with the newest time seen.
  struct Polled {
    bool recursive = false;
    fs::file_time_type newest;
  };
  std::map<fs::path, Polled> polled;
  std::thread thread;

  // Caller holds the mutex. False when the kernel refused (limit reached, folder missing).
  bool add_tree(const fs::path &folder, const fs::path &root, bool recursive) {
    // The watch is set before the listing, so a subfolder made in between is caught by an event or
    // by readdir. The kernel returns the same descriptor for a folder it already watches, so
    // meeting it both ways leaves one entry.
    const int wd = ::inotify_add_watch(inotify, folder.c_str(), watch_mask);
    // A folder below the root that is already gone again has nothing left to watch.
    if (wd < 0)
      return folder != root && (errno == ENOENT || errno == ENOTDIR);
    watches[wd] = {folder, root, recursive};
    if (!recursive)
      return true;
    // The folders below, by the type the listing gives each entry: a status call and a path for
    // each file held the main thread for 30 ms on a folder of 10,000 requests.
    DIR *listing = ::opendir(folder.c_str());
    if (!listing)
      return true;
    std::vector<fs::path> below;
    while (const dirent *entry = ::readdir(listing)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..")
        continue;
      bool is_folder = entry->d_type == DT_DIR;
      // Some file systems do not fill in d_type; only then is a status call paid.
      if (entry->d_type == DT_UNKNOWN) {
        struct stat st {};
        is_folder = ::fstatat(::dirfd(listing), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISDIR(st.st_mode);
      }
      if (is_folder)
        below.push_back(folder / name);
    }
    ::closedir(listing);
    // The listing is closed before descending, so a deep tree does not hold one open descriptor
    // per level.
    for (const auto &sub : below)
      if (!add_tree(sub, root, true))
        return false;
    return true;
  }

  // Entries are erased at once, not on the IN_IGNORED that inotify_rm_watch triggers, so events
  // still queued for this root find no entry and are dropped.
  void remove_root(const fs::path &root) {
    for (auto it = watches.begin(); it != watches.end();) {
      if (it->second.root == root) {
        ::inotify_rm_watch(inotify, it->first);
        it = watches.erase(it);
      } else {
        ++it;
      }
    }
    polled.erase(root);
  }

  // Partial watches go first, so the root is not both watched and polled. The time taken now is
  // the baseline and reports nothing by itself.
  void fall_back(const fs::path &root, bool recursive) {
    remove_root(root);
    polled[root] = {recursive, newest_time(root, recursive)};
  }

  std::vector<FileChange> read_events() {
    std::vector<FileChange> changes;
    alignas(inotify_event) char buffer[16384];
    while (true) {
      const ssize_t n = ::read(inotify, buffer, sizeof buffer);
      if (n <= 0)
        break;
      std::lock_guard lock(mutex);
      for (ssize_t at = 0; at < n;) {
        const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
        // Records vary in length: a 16-byte head with a name padded to 16 bytes moves on by 32.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->mask & IN_Q_OVERFLOW) {
          changes.push_back({FileChange::Kind::overflow, {}});
          continue;
        }
        auto watch = watches.find(event->wd);
        if (watch == watches.end())
          continue;
        if (event->mask & IN_IGNORED) {
          watches.erase(watch);
          continue;
        }
        const fs::path path =
            event->len ? watch->second.folder / event->name : watch->second.folder;
        // A new or moved-in folder has no watch yet, nor may the folders already inside it, so its
        // whole tree is added.
        if (watch->second.recursive && (event->mask & IN_ISDIR) &&
            (event->mask & (IN_CREATE | IN_MOVED_TO))) {
          // A copy: falling back erases the watch that holds it.
          const fs::path root = watch->second.root;
          if (!add_tree(path, root, true))
            fall_back(root, true);
        }
        changes.push_back({FileChange::Kind::changed, path});
      }
    }
    return changes;
  }

  std::vector<FileChange> poll_roots() {
    std::vector<FileChange> changes;
    std::lock_guard lock(mutex);
    for (auto &[root, polled_root] : polled) {
      const auto newest = newest_time(root, polled_root.recursive);
      // Tested for difference, not for greater, so a vanished folder or a deleted newest file also
      // counts as a change.
      if (newest != polled_root.newest) {
        polled_root.newest = newest;
        changes.push_back({FileChange::Kind::changed, root});
      }
    }
    return changes;
  }

  bool poll_failed = false;

  void run() {
    set_current_thread_name("file-watcher");
    while (true) {
      bool any_polled = false;
      {
        std::lock_guard lock(mutex);
        if (stopping)
          return;
        any_polled = !polled.empty();
      }
      pollfd fds[2] = {{inotify, POLLIN, 0}, {wake, POLLIN, 0}};
      const int timeout = any_polled ? static_cast<int>(poll_interval.count()) : -1;
      const int ready = ::poll(fds, 2, timeout);
      if (ready < 0 && errno != EINTR) {
        // Notifications may be lost from here on: the owner is told to read everything again
        // (once), and the thread keeps going rather than ending without a word.
        if (!poll_failed) {
          poll_failed = true;
          std::fprintf(stderr, "file watcher: waiting for changes failed: %s\n",
                       std::strerror(errno));
          if (on_change)
            on_change({FileChange{FileChange::Kind::overflow, {}}});
        }
        std::this_thread::sleep_for(poll_interval);
        continue;
      }
      poll_failed = false;
      if (fds[1].revents & POLLIN) {
        std::uint64_t value = 0;
        // Reading sets the eventfd counter back to zero; left unread, it would make each later
        // poll return at once.
        [[maybe_unused]] auto n = ::read(wake, &value, sizeof value);
      }
      std::vector<FileChange> changes;
      if (fds[0].revents & POLLIN)
        changes = read_events();
      if (any_polled) {
        auto more = poll_roots();
        changes.insert(changes.end(), more.begin(), more.end());
      }
      if (!changes.empty() && on_change)
        on_change(changes);
    }
  }
};

std::expected<std::unique_ptr<FileWatcher>, Error>
FileWatcher::create(Callback on_change, std::chrono::milliseconds poll_interval) {
  auto state = std::make_unique<State>();
  state->on_change = std::move(on_change);
  state->poll_interval = poll_interval;
  state->inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (state->inotify < 0)
    return std::unexpected(Error(std::string("file watcher: ") + std::strerror(errno)));
  state->wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (state->wake < 0) {
    ::close(state->inotify);
    return std::unexpected(Error(std::string("file watcher: ") + std::strerror(errno)));
  }
  State *raw = state.get();
  // Moving the unique_ptr into the watcher does not move the State itself, so raw stays valid
  // until the destructor has joined the thread.
  state->thread = std::thread([raw] { raw->run(); });
  return std::unique_ptr<FileWatcher>(new FileWatcher(std::move(state)));
}

FileWatcher::FileWatcher(std::unique_ptr<State> state) : state_(std::move(state)) {}

// The order is stop flag, wake-up, join, close, because the thread uses both descriptors until it
// ends. Running this from on_change would make the thread join itself.
FileWatcher::~FileWatcher() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(state_->wake, &one, sizeof one);
  state_->thread.join();
  ::close(state_->inotify);
  ::close(state_->wake);
}

void FileWatcher::watch(const fs::path &folder, bool recursive) {
  {
    std::lock_guard lock(state_->mutex);
    // Starting clean lets a repeated call change recursive, or give a polled root another try at
    // kernel watches.
    state_->remove_root(folder);
    if (!state_->add_tree(folder, folder, recursive))
      state_->fall_back(folder, recursive);
  }
  // The thread may be in a wait without a timeout and must learn that a root now needs polling.
  const std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(state_->wake, &one, sizeof one);
}

// No wake-up here: a thread on a timed wait notices the shorter list by itself at its next round.
void FileWatcher::unwatch(const fs::path &folder) {
  std::lock_guard lock(state_->mutex);
  state_->remove_root(folder);
}

bool FileWatcher::polling() const {
  std::lock_guard lock(state_->mutex);
  return !state_->polled.empty();
}

} // namespace selvor::platform
