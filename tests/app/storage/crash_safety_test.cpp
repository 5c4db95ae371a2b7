// A process saves the sample profile in a loop and is killed with SIGKILL at random moments.
// After every kill each file holds its old or its new version and nothing else was touched.
#include "support/process.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// The saves run in a program of their own, so SIGKILL can end the writer while the test lives on
// to look at the files.
const std::string probe = std::string(SELVOR_BIN_DIR) + "/selvor-probe";

// Maps each regular file below the base to its bytes. Keys are relative paths with forward
// slashes, so maps taken at different moments compare directly; folders themselves are not
// recorded.
Files files_under(const fs::path &base) {
  Files out;
  for (const auto &entry : fs::recursive_directory_iterator(base))
    if (entry.is_regular_file())
      out[fs::relative(entry.path(), base).generic_string()] =
          support::read_text_file(entry.path());
  return out;
}

// Runs the probe to its end and expects exit status 0, showing the log otherwise. It returns void
// because ASSERT_EQ can only be used in such a function.
void run_probe(const std::vector<std::string> &args, const fs::path &log) {
  std::vector<std::string> argv{probe};
  argv.insert(argv.end(), args.begin(), args.end());
  auto child = support::ChildProcess::spawn(argv, log);
  ASSERT_EQ(child.wait(), 0) << support::read_text_file(log);
}

