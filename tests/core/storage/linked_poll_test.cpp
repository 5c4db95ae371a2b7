// The polling safety net of the linked-folder watch, on real folders: the first walk only takes
// their state, later walks report documents changed, added and removed, and nothing else.
#include "core/storage/linked_poll.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

namespace selvor::storage {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void put(const fs::path &path, const std::string &text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

struct Reports {
  std::mutex mutex;
  std::condition_variable arrived;
  std::set<fs::path> paths;

  LinkedFolderPoll::Callback callback() {
    return [this](const std::vector<platform::FileChange> &changes) {
      std::lock_guard lock(mutex);
      for (const auto &c : changes)
        paths.insert(c.path);
      arrived.notify_all();
    };
  }
  // Waits until every path is reported (or the time is up), then takes what came.
  std::set<fs::path> take(const std::set<fs::path> &wanted, std::chrono::milliseconds up = 5s) {
    std::unique_lock lock(mutex);
    arrived.wait_for(lock, up, [&] {
      return std::includes(paths.begin(), paths.end(), wanted.begin(), wanted.end());
    });
    return std::exchange(paths, {});
  }
  // Returns once a walk that began after the call has ended (a probe file in a walked folder
  // changes until a walk reports it), with everything else reported meanwhile.
  std::set<fs::path> sync(const fs::path &folder) {
    const fs::path probe = folder / "probe.yml";
    std::set<fs::path> others;
    for (int i = 1; i < 100; ++i) {
      put(probe, std::string(static_cast<std::size_t>(i), 'x'));
      auto got = take({probe}, 100ms);
      const bool seen = got.erase(probe) > 0;
      others.merge(got);
      if (seen)
        return others;
    }
    ADD_FAILURE() << "no walk reported " << probe;
    return others;
  }
};

TEST(LinkedFolderPoll, ReportsChangedAddedAndRemovedDocumentsAfterTheFirstWalk) {
  support::TempDir dir;
  const fs::path a = dir.path() / "a", b = dir.path() / "b";
  put(a / "ping.yml", "url: one\n");
  put(a / "gone.yml", "x\n");
  put(a / "notes.txt", "not a document\n");
  put(a / ".git" / "HEAD.yml", "ignored\n");
  put(b / "sub" / "pong.yml", "url: two\n");
  // An environment file is read whatever the case of its extension.
  put(a / "environments" / "Dev.YML", "variables: []\n");
  put(a / "environments" / "Dev.yaml", "not read\n");
  Reports reports;
  LinkedFolderPoll poll(reports.callback(), 20ms, 20ms);
  poll.set_folders({a, b}, false);
  EXPECT_EQ(reports.sync(a), std::set<fs::path>{}) << "the first walk reports nothing";

  put(a / "ping.yml", "url: one, longer\n");
  put(a / "new.yml", "x\n");
  fs::remove(a / "gone.yml");
  put(a / "notes.txt", "still not a document, longer\n");
  put(a / ".git" / "HEAD.yml", "ignored, longer\n");
  put(b / "sub" / "pong.yml", "url: two, longer\n");
  put(a / "environments" / "Dev.YML", "variables: [{name: a}]\n");
  put(a / "environments" / "Dev.yaml", "not read, longer\n");
  const std::set<fs::path> expected{a / "ping.yml", a / "new.yml", a / "gone.yml",
                                    b / "sub" / "pong.yml", a / "environments" / "Dev.YML"};
  EXPECT_EQ(reports.take(expected), expected);

  // Nothing changed since: whole walks report nothing but the probe.
  (void)reports.sync(b);
  EXPECT_EQ(reports.sync(b), std::set<fs::path>{});

  // A folder no longer linked is not walked.
  poll.set_folders({b}, false);
  (void)reports.sync(b);
  put(a / "ping.yml", "url: changed while not linked\n");
  (void)reports.sync(b);
  EXPECT_EQ(reports.sync(b), std::set<fs::path>{});
}

TEST(LinkedFolderPoll, TheFastIntervalAppliesAtOnceWhileAFolderIsNotWatched) {
  support::TempDir dir;
  const fs::path a = dir.path() / "a";
  put(a / "ping.yml", "url: one\n");
  Reports reports;
  LinkedFolderPoll poll(reports.callback(), std::chrono::hours(1), 20ms);
  poll.set_folders({a}, true);
  (void)reports.sync(a);
  poll.set_folders({a}, false);
  // The fast wait under way ends once more; after it only the slow interval applies.
  std::this_thread::sleep_for(500ms);
  (void)reports.take({}, 0ms);
  put(a / "ping.yml", "url: one, longer\n");
  EXPECT_EQ(reports.take({a / "ping.yml"}, 300ms), std::set<fs::path>{})
      << "the slow interval has not passed";
  poll.set_folders({a}, true);
  EXPECT_EQ(reports.take({a / "ping.yml"}), std::set<fs::path>{a / "ping.yml"});
}

TEST(LinkedFolderPoll, NoWalkStartsWhileTheWindowIsInTheBackground) {
  support::TempDir dir;
  const fs::path a = dir.path() / "a";
  put(a / "ping.yml", "url: one\n");
  Reports reports;
  LinkedFolderPoll poll(reports.callback(), 20ms, 20ms);
  poll.set_folders({a}, false);
  (void)reports.sync(a);
  poll.set_active(false);
  // A walk under way when the window went to the back may still end and report.
  std::this_thread::sleep_for(200ms);
  (void)reports.take({}, 0ms);
  put(a / "ping.yml", "url: one, longer\n");
  EXPECT_EQ(reports.take({a / "ping.yml"}, 300ms), std::set<fs::path>{})
      << "walked while in the background";
  poll.set_active(true);
  EXPECT_EQ(reports.take({a / "ping.yml"}), std::set<fs::path>{a / "ping.yml"});
}

} // namespace
} // namespace selvor::storage
