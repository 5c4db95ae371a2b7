/*
 * Creates private folders and files under temporary roots and checks their permissions, their
 * placement and the cleanup of old ones. Modes are read through mode_of, and the refusals cover
 * existing files, links and a root folder open to others. The last test plants folders in the
 * shared root by hand, then makes two scratch folders to see which of the others go.
 */
#include "platform/private_files.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace selvor::platform {
namespace {

mode_t mode_of(const std::filesystem::path &p) {
  struct stat st {};
  // lstat reports a link itself, not its target. If it fails, the zeroed st gives mode 0, which
  // matches none of the modes expected below.
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

TEST(PrivateFiles, TheScratchFolderIsOursAndClosed) {
  support::TempDir temp;
  auto folder = make_private_scratch_folder(temp.path(), "selvor-runner");
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->parent_path(), temp.path() / "selvor-runner");
  EXPECT_EQ(mode_of(temp.path() / "selvor-runner"), 0700u);
  EXPECT_EQ(mode_of(*folder), 0700u);

  auto file = *folder / "a.bin";
  ASSERT_TRUE(write_private_file(file, "bytes"));
  EXPECT_EQ(mode_of(file), 0600u);
  EXPECT_FALSE(write_private_file(file, "again")) << "an existing file is never reused";
  ::symlink("/tmp/elsewhere", (*folder / "link.bin").c_str());
  EXPECT_FALSE(write_private_file(*folder / "link.bin", "x")) << "a link is never followed";
}

TEST(PrivateFiles, ALinkOrAnOpenRootIsNotUsed) {
  support::TempDir temp, target;
  std::filesystem::create_symlink(target.path(), temp.path() / "selvor-runner");
  auto folder = make_private_scratch_folder(temp.path(), "selvor-runner");
  ASSERT_TRUE(folder);
  // A link in the way does not make the call fail; the folder lands under another root, and the
  // empty target shows that nothing was made through the link.
  EXPECT_NE(folder->parent_path(), temp.path() / "selvor-runner");
  EXPECT_TRUE(std::filesystem::is_empty(target.path()));

  support::TempDir open;
  // The mode given at creation is cut by the umask, so chmod sets 0777 afterwards.
  std::filesystem::create_directory(open.path() / "selvor-runner");
  ::chmod((open.path() / "selvor-runner").c_str(), 0777);
  auto other = make_private_scratch_folder(open.path(), "selvor-runner");
  ASSERT_TRUE(other);
  EXPECT_NE(other->parent_path(), open.path() / "selvor-runner");
}

TEST(PrivateFiles, OnlyFoldersOfGoneProcessesAreRemoved) {
  support::TempDir temp;
  auto root = temp.path() / "selvor-runner";
  ::mkdir(root.c_str(), 0700);
  // A folder whose owner is gone: its lock file is there and free.
  auto gone = root / "1-dead";
  ::mkdir(gone.c_str(), 0700);
  support::write_text_file(gone / "owner.lock", "");
  // One without a lock: a run killed while making it, or while sweeping an earlier run's
  // folder. A live maker that loses its folder this way makes another.
  auto half_made = root / "2-making";
  ::mkdir(half_made.c_str(), 0700);
  support::write_text_file(half_made / "leftover", "");
  auto live = make_private_scratch_folder(temp.path(), "selvor-runner");
  ASSERT_TRUE(live);
  // live must already exist here: this second call is the one that could sweep it away.
  auto second = make_private_scratch_folder(temp.path(), "selvor-runner");
  ASSERT_TRUE(second);
  EXPECT_FALSE(std::filesystem::exists(gone));
  EXPECT_FALSE(std::filesystem::exists(half_made));
  EXPECT_TRUE(std::filesystem::exists(*live)) << "its lock is held by this process";
}

} // namespace
} // namespace selvor::platform