TEST(CrashSafety, EveryFileIsItsOldOrNewVersionAfterEachKill) {
  // The data folder sits one level below top, so the snapshots of top also cover its surroundings,
  // including the sentinel. The logs have a directory of their own, or the probe's log would count
  // as an unexpected file.
  support::TempDir top, logs;
  const fs::path dir = top.path() / "data";
  const fs::path log = logs.path() / "probe.log";
  const fs::path sentinel = top.path() / "elsewhere" / "untouched.txt";
  fs::create_directories(sentinel.parent_path());
  support::write_text_file(sentinel, "outside");

  // These two undisturbed saves record the only two versions a file may have later: the plain one,
  // then the edited one.
  run_probe({"storage", "save-sample", dir.string()}, log);
  const Files before = files_under(top.path());
  run_probe({"storage", "save-sample", dir.string(), "--edited"}, log);
  const Files after = files_under(top.path());
  // Both versions must have the same set of paths, as the checks after each kill look up every
  // path of the first in the second.
  ASSERT_EQ(before.size(), after.size());
  std::size_t differing = 0;
  for (const auto &[path, bytes] : before) {
    ASSERT_TRUE(after.contains(path)) << path;
    differing += after.at(path) != bytes;
  }
  // If the two versions hardly differed, "old or new" would hold without proving much.
  ASSERT_GT(differing, 5u);

  // Matches a whole relative path such as "data/.a.yml.tmp-12-345-6": optional folders, a leading
  // dot, a name, then ".tmp-" and three numbers.
  const std::regex temporary(R"((.*/)?\.[^/]+\.tmp-\d+-\d+-\d+)");
  // The fixed seed repeats the same delays on each run with the same standard library; where a
  // kill lands in the save still varies with the machine.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> delay_us(0, 40000);
  for (int kill = 0; kill < 200; ++kill) {
    std::vector<std::string> argv{probe, "storage", "save-sample", dir.string(), "--loop"};
    // Odd rounds loop on the edited version and even rounds on the plain one, so the writer
    // changes version from one kill to the next.
    if (kill % 2)
      argv.push_back("--edited");
    auto child = support::ChildProcess::spawn(argv, log);
    // Killed once it is saving, at a random moment of its loop.
    for (int i = 0; i < 2000 && support::read_text_file(log).find("looping") == std::string::npos;
         ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Between 0 and 40 ms.
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ASSERT_EQ(::kill(child.pid(), SIGKILL), 0);
    // kill() also succeeds on a child that has exited but is not yet reaped, so the -1 in place of
    // an exit status is what shows the signal ended it. The wait also reaps the child before the
    // files are read.
    EXPECT_EQ(child.wait(), -1);

    const Files now = files_under(top.path());
    for (const auto &[path, bytes] : before) {
      auto at = now.find(path);
      ASSERT_NE(at, now.end()) << "missing after kill " << kill << ": " << path;
      // Each file is judged on its own: a kill between two files may leave one old and the next
      // new.
      ASSERT_TRUE(at->second == bytes || at->second == after.at(path))
          << "neither version after kill " << kill << ": " << path;
    }
    // Temporary files are allowed here, since a killed writer has no chance to remove its own. The
    // sentinel is part of the first snapshot, so the loop above covers it.
    for (const auto &[path, bytes] : now)
      ASSERT_TRUE(before.contains(path) || std::regex_match(path, temporary))
          << "unexpected file after kill " << kill << ": " << path;
  }
}

// Killed mid-save 40 times, then started once: no temporary file is left anywhere, and every
// file reads as its old or its new version.
TEST(CrashSafety, AStartAfterKillsLeavesNoTemporaryFile) {
  support::TempDir top, logs;
  const fs::path dir = top.path() / "data";
  const fs::path log = logs.path() / "probe.log";
  run_probe({"storage", "save-sample", dir.string()}, log);
  const Files before = files_under(top.path());
  run_probe({"storage", "save-sample", dir.string(), "--edited"}, log);
  const Files after = files_under(top.path());

  const std::regex temporary(R"((.*/)?\.[^/]+\.tmp-\d+-\d+-\d+)");
  std::mt19937 random(4040);
  std::uniform_int_distribution<int> delay_us(0, 40000);
  // Nothing is checked between these kills, so each writer starts on whatever the earlier ones
  // left behind.
  for (int kill = 0; kill < 40; ++kill) {
    std::vector<std::string> argv{probe, "storage", "save-sample", dir.string(), "--loop"};
    if (kill % 2)
      argv.push_back("--edited");
    auto child = support::ChildProcess::spawn(argv, log);
    for (int i = 0; i < 2000 && support::read_text_file(log).find("looping") == std::string::npos;
         ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ASSERT_EQ(::kill(child.pid(), SIGKILL), 0);
    EXPECT_EQ(child.wait(), -1);
  }

  // Read before the start, so this shows what the kills alone did to the files.
  const Files killed = files_under(top.path());
  for (const auto &[path, bytes] : before) {
    auto at = killed.find(path);
    ASSERT_NE(at, killed.end()) << "missing: " << path;
    EXPECT_TRUE(at->second == bytes || at->second == after.at(path)) << "neither version: " << path;
  }

  run_probe({"app", "start", dir.string()}, log);
  // The log now holds the start's printed report, whose error flag is checked besides the exit
  // status.
  const std::string report = support::read_text_file(log);
  EXPECT_NE(report.find("\"status_is_error\": false"), std::string::npos) << report;
  for (const auto &[path, bytes] : files_under(top.path()))
    EXPECT_FALSE(std::regex_match(path, temporary)) << "left after the start: " << path;
}

// Killed while writing the edited linked request: its temporary file sits beside a file that
// still holds the version the next save writes. That save has nothing to replace there and
// still leaves no temporary file.
TEST(CrashSafety, ASaveThatWritesNothingNewStillClearsAKilledWritersFile) {
  support::TempDir top, logs;
  const fs::path dir = top.path() / "data";
  const fs::path orders = top.path() / "data-linked" / "orders";
  const fs::path log = logs.path() / "probe.log";
  run_probe({"storage", "save-sample", dir.string(), "--edited"}, log);
  const std::string edited = support::read_text_file(orders / "get-order.yml");
  run_probe({"storage", "save-sample", dir.string()}, log);
  // The plain save has put the other version back. If both were equal, the temporary file written
  // below would not differ from the file beside it.
  ASSERT_NE(support::read_text_file(orders / "get-order.yml"), edited);

  // The sleeping process only lends its pid: once killed and reaped, that number belongs to a
  // writer that no longer runs.
  auto killed = support::ChildProcess::spawn({"sleep", "30"}, logs.path() / "killed.log");
  const auto pid = killed.pid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  EXPECT_EQ(killed.wait(), -1);
  const auto now = std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count());
  // The name is put together by hand in the writer's form: the dead process's pid, the current
  // time in nanoseconds and a last number.
  const fs::path left = orders / (".get-order.yml.tmp-" + std::to_string(pid) + "-" + now + "-4");
  support::write_text_file(left, edited);
  const std::regex temporary(R"((.*/)?\.[^/]+\.tmp-\d+-\d+-\d+)");
  // Guards the final loop, which would pass without proving anything if the hand-made name did not
  // fit the pattern.
  ASSERT_TRUE(std::regex_match(fs::relative(left, top.path()).generic_string(), temporary));

  // The same version as the one on disk, so get-order.yml itself needs no new bytes.
  run_probe({"storage", "save-sample", dir.string()}, log);
  for (const auto &[path, bytes] : files_under(top.path()))
    EXPECT_FALSE(std::regex_match(path, temporary)) << "left after the save: " << path;
}

// A writer killed but not yet reaped (as right after a crash) left temporary files in the inner
// folders of a managed and a linked collection: the start removes them, and keeps a running
// writer's file and the user's own files.
TEST(CrashSafety, AStartRemovesAKilledWritersFilesFromEveryCollectionFolder) {
  support::TempDir top, logs;
  const fs::path dir = top.path() / "data";
  const fs::path linked = top.path() / "data-linked";
  const fs::path log = logs.path() / "probe.log";
  run_probe({"storage", "save-sample", dir.string()}, log);
  // The managed collection's folder is found by the ".selvor" entry inside it, so the test does
  // not depend on the folder's name.
  fs::path managed;
  for (const auto &entry : fs::recursive_directory_iterator(dir))
    if (entry.path().filename() == ".selvor")
      managed = entry.path().parent_path();
  ASSERT_FALSE(managed.empty());

  auto killed = support::ChildProcess::spawn({"sleep", "30"}, logs.path() / "killed.log");
  auto live = support::ChildProcess::spawn({"sleep", "30"}, logs.path() / "live.log");
  ASSERT_EQ(::kill(killed.pid(), SIGKILL), 0);
  // In /proc/<pid>/stat the state follows the command name in parentheses, and Z means ended but
  // not reaped. The loop allows about five seconds for that. The child must not be waited for
  // until after the start, as that would reap it and its pid would vanish.
  const std::string stat = "/proc/" + std::to_string(killed.pid()) + "/stat";
  for (int i = 0; i < 500 && support::read_text_file(stat).find(") Z ") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_NE(support::read_text_file(stat).find(") Z "), std::string::npos);

  const auto now = std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count());
  auto temp = [&](const std::string &name, int pid) {
    return "." + name + ".tmp-" + std::to_string(pid) + "-" + now + "-3";
  };
  std::vector<fs::path> folders{managed / "environments", linked / "environments",
                                linked / "orders"};
  for (const auto &entry : fs::directory_iterator(managed / ".selvor"))
    if (entry.is_directory())
      folders.push_back(entry.path());
  // Three fixed folders and one found inside ".selvor"; another count means the sample changed and
  // the test no longer covers the folders it was written for.
  ASSERT_EQ(folders.size(), 4u);
  std::vector<fs::path> gone, kept;
  for (const fs::path &folder : folders) {
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    gone.push_back(folder / temp("request.yml", killed.pid()));
    // The same form of name as the one to be removed; only the pid of a process still running sets
    // it apart.
    kept.push_back(folder / temp("request.yml", live.pid()));
    // This name lacks the leading dot and the next lacks the three numbers, so neither is a
    // writer's temporary file.
    kept.push_back(folder / "notes.tmp-1-2-3");
    kept.push_back(folder / ".request.yml.tmp-draft");
  }
  for (const auto &files : {gone, kept})
    for (const fs::path &file : files)
      support::write_text_file(file, "x");

  run_probe({"app", "start", dir.string()}, log);
  for (const fs::path &file : gone)
    EXPECT_FALSE(fs::exists(file)) << "left after the start: " << file;
  for (const fs::path &file : kept)
    EXPECT_TRUE(fs::exists(file)) << "removed by the start: " << file;
  EXPECT_EQ(killed.wait(), -1);
  // Stopped only now, because its files are to be kept only while their writer runs.
  live.stop();
}

} // namespace
