#include "platform/atomic_file.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

namespace {

namespace fs = std::filesystem;
using selvor::platform::write_file_atomically;
using selvor::platform::WriteOutcome;

TEST(AtomicFile, WritesNewFoldersPrivatelyAndLeavesEqualContentAlone) {
  support::TempDir dir;
  const fs::path file = dir.path() / "local" / "secrets" / "requests.json";
  ASSERT_EQ(write_file_atomically(file, "one").value(), WriteOutcome::written);
  EXPECT_EQ(support::read_text_file(file), "one");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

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
  auto error = write_file_atomically("relative-name", "x");
  ASSERT_FALSE(error);
  EXPECT_EQ(error.error().message, "managed path has no parent: relative-name");
  EXPECT_EQ(error.error().code, std::errc::invalid_argument);

  support::TempDir dir;
  const fs::path file = dir.path() / "ro" / "f.json";
  ASSERT_TRUE(write_file_atomically(file, "old"));
  fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  if (::geteuid() != 0) {
    EXPECT_FALSE(write_file_atomically(file, "new"));
    EXPECT_EQ(support::read_text_file(file), "old");
  }
  fs::permissions(file.parent_path(), fs::perms::owner_all);

  // The rename fails (a folder is in the way): nothing is lost and no temporary file stays.
  const fs::path blocked = dir.path() / "blocked";
  fs::create_directories(blocked);
  support::write_text_file(blocked / "inside.txt", "mine");
  EXPECT_FALSE(write_file_atomically(blocked, "new"));
  EXPECT_EQ(support::read_text_file(blocked / "inside.txt"), "mine");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(AtomicFile, ASymbolicLinkIsReplacedNotWrittenThrough) {
  support::TempDir dir;
  const fs::path outside = dir.path() / "outside.txt";
  support::write_text_file(outside, "keep");
  const fs::path link = dir.path() / "data" / "cookies.json";
  fs::create_directories(link.parent_path());
  fs::create_symlink(outside, link);
  ASSERT_TRUE(write_file_atomically(link, "keep"));
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(support::read_text_file(outside), "keep");
  ASSERT_TRUE(write_file_atomically(link, "new"));
  EXPECT_EQ(support::read_text_file(outside), "keep");
  EXPECT_EQ(support::read_text_file(link), "new");
}

TEST(AtomicFile, TemporaryNamesAndAsideNames) {
  const auto temp = selvor::platform::atomic_temp_path("/d/local/cookies.json");
  EXPECT_EQ(temp.parent_path(), "/d/local");
  EXPECT_TRUE(std::regex_match(
      temp.filename().string(),
      std::regex(R"(\.cookies\.json\.tmp-)" + std::to_string(::getpid()) + R"(-\d+-\d+)")));
  EXPECT_TRUE(selvor::platform::atomic_temp_path("/d/\xff\xfe")
                  .filename()
                  .string()
                  .starts_with(".managed-file.tmp-"));

  support::TempDir dir;
  const fs::path file = dir.path() / "settings.json";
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
