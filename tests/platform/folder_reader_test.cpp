/*
 * Reads files through a reader opened on one folder and checks the bytes and errors it gives. The
 * success test pushes files of many sizes through a single string, so whatever one read leaves
 * behind meets the next. The failure test compares error messages with those of read_whole_file on
 * the same path, then lists the folder to show that failed reads created nothing.
 */
#include "platform/folder_reader.h"

#include "base/read_file.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace selvor::platform {
namespace {

namespace fs = std::filesystem;

// Bytes that differ from offset to offset, NULs and high bytes included, so that a stale or
// shifted byte from the last file shows.
std::string pattern(std::size_t size, char seed) {
  std::string out(size, '\0');
  // i * 7 alone would repeat every 256 bytes, so a block copied to the wrong place could pass. The
  // i / 251 term breaks that: offset 0 gives seed, offset 256 gives seed + 1.
  for (std::size_t i = 0; i < size; ++i)
    out[i] = static_cast<char>(static_cast<unsigned char>(seed) + i * 7 + i / 251);
  return out;
}

TEST(FolderReader, ReadsEachFileWholeIntoTheRoomTheLastOneLeft) {
  support::TempDir temp;
  // Around the first room and its doublings, large to small and back.
  const std::vector<std::size_t> sizes{0,     1,    4095, 4096, 4097, 3 * 4096 + 1,
                                       70000, 8192, 2,    0,    8193, 100};
  for (std::size_t i = 0; i < sizes.size(); ++i)
    support::write_text_file(temp.path() / ("f" + std::to_string(i)),
                             pattern(sizes[i], static_cast<char>('a' + i)));
  const FolderReader folder(temp.path());
  ASSERT_TRUE(folder.is_open());
  // Kept outside the loop and not cleared between rounds: after the 70000-byte file come 8192, 2
  // and 0 bytes, so an old tail left in place fails the comparison.
  std::string bytes;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const fs::path file = temp.path() / ("f" + std::to_string(i));
    ASSERT_TRUE(folder.read_file(file, bytes)) << file;
    EXPECT_EQ(bytes, pattern(sizes[i], static_cast<char>('a' + i))) << "size " << sizes[i];
  }
}

TEST(FolderReader, FailsWithTheMessageOfTheWholePathRead) {
  support::TempDir temp;
  fs::create_directory(temp.path() / "sub");
  support::write_text_file(temp.path() / "kept", "kept");
  const fs::path gone = temp.path() / "missing-folder";
  struct Case {
    const char *what;
    fs::path folder;
    fs::path file;
  };
  const std::vector<Case> cases{
      {"no such file", temp.path(), temp.path() / "missing.yml"},
      {"a folder", temp.path(), temp.path() / "sub"},
      {"a folder that cannot be opened reads by the path", gone, gone / "missing.yml"},
  };
  for (const auto &c : cases) {
    const FolderReader folder(c.folder);
    std::string bytes = "left from before";
    const auto read = folder.read_file(c.file, bytes);
    const auto whole = read_whole_file(c.file);
    ASSERT_FALSE(read) << c.what;
    ASSERT_FALSE(whole) << c.what;
    EXPECT_EQ(read.error().message, whole.error().message) << c.what;
  }
  EXPECT_FALSE(FolderReader(gone).is_open());
  // Reading made nothing and changed nothing.
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(temp.path()))
    names.push_back(entry.path().filename().string());
  // directory_iterator gives entries in no set order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"kept", "sub"}));
  EXPECT_EQ(read_whole_file(temp.path() / "kept").value_or(""), "kept");
}

} // namespace
} // namespace selvor::platform
