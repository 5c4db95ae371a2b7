// A linked folder's directory moved whole: the files the program does not know go with it, what
// it knows of its files follows them, and a name a disk cannot hold or one a clone on a disk
// that ignores case would fold into another is refused before anything moves.
#include "app/storage/folder_move.h"

#include "core/storage/own_write_marks.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace selvor::storage {
namespace {

namespace fs = std::filesystem;

TEST(FolderMove, TheDirectoryMovesWholeOrNotAtAll) {
  support::TempDir dir;
  const fs::path &root = dir.path();
  fs::create_directories(root / "api/mock-server");
  fs::create_directories(root / "users");
  std::ofstream(root / "api/folder.yml") << "info:\n  name: api\n";
  std::ofstream(root / "api/mock-server/server.js") << "listen(3000)\n";
  LinkedBaseline baseline;
  take_linked_baseline(baseline, root);
  ASSERT_FALSE(linked_file_changed(baseline, root / "api"));

  struct Refused {
    const char *why;
    fs::path to;
    const char *says;
  };
  const Refused refused[] = {
      {"a name differing only in case from a directory beside it", root / "Users",
       "\"users\" is already there, and a disk that ignores case would take the two for one"},
      {"a name longer than a file name may be", root / std::string(300, 'a'),
       "The name is too long for a folder on disk (at most 255 bytes; this one has 300)"},
  };
  for (const auto &r : refused) {
    EXPECT_EQ(move_linked_directory(baseline, root / "api", r.to), r.says) << r.why;
    EXPECT_TRUE(fs::exists(root / "api/mock-server/server.js")) << r.why;
    std::error_code ec;
    EXPECT_FALSE(fs::exists(r.to, ec)) << r.why;
  }
  // Its own name in another case is no clash.
  EXPECT_EQ(folder_directory_refusal(root / "users", root / "Users"), std::nullopt);

  EXPECT_EQ(move_linked_directory(baseline, root / "api", root / "api-2"), std::nullopt);
  EXPECT_FALSE(fs::exists(root / "api"));
  EXPECT_EQ(support::read_text_file(root / "api-2/mock-server/server.js"), "listen(3000)\n");
  EXPECT_EQ(support::read_text_file(root / "api-2/folder.yml"), "info:\n  name: api\n");
  // The move is the program's own: neither place reads as another program's change.
  EXPECT_FALSE(linked_file_changed(baseline, root / "api-2"));
  EXPECT_FALSE(linked_file_changed(baseline, root / "api"));
}

} // namespace
} // namespace selvor::storage
