#include "domain/sync/profile_watch.h"

#include "platform/file_watcher.h"
#include "platform/private_files.h"

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace selvor::sync {

namespace fs = std::filesystem;

struct ProfileWatch::State {
  fs::path profile;
  // A folder of this process's own where marks are dropped to catch the watch up.
  std::optional<fs::path> marks;
  std::mutex mutex;
  std::condition_variable mark_seen;
  std::uint64_t count = 0;
  // The count when the watch last lost track: nothing before it can be trusted.
  std::uint64_t lost_at = 0;
  std::uint64_t marks_sent = 0;
  std::uint64_t marks_back = 0;
  bool started = false;
  bool rewatch = false;
  std::unordered_map<std::string, std::uint64_t> changed;
};

namespace {

constexpr std::string_view mark_prefix = "mark-";

// One kernel watch for every profile: each watch takes one of the few the system allows.
struct Watches {
  std::mutex mutex;
  std::map<fs::path, ProfileWatch::State *> by_folder;
  std::unique_ptr<platform::FileWatcher> watcher;
  bool failed = false;

  ProfileWatch::State *owner_of(const fs::path &path) {
    for (fs::path at = path; !at.empty(); at = at.parent_path()) {
      if (auto found = by_folder.find(at); found != by_folder.end())
        return found->second;
      if (at == at.parent_path())
        break;
    }
    return nullptr;
  }

  void on_change(const std::vector<platform::FileChange> &changes) {
    std::lock_guard lock(mutex);
    for (const auto &change : changes) {
      if (change.kind == platform::FileChange::Kind::overflow) {
        for (auto &[folder, state] : by_folder) {
          std::lock_guard state_lock(state->mutex);
          state->lost_at = ++state->count;
          state->mark_seen.notify_all();
        }
        continue;
      }
      ProfileWatch::State *state = owner_of(change.path);
      if (!state)
        continue;
      std::lock_guard state_lock(state->mutex);
      if (state->marks && change.path.parent_path() == *state->marks) {
        const std::string name = change.path.filename().string();
        if (name.starts_with(mark_prefix)) {
          std::uint64_t n = 0;
          const char *digits = name.data() + mark_prefix.size();
          std::from_chars(digits, name.data() + name.size(), n);
          state->marks_back = std::max(state->marks_back, n);
          state->mark_seen.notify_all();
        }
        continue;
      }
      state->changed.insert_or_assign(change.path.native(), ++state->count);
      // The folder itself moved, went or changed: what is there now may not be watched.
      if (change.path == state->profile) {
        state->lost_at = state->count;
        state->rewatch = true;
      }
    }
  }

  platform::FileWatcher *get() {
    if (!watcher && !failed) {
      auto made = platform::FileWatcher::create(
          [this](const std::vector<platform::FileChange> &changes) { on_change(changes); });
      if (made)
        watcher = std::move(*made);
      else
        failed = true;
    }
    return watcher.get();
  }
};

Watches &watches() {
  // Never destroyed: the watcher's thread may report until the process ends.
  static Watches *all = new Watches();
  return *all;
}

// Whether changes may go unseen now: no watcher, or one that polls some folder.
bool watch_blind() {
  auto &all = watches();
  std::lock_guard lock(all.mutex);
  return !all.watcher || all.watcher->polling();
}

} // namespace

ProfileWatch &ProfileWatch::of(const fs::path &profile) {
  static std::mutex mutex;
  // Never destroyed, as the watches that point into them.
  static auto *made = new std::map<fs::path, std::unique_ptr<ProfileWatch>>();
  std::lock_guard lock(mutex);
  auto &watch = (*made)[profile];
  if (!watch) {
    // Events name paths as the watch was given them: another spelling of the folder would
    // share its kernel watch and take its events away, so only one spelling is watched.
    std::error_code ec;
    const bool canonical = fs::weakly_canonical(profile, ec) == profile && !ec;
    watch.reset(new ProfileWatch(canonical ? profile : fs::path()));
  }
  return *watch;
}

ProfileWatch::ProfileWatch(const fs::path &profile) : state_(std::make_unique<State>()) {
  state_->profile = profile;
  std::error_code ec;
  if (profile.empty() || !fs::is_directory(profile, ec))
    return;
  const fs::path temp = profile.parent_path() / "local" / "tmp";
  fs::create_directories(temp, ec);
  state_->marks = platform::make_private_scratch_folder(temp, "sync-watch");
  if (!state_->marks)
    return;
  auto &all = watches();
  platform::FileWatcher *watcher = nullptr;
  {
    std::lock_guard lock(all.mutex);
    watcher = all.get();
    if (!watcher)
      return;
    all.by_folder[profile] = state_.get();
    all.by_folder[*state_->marks] = state_.get();
  }
  watcher->watch(profile, true);
  watcher->watch(*state_->marks, false);
  state_->started = true;
}

ProfileWatch::~ProfileWatch() = default;

std::optional<std::uint64_t> ProfileWatch::caught_up() {
  if (!state_->started)
    return std::nullopt;
  if (watch_blind())
    return std::nullopt;
  std::uint64_t n = 0;
  bool rewatch = false;
  {
    std::lock_guard lock(state_->mutex);
    n = ++state_->marks_sent;
    rewatch = std::exchange(state_->rewatch, false);
  }
  if (rewatch) {
    platform::FileWatcher *watcher = nullptr;
    {
      std::lock_guard lock(watches().mutex);
      watcher = watches().watcher.get();
    }
    if (watcher)
      watcher->watch(state_->profile, true);
  }
  // Its event comes after those of every write finished before it.
  const fs::path mark = *state_->marks / (std::string(mark_prefix) + std::to_string(n));
  std::ofstream(mark, std::ios::binary | std::ios::trunc).close();
  std::unique_lock lock(state_->mutex);
  const bool back = state_->mark_seen.wait_for(lock, std::chrono::seconds(2),
                                               [&] { return state_->marks_back >= n; });
  lock.unlock();
  std::error_code ec;
  fs::remove(mark, ec);
  if (!back)
    return std::nullopt;
  lock.lock();
  return state_->count;
}

std::optional<std::unordered_set<std::string>>
ProfileWatch::changed_since(std::uint64_t since) const {
  if (!state_->started)
    return std::nullopt;
  if (watch_blind())
    return std::nullopt;
  std::lock_guard lock(state_->mutex);
  if (state_->lost_at > since)
    return std::nullopt;
  std::unordered_set<std::string> out;
  for (const auto &[path, at] : state_->changed)
    if (at > since)
      out.insert(path);
  return out;
}

} // namespace selvor::sync
