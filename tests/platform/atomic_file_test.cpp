/*
 * Runs the atomic writer and its helpers on real temporary folders and checks contents, modes and
 * leftovers. A write creates missing folders, skips equal content, and otherwise fills a temporary
 * file beside the target and renames it into place. The temporary name carries the writer's
 * process id and time, and the cleanup reads these to tell an abandoned file from one still being
 * written. A first write into a folder runs that cleanup too. The tests rely on POSIX modes, and
 * one reads /proc.
 */
#include "platform/atomic_file.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <thread>

namespace {

namespace fs = std::filesystem;
using selvor::platform::write_file_atomically;
using selvor::platform::WriteOutcome;

TEST(AtomicFile, WritesNewFoldersPrivatelyAndLeavesEqualContentAlone) {
  support::TempDir dir;
  // Neither "local" nor "secrets" exists yet, so the write has to create both.
  const fs::path file = dir.path() / "local" / "secrets" / "requests.json";
  ASSERT_EQ(write_file_atomically(file, "one").value(), WriteOutcome::written);
  EXPECT_EQ(support::read_text_file(file), "one");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask removes the file type bits from st_mode. No access is passed to the write, so this is
  // also the check that the default is private.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // The pause after this gives a needless rewrite a visibly later time; without it both times
  // could be equal and hide the rewrite.
  const auto before = fs::last_write_time(file);
  ::usleep(20000);
  EXPECT_EQ(write_file_atomically(file, "one").value(), WriteOutcome::unchanged);
  EXPECT_EQ(fs::last_write_time(file), before);
  EXPECT_EQ(write_file_atomically(file, "two").value(), WriteOutcome::written);
  EXPECT_EQ(support::read_text_file(file), "two");
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST(AtomicFile, RefusesAPathWithoutParentAndKeepsTheOldFileOnFailure) {
  // A bare name has an empty parent path, so there is no folder to put the temporary file in.
  auto error = write_file_atomically("relative-name", "x");
  ASSERT_FALSE(error);
  EXPECT_EQ(error.error().message, "managed path has no parent: relative-name");
  EXPECT_EQ(error.error().code, std::errc::invalid_argument);

  support::TempDir dir;
  const fs::path file = dir.path() / "ro" / "f.json";
  ASSERT_TRUE(write_file_atomically(file, "old"));
  // Takes write permission from the folder and not from the file, because creating and renaming
  // entries depends on the folder's mode.
  fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  // Root is not held back by the mode bits, so the write would succeed there.
  if (::geteuid() != 0) {
    EXPECT_FALSE(write_file_atomically(file, "new"));
    EXPECT_EQ(support::read_text_file(file), "old");
  }
  // Makes the folder writable again so that its file can be deleted at cleanup.
  fs::permissions(file.parent_path(), fs::perms::owner_all);

  // The rename fails (a folder is in the way): nothing is lost and no temporary file stays.
  const fs::path blocked = dir.path() / "blocked";
  fs::create_directories(blocked);
  support::write_text_file(blocked / "inside.txt", "mine");
  EXPECT_FALSE(write_file_atomically(blocked, "new"));
  EXPECT_EQ(support::read_text_file(blocked / "inside.txt"), "mine");
  // The two entries are "ro" and "blocked"; a temporary file left behind would be a third.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(AtomicFile, ASymbolicLinkIsReplacedNotWrittenThrough) {
  support::TempDir dir;
  const fs::path outside = dir.path() / "outside.txt";
  support::write_text_file(outside, "keep");
  const fs::path link = dir.path() / "data" / "cookies.json";
  fs::create_directories(link.parent_path());
  fs::create_symlink(outside, link);
  // The text equals what the link's target holds. A comparison that followed the link would find
  // nothing to do and leave the link in place, so this write must replace it even for equal
  // content.
  ASSERT_TRUE(write_file_atomically(link, "keep"));
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(support::read_text_file(outside), "keep");
  // The path is a regular file by now, so the new text cannot reach the former target.
  ASSERT_TRUE(write_file_atomically(link, "new"));
  EXPECT_EQ(support::read_text_file(outside), "keep");
  EXPECT_EQ(support::read_text_file(link), "new");
}

::mode_t mode_of(const fs::path &path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  // Keeps the set-user-id, set-group-id and sticky bits beside the nine permission bits, so a
  // stray one fails the comparison.
  return st.st_mode & 07777;
}

TEST(AtomicFile, ModesOfReplacedAndNewFiles) {
  using selvor::platform::FileAccess;
  // Fixes the umask so the results do not depend on the caller's: 0666 without 022 is 0644 for a
  // file, and 0777 without 022 is 0755 for a folder. The umask belongs to the whole process, so
  // the old one is put back at the end.
  const ::mode_t old_mask = ::umask(022);
  struct Case {
    const char *name;
    FileAccess access;
    std::optional<::mode_t> before; // none: the file is new
    ::mode_t file_after;
    ::mode_t folder_after; // of a folder the write makes
  };
  // The 0664 row shows that an existing mode is carried over as it is: the umask alone would
  // reduce it to 0644. The 0444 row works because a rename needs write access to the folder, not
  // to the file it replaces.
  const Case cases[] = {
      {"a linked file keeps 0644", FileAccess::as_user_default, 0644, 0644, 0755},
      {"a script keeps its execute bits", FileAccess::as_user_default, 0755, 0755, 0755},
      {"a read-only file stays read-only", FileAccess::as_user_default, 0444, 0444, 0755},
      {"a group-writable file stays so", FileAccess::as_user_default, 0664, 0664, 0755},
      {"a new linked file gets the umask's default", FileAccess::as_user_default, std::nullopt,
       0644, 0755},
      {"a private file is 0600 whatever it was", FileAccess::private_to_user, 0644, 0600, 0700},
      {"a new private file is 0600", FileAccess::private_to_user, std::nullopt, 0600, 0700},
  };
  for (const Case &c : cases) {
    support::TempDir dir;
    const fs::path file = dir.path() / "made" / "below" / "request.yml";
    if (c.before) {
      fs::create_directories(file.parent_path());
      support::write_text_file(file, "old");
      // Set explicitly, since the umask would otherwise influence the starting mode.
      ASSERT_EQ(::chmod(file.c_str(), *c.before), 0);
    }
    ASSERT_TRUE(write_file_atomically(file, "new", c.access)) << c.name;
    EXPECT_EQ(support::read_text_file(file), "new") << c.name;
    EXPECT_EQ(mode_of(file), c.file_after) << c.name;
    // With an existing file the test made the folders itself, so their mode says nothing about the
    // writer.
    if (!c.before) {
      EXPECT_EQ(mode_of(file.parent_path()), c.folder_after) << c.name;
    }
  }
  ::umask(old_mask);
}

// ".NAME.tmp-PID-NANOS-SEQ" with the given process and time.
std::string temp_name(std::string_view name, long pid, std::uint64_t nanos) {
  // The sequence number is fixed at 7: "request.yml", 42 and 1000 give
  // ".request.yml.tmp-42-1000-7".
  return "." + std::string(name) + ".tmp-" + std::to_string(pid) + "-" + std::to_string(nanos) +
         "-7";
}

// A killed writer that has not been reaped yet (a zombie) writes nothing any more: its files
// go, in every folder of a collection, while a running writer's and the user's own files stay.
TEST(AtomicFile, TemporaryFilesOfAKilledWriterNotYetReapedAreRemoved) {
  // The logs have a folder of their own, so they stay out of the tree that is cleaned.
  support::TempDir dir, logs;
  auto killed = support::ChildProcess::spawn({"sleep", "30"}, logs.path() / "killed.log");
  auto live = support::ChildProcess::spawn({"sleep", "30"}, logs.path() / "live.log");
  ASSERT_EQ(::kill(killed.pid(), SIGKILL), 0);
  // Not waited for: it stays in the process table until its parent reaps it.
  const fs::path stat = "/proc/" + std::to_string(killed.pid()) + "/stat";
  bool zombie = false;
  // Signal delivery takes a moment, so this polls up to 500 times with 10 ms between, about five
  // seconds. In the stat text the state letter follows the command name in parentheses, and Z
  // marks a zombie.
  for (int i = 0; i < 500 && !zombie; ++i) {
    const std::string text = support::read_text_file(stat);
    zombie = text.find(") Z ") != std::string::npos;
    if (!zombie)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(zombie) << support::read_text_file(stat);
  // Both children have started by now, so a name with this time can belong to them. An earlier
  // time would make the live writer's file look like one from a previous process with the same id.
  const auto now =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
  struct Case {
    std::string name;
    bool removed;
  };
  // The last two rows only resemble temporary names: one has no numbers after the marker, the
  // other no leading dot.
  const Case cases[] = {
      {temp_name("get-user.yml", killed.pid(), now), true},
      {temp_name("folder.yml", killed.pid(), now), true},
      {temp_name("get-user.yml", live.pid(), now), false},
      {".get-user.yml.tmp-mine", false},
      {"notes.tmp-1-2-3", false},
  };
  const fs::path folders[] = {dir.path(), dir.path() / ".selvor" / "users--0190a000",
                              dir.path() / "environments"};
  for (const fs::path &folder : folders) {
    fs::create_directories(folder);
    for (const Case &c : cases)
      support::write_text_file(folder / c.name, "x");
  }
  const auto removed = selvor::platform::remove_stale_temp_files(dir.path(), true);
  // Two removable names in each of three folders.
  EXPECT_EQ(removed.size(), 6u);
  for (const fs::path &folder : folders)
    for (const Case &c : cases)
      EXPECT_EQ(fs::exists(folder / c.name), !c.removed) << folder << " " << c.name;
  // Reaps the child only after the cleanup has run, so that it was still a zombie then. Death by a
  // signal is reported as -1.
  EXPECT_EQ(killed.wait(), -1);
  live.stop();
}

TEST(AtomicFile, TemporaryFilesOfWritersNoLongerRunningAreRemoved) {
  support::TempDir dir;
  // A process that has ended: its id names no running writer.
  support::TempDir logs;
  auto ended = support::ChildProcess::spawn({"true"}, logs.path() / "log");
  // The id is noted before the wait, which reaps the child and frees the id.
  const long gone = ended.pid();
  ended.wait();
  const auto now =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
  struct Case {
    std::string name;
    bool removed;
  };
  // Process 1 is running and is not this one, so its file stays. The name with only one number
  // after the id is incomplete and stays as well.
  const Case cases[] = {
      {temp_name("request.yml", gone, now), true},
      // This process's id, from long before it started: an earlier process had that id.
      {temp_name("request.yml", ::getpid(), 1000), true},
      // This process, now: a write that may be under way.
      {temp_name("request.yml", ::getpid(), now), false},
      {temp_name("folder.yml", 1, now), false},
      {".request.yml.tmp-x-1-2", false},
      {"request.yml.tmp-1-2-3", false},
      {".request.yml.tmp-" + std::to_string(gone) + "-1", false},
      {"notes.txt", false},
  };
  const fs::path below = dir.path() / "nested" / "deeper";
  fs::create_directories(below);
  for (const fs::path &folder : {dir.path(), below})
    for (const Case &c : cases)
      support::write_text_file(folder / c.name, "x");
  // The name has the form of an abandoned file and names an ended process, but the entry is a
  // link, which the cleanup must neither remove nor count.
  const fs::path link = dir.path() / temp_name("link", gone, now);
  fs::create_symlink(dir.path() / "notes.txt", link);

  // Only the folder itself first, then everything below it.
  auto removed = selvor::platform::remove_stale_temp_files(dir.path(), false);
  // The first two rows, in the top folder alone; the loop checks that the copies further down are
  // untouched.
  EXPECT_EQ(removed.size(), 2u);
  for (const Case &c : cases) {
    EXPECT_EQ(fs::exists(dir.path() / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::exists(below / c.name)) << c.name;
  }
  EXPECT_TRUE(fs::is_symlink(link));
  removed = selvor::platform::remove_stale_temp_files(dir.path(), true);
  // Two again, this time from the nested folder, since those at the top are already gone.
  EXPECT_EQ(removed.size(), 2u);
  for (const Case &c : cases)
    EXPECT_EQ(fs::exists(below / c.name), !c.removed) << c.name;

  // The first write into a folder clears it too.
  const fs::path fresh = dir.path() / "fresh";
  // Created after both cleanups, so only the write itself can remove the leftover.
  fs::create_directories(fresh);
  support::write_text_file(fresh / cases[0].name, "x");
  ASSERT_TRUE(write_file_atomically(fresh / "request.yml", "new"));
  EXPECT_FALSE(fs::exists(fresh / cases[0].name));

  // A writer killed before its rename left the old bytes, which the next save writes again:
  // nothing to replace, and the folder is cleared all the same.
  const fs::path same = dir.path() / "same";
  // Another new folder, because the cleanup comes with the first write into a folder and "fresh"
  // has had its own.
  fs::create_directories(same);
  support::write_text_file(same / "request.yml", "old");
  support::write_text_file(same / cases[0].name, "new");
  auto unchanged = write_file_atomically(same / "request.yml", "old");
  ASSERT_TRUE(unchanged);
  EXPECT_EQ(*unchanged, selvor::platform::WriteOutcome::unchanged);
  EXPECT_FALSE(fs::exists(same / cases[0].name));
}

TEST(AtomicFile, TemporaryNamesAndAsideNames) {
  const auto temp = selvor::platform::atomic_temp_path("/d/local/cookies.json");
  EXPECT_EQ(temp.parent_path(), "/d/local");
  // The whole name has to match, so extra text at either end fails. The process id must be this
  // process's own.
  EXPECT_TRUE(std::regex_match(
      temp.filename().string(),
      std::regex(R"(\.cookies\.json\.tmp-)" + std::to_string(::getpid()) + R"(-\d+-\d+)")));
  // These bytes are not valid UTF-8, so a fixed name takes the place of the file's own.
  EXPECT_TRUE(selvor::platform::atomic_temp_path("/d/\xff\xfe")
                  .filename()
                  .string()
                  .starts_with(".managed-file.tmp-"));

  support::TempDir dir;
  const fs::path file = dir.path() / "settings.json";
  // The order matters: the first round leaves "settings.json.unreadable" behind, which forces the
  // second to take the suffix -2.
  for (const char *expected : {"settings.json.unreadable", "settings.json.unreadable-2"}) {
    support::write_text_file(file, "{ broken");
    auto moved = selvor::platform::move_aside(file);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->filename(), expected);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(support::read_text_file(*moved), "{ broken");
  }
}

} // namespace
