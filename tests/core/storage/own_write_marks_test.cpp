#include "core/storage/own_write_marks.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace selvor;
using namespace selvor::storage;
namespace fs = std::filesystem;

// A change is this program's own only while the file holds the bytes it last read or wrote:
// an outside edit right after a save is still an outside edit, whatever its timing.
TEST(OwnWrites, OnlyTheBytesReadOrWrittenCountAsOwn) {
  struct Case {
    const char *what;
    std::function<void(const fs::path &)> change;
    const char *reported;
    bool outside;
  };
  const Case cases[] = {
      {"nothing", [](const fs::path &) {}, "get.yml", false},
      {"an edit", [](const fs::path &d) { support::write_text_file(d / "get.yml", "theirs"); },
       "get.yml", true},
      {"the same bytes written again",
       [](const fs::path &d) { support::write_text_file(d / "get.yml", "ours"); }, "get.yml",
       false},
      {"a new document", [](const fs::path &d) { support::write_text_file(d / "new.yml", "x"); },
       "new.yml", true},
      {"a file that is no document",
       [](const fs::path &d) { support::write_text_file(d / "notes.txt", "x"); }, "notes.txt",
       false},
      {"a known document removed", [](const fs::path &d) { fs::remove(d / "get.yml"); }, "get.yml",
       true},
      {"a folder holding only known documents", [](const fs::path &) {}, "users", false},
      {"a folder with an edited document",
       [](const fs::path &d) { support::write_text_file(d / "users" / "put.yml", "theirs"); },
       "users", true},
      {"a folder of known documents moved away",
       [](const fs::path &d) { fs::rename(d / "users", d / "elsewhere"); }, "users", true},
      {"an unknown path that is gone", [](const fs::path &) {}, "never.yml", false},
      // The watcher names a folder's own entry so; its files are the same known ones.
      {"the folder itself, named by its dot entry", [](const fs::path &) {}, ".", false},
      {"a known document by a path through a dot", [](const fs::path &) {}, "./users/put.yml",
       false},
      {"an edit by a path through a dot",
       [](const fs::path &d) { support::write_text_file(d / "users" / "put.yml", "theirs"); },
       "users/./put.yml", true},
  };
  for (const Case &c : cases) {
    support::TempDir dir;
    const fs::path folder = dir.path() / "linked";
    fs::create_directories(folder / "users");
    support::write_text_file(folder / "get.yml", "ours");
    support::write_text_file(folder / "users" / "put.yml", "ours too");
    LinkedBaseline baseline;
    take_linked_baseline(baseline, folder);
    c.change(folder);
    EXPECT_EQ(linked_file_changed(baseline, folder / c.reported), c.outside) << c.what;
  }
}

} // namespace
