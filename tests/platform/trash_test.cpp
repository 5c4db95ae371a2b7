/*
 * Moves items into a trash folder kept inside the test's own directory and checks the moved
 * contents and the info file written beside them. The fixture points XDG_DATA_HOME at that
 * directory before each test and puts the old value back after it, so the user's real trash is
 * left alone.
 */
#include "platform/trash.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {
namespace fs = std::filesystem;

class TrashTest : public ::testing::Test {
protected:
  void SetUp() override {
    // saved_ stays empty when the variable was unset, so TearDown can tell that from an empty
    // value and unset it again.
    if (const char *old = std::getenv("XDG_DATA_HOME"))
      saved_ = old;
    ::setenv("XDG_DATA_HOME", (dir_.path() / "data").c_str(), 1);
    fs::create_directories(dir_.path() / "data");
  }
  void TearDown() override {
    if (saved_)
      ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
  }
  fs::path trash() const { return dir_.path() / "data" / "Trash"; }

  support::TempDir dir_;
  std::optional<std::string> saved_;
};

TEST_F(TrashTest, MovesItemsWithInfoFilesAndKeepsNamesApart) {
  const fs::path folder = dir_.path() / "my items";
  fs::create_directories(folder / "sub");
  support::write_text_file(folder / "sub" / "a.yml", "a");
  ASSERT_TRUE(selvor::platform::move_to_trash(folder));
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(support::read_text_file(trash() / "files" / "my items" / "sub" / "a.yml"), "a");
  const std::string info = support::read_text_file(trash() / "info" / "my items.trashinfo");
  EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u) << info;
  EXPECT_NE(info.find("/my%20items\n"), std::string::npos) << info;
  // Only the century is checked, so this holds for any date from 2000 to 2099.
  EXPECT_NE(info.find("\nDeletionDate=20"), std::string::npos) << info;

  // A second item of the same name gets its own name in the trash.
  fs::create_directories(folder);
  support::write_text_file(folder / "b.yml", "b");
  ASSERT_TRUE(selvor::platform::move_to_trash(folder));
  // The item and its info file must carry the same new name, since the name is what ties them
  // together: "my items.2" goes with "my items.2.trashinfo".
  EXPECT_EQ(support::read_text_file(trash() / "files" / "my items.2" / "b.yml"), "b");
  EXPECT_TRUE(fs::exists(trash() / "info" / "my items.2.trashinfo"));
}

TEST_F(TrashTest, AMissingItemIsAnErrorAndLeavesNoInfoFile) {
  auto moved = selvor::platform::move_to_trash(dir_.path() / "gone.yml");
  ASSERT_FALSE(moved);
  // The reason alone: the caller names the item.
  EXPECT_EQ(moved.error().message, "No such file or directory");
  // An info file left here would describe an item that is not in the trash.
  EXPECT_FALSE(fs::exists(trash() / "info" / "gone.yml.trashinfo"));
}

} // namespace
