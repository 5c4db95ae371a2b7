#include "base/read_file.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using selvor::read_whole_file;
using selvor::whole_file_if_readable;

void write_bytes(const fs::path &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every byte comes back as it was: NULs, CR LF, invalid UTF-8, and more than one read's chunk.
TEST(ReadWholeFile, KeepsEveryByte) {
  support::TempDir dir;
  const std::string big(200000, 'x');
  const struct {
    const char *name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"binary", std::string("a\0b\r\n\xff\xfe", 7)},
      {"big", big + "end"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir.path() / c.name;
    write_bytes(file, c.bytes);
    const auto read = read_whole_file(file);
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(*read, c.bytes);
    EXPECT_EQ(whole_file_if_readable(file), c.bytes);
  }
}

// A missing file and a folder are failures with the system's reason, never an empty text.
TEST(ReadWholeFile, FailsWithTheSystemReason) {
  support::TempDir dir;
  const struct {
    const char *name;
    fs::path path;
    const char *message;
  } cases[] = {
      {"missing", dir.path() / "absent.txt", "No such file or directory"},
      {"folder", dir.path(), "Is a directory"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = read_whole_file(c.path);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), c.message);
    EXPECT_EQ(whole_file_if_readable(c.path), std::nullopt);
  }
}

} // namespace
