/*
 * Checks how the program tells its own writes to linked folders from outside ones, by two separate
 * records in the same marks object. One is a time window per collection with the folder's newest
 * modification time; the other is a digest per written file, compared with what the file holds
 * now.
 */
#include "app/storage/own_write_marks.h"

#include "domain/crypto/digest.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace selvor;
using namespace selvor::storage;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(OwnWriteMarks, AMarkOpensTheWindowAndTakesTheFolderBaseline) {
  support::TempDir dir;
  support::write_text_file(dir.path() / "a.yml", "x");
  LibraryCollection linked;
  linked.id = "l";
  linked.linked_path = dir.path().string();
  OwnWriteMarks marks;
  const gui::Instant t0{};
  mark_own_write(marks, {linked}, "l", t0);
  // No collection in the list has this id, so no folder baseline may be stored for it.
  mark_own_write(marks, {linked}, "managed", t0);
  EXPECT_EQ(marks.own_write_until.at("l"), t0 + 750ms);
  EXPECT_EQ(marks.linked_mtimes.at("l"), newest_mtime_in_tree(dir.path()));
  EXPECT_FALSE(marks.linked_mtimes.contains("managed"));
  // A mark made inside an open window restarts it from the new time: 500 + 750 = 1250 ms, not 750
  // + 750.
  mark_own_write(marks, {linked}, "l", t0 + 500ms);
  EXPECT_EQ(marks.own_write_until.at("l"), t0 + 1250ms);

  const auto before = newest_mtime_in_tree(dir.path());
  // Without a pause the new file could get the same timestamp as the first, and the strict
  // comparison would fail.
  std::this_thread::sleep_for(20ms);
  fs::create_directories(dir.path() / "sub");
  support::write_text_file(dir.path() / "sub" / "b.yml", "y");
  EXPECT_GT(newest_mtime_in_tree(dir.path()), before);
}

// An outside edit made while the window is open is still an outside edit.
TEST(OwnWriteMarks, OnlyTheBytesWrittenCountAsOwn) {
  support::TempDir dir;
  const fs::path file = dir.path() / "get.yml";
  support::write_text_file(file, "ours");
  OwnWriteMarks marks;
  StorageOutcome outcome;
  outcome.linked_written.emplace_back(file, crypto::sha256_hex("ours"));
  record_linked_writes(marks, outcome);
  EXPECT_TRUE(is_own_write(marks, file));
  support::write_text_file(file, "theirs");
  EXPECT_FALSE(is_own_write(marks, file));
  EXPECT_FALSE(is_own_write(marks, dir.path() / "other.yml"));
}

} // namespace
