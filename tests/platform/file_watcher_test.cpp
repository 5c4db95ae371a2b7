/*
 * Checks the watcher against real folders, with the kernel's notifications and with polling.
 * Changes arrive through a callback that records them in a Seen, while the test changes files and
 * waits for the expected path. Reports come at their own pace, so a test waits for one event
 * before it relies on the watcher's state.
 */
#include "platform/file_watcher.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using selvor::platform::FileChange;
using selvor::platform::FileWatcher;

// The changed paths the watcher reported, waited for with a time limit.
struct Seen {
  // Guards paths, which the callback fills while the test reads; direct access needs it too.
  std::mutex mutex;
  std::condition_variable cv;
  std::set<fs::path> paths;
  void add(const std::vector<FileChange> &changes) {
    std::lock_guard lock(mutex);
    for (const auto &c : changes)
      paths.insert(c.path);
    cv.notify_all();
  }
  bool wait_for(const fs::path &path, std::chrono::milliseconds limit = 3000ms) {
    std::unique_lock lock(mutex);
    // The condition is tested before waiting, so a path reported earlier returns at once. Paths
    // are never removed, so the full limit is spent only when the path does not come.
    return cv.wait_for(lock, limit, [&] { return paths.contains(path); });
  }
};

TEST(FileWatcher, ReportsChangesAtAnyDepthIncludingNewFolders) {
  support::TempDir dir;
  fs::create_directories(dir.path() / "a");
  // Declared before the watcher and so destroyed after it, since the callback holds a reference to
  // it.
  Seen seen;
  auto watcher = FileWatcher::create([&](const auto &c) { seen.add(c); });
  ASSERT_TRUE(watcher);
  (*watcher)->watch(dir.path(), true);
  EXPECT_FALSE((*watcher)->polling());
  support::write_text_file(dir.path() / "a" / "one.yml", "x");
  EXPECT_TRUE(seen.wait_for(dir.path() / "a" / "one.yml"));
  fs::create_directories(dir.path() / "b");
  // Waits until the new folder is reported before a file is put in it, so that the two steps are
  // seen apart.
  ASSERT_TRUE(seen.wait_for(dir.path() / "b"));
  support::write_text_file(dir.path() / "b" / "two.yml", "y");
  EXPECT_TRUE(seen.wait_for(dir.path() / "b" / "two.yml"));

  (*watcher)->unwatch(dir.path());
  support::write_text_file(dir.path() / "a" / "three.yml", "z");
  // Proving absence always costs the whole limit, hence the short one.
  EXPECT_FALSE(seen.wait_for(dir.path() / "a" / "three.yml", 200ms));
}

// Folders already there when the watch starts are watched at every depth, beside plenty of
// files; a link to a folder elsewhere is not followed.
TEST(FileWatcher, FoldersThereAtTheStartAreWatchedAtEveryDepthButNotThroughALink) {
  support::TempDir dir, elsewhere;
  const fs::path deep = dir.path() / "a" / "b" / "c";
  fs::create_directories(deep);
  for (const fs::path &folder : {dir.path(), dir.path() / "a", deep})
    for (int i = 0; i < 40; ++i)
      support::write_text_file(folder / ("request-" + std::to_string(i) + ".yml"), "x");
  fs::create_directory_symlink(elsewhere.path(), dir.path() / "a" / "link");
  Seen seen;
  auto watcher = FileWatcher::create([&](const auto &c) { seen.add(c); });
  ASSERT_TRUE(watcher);
  (*watcher)->watch(dir.path(), true);
  EXPECT_FALSE((*watcher)->polling());
  // Written before the two files that are waited for, so a report through the link would have had
  // time to arrive before the final check.
  support::write_text_file(elsewhere.path() / "outside.yml", "y");
  support::write_text_file(deep / "request-3.yml", "y");
  EXPECT_TRUE(seen.wait_for(deep / "request-3.yml"));
  support::write_text_file(dir.path() / "a" / "b" / "new.yml", "z");
  EXPECT_TRUE(seen.wait_for(dir.path() / "a" / "b" / "new.yml"));
  // The watcher is still running, so the set is read under the lock.
  std::lock_guard lock(seen.mutex);
  EXPECT_FALSE(seen.paths.contains(dir.path() / "a" / "link" / "outside.yml"));
}

TEST(FileWatcher, AFolderGoneBeforeItIsWatchedLeavesTheKernelWatch) {
  support::TempDir dir;
  Seen seen;
  auto watcher = FileWatcher::create([&](const auto &c) { seen.add(c); });
  ASSERT_TRUE(watcher);
  (*watcher)->watch(dir.path(), true);
  // Each folder may vanish before the watcher gets to it; twenty rounds make that likely to happen
  // at least once.
  for (int i = 0; i < 20; ++i) {
    fs::create_directories(dir.path() / "gone" / "deeper");
    fs::remove_all(dir.path() / "gone");
  }
  support::write_text_file(dir.path() / "after.yml", "x");
  // Once this later file is reported, the watcher has got past the vanished folders, and the check
  // for polling means something.
  ASSERT_TRUE(seen.wait_for(dir.path() / "after.yml"));
  EXPECT_FALSE((*watcher)->polling());
  support::write_text_file(dir.path() / "again.yml", "y");
  EXPECT_TRUE(seen.wait_for(dir.path() / "again.yml"));
}

TEST(FileWatcher, AFolderThatCannotBeWatchedIsPolled) {
  support::TempDir dir;
  // Does not exist when the watch starts, so there is nothing for a kernel watch to attach to.
  const fs::path later = dir.path() / "later";
  Seen seen;
  // The short interval lets polling notice the folder well within the waiting limit.
  auto watcher = FileWatcher::create([&](const auto &c) { seen.add(c); }, 20ms);
  ASSERT_TRUE(watcher);
  (*watcher)->watch(later, true);
  EXPECT_TRUE((*watcher)->polling());
  fs::create_directories(later);
  support::write_text_file(later / "file.yml", "x");
  EXPECT_TRUE(seen.wait_for(later));
}

} // namespace
