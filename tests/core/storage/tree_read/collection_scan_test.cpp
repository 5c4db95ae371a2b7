/*
 * Builds small collection trees as YAML files in a temporary folder, reads them back through
 * load_collections or load_workspace_tree, and checks the order, names and failures that come out.
 * The helpers end each file with an extensions block holding an id and an order, and the tests
 * then recognise what was loaded by those ids. Files written without that block, or with broken
 * YAML, have to turn up in the failure list while their readable neighbours still load. The split
 * of the files over parse threads is checked by plain numbers, without touching the disk.
 */
#include "core/storage/tree_read/collection_scan.h"
#include "core/storage/tree_read/workspace_reader.h"
#include "domain/persistence/data_layout.h"
#include "domain/persistence/load_failure.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace selvor;
using namespace selvor::storage;

// The stream is a temporary, so the file is closed before the call returns and a scan right after
// it sees the whole text.
void put(const fs::path &path, const std::string &text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The block starts at column zero and ends with a newline, so it must follow complete top-level
// lines; a negative order is written as it is.
std::string meta(std::string_view id, std::int64_t order) {
  return "extensions:\n  selvor:\n    id: " + std::string(id) +
         "\n    order: " + std::to_string(order) + "\n";
}

void collection_file(const fs::path &folder, std::string_view id, std::int64_t order,
                     std::string_view name) {
  // The name is quoted so that its outer spaces survive the YAML parse; a plain scalar would lose
  // them.
  put(folder / "opencollection.yml",
      "info:\n  name: \"" + std::string(name) + "\"\n" + meta(id, order));
}

void request_file(const fs::path &path, std::string_view id, std::int64_t order,
                  std::string_view name) {
  put(path, "info:\n  name: " + std::string(name) +
                "\nhttp:\n  method: GET\n  url: http://127.0.0.1/" + std::string(id) + "\n" +
                meta(id, order));
}

// The text in rest lands between two top-level keys, so it must be whole lines ending with a
// newline.
void folder_file(const fs::path &folder, std::string_view id, std::int64_t order,
                 std::string_view rest = "") {
  put(folder / "folder.yml",
      "info:\n  name: " + std::string(id) + "\n" + std::string(rest) + meta(id, order));
}

// Takes one level only: the children of a folder need a call of their own.
std::vector<std::string> ids(const std::vector<CollectionNode> &nodes) {
  std::vector<std::string> out;
  for (const auto &n : nodes)
    out.push_back(std::visit([](const auto &x) { return x.id; }, n));
  return out;
}

TEST(CollectionScan, ParseThreadsFollowTheFileCount) {
  struct Case {
    std::size_t files, processors, threads, chunk;
  };
  // The rows fit a limit of two threads per processor and 32 in all, with the chunk rounded up and
  // no more threads than chunks: 100 files on 20 processors give 100 / 32, so chunks of 4 and 25
  // threads. Below 64 files, or with a processor count of 0, there are no threads and one chunk
  // holds everything.
  for (const Case &c : {Case{63, 8, 0, 63}, Case{64, 4, 8, 8}, Case{100, 20, 25, 4},
                        Case{70, 3, 6, 12}, Case{500, 0, 0, 500}, Case{64, 64, 32, 2}}) {
    const ParsePlan plan = parse_plan(c.files, c.processors);
    EXPECT_EQ(plan.threads, c.threads) << c.files << " files, " << c.processors << " cpus";
    EXPECT_EQ(plan.chunk, c.chunk) << c.files << " files, " << c.processors << " cpus";
  }
}

class Scan : public ::testing::Test {
protected:
  support::TempDir dir;
  fs::path collections() const { return dir.path() / "collections"; }
  LoadFailures failures;
};

TEST_F(Scan, CollectionsAndTreesComeInMetadataOrderWithTheirNames) {
  collection_file(collections() / "one", "Beta", 5, "API");
  collection_file(collections() / "two", "alpha", 5, "   ");
  collection_file(collections() / "three", "c", -3, " API ");
  // Without an opencollection.yml this folder is passed over, and it must not count as a failure
  // either.
  fs::create_directories(collections() / "not-a-collection");
  // The tree of "one" lives in .selvor; its environments beside opencollection.yml.
  const fs::path tree = collections() / "one" / ".selvor";
  request_file(tree / "b.yml", "b", 2, "B");
  request_file(tree / "z.yml", "z", -1, "Z");
  request_file(tree / "a.yml", "a", 2, "A");
  folder_file(tree / "sub", "f", 0, "variables: not a list\n");
  request_file(tree / "sub" / "inner.yml", "inner", 1, "Inner");
  // A subfolder without folder.yml is left out together with the request in it, again with no
  // failure.
  fs::create_directories(tree / "no-folder-file");
  request_file(tree / "no-folder-file" / "hidden.yml", "hidden", 1, "Hidden");
  put(collections() / "one" / "environments" / "staging.yml",
      "name: \"\"\nvariables: []\n" + meta("e1", 1));

  auto scan = load_collections(collections(), {}, failures);
  // The streamed text is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(failures.empty()) << failures.front().error;
  ASSERT_EQ(scan.collections.size(), 3u);
  EXPECT_EQ(scan.collections[0].id, "c");
  EXPECT_EQ(scan.collections[0].name, " API ");
  // Beta and alpha share order 5; an id comparison that ignores case would put alpha first.
  EXPECT_EQ(scan.collections[1].id, "Beta");
  // A name of nothing but spaces falls back to a default, while " API " above keeps its spaces.
  EXPECT_EQ(scan.collections[2].name, "Collection");
  const auto &one = scan.collections[1];
  // Orders are -1, 0, 2 and 2: folders and requests are sorted together, and the tie puts a before
  // b although b was written first.
  EXPECT_EQ(ids(one.items), (std::vector<std::string>{"z", "f", "a", "b"}));
  const auto &folder = std::get<FolderNode>(one.items[1]);
  // A variables value of the wrong type reads as an empty list and does not cost the folder.
  EXPECT_TRUE(folder.variables.empty());
  EXPECT_EQ(ids(folder.children), (std::vector<std::string>{"inner"}));
  ASSERT_EQ(one.environments.size(), 1u);
  // The empty name in the file is replaced by the file name without its extension.
  EXPECT_EQ(one.environments[0].name, "staging");
}

TEST_F(Scan, BrokenFilesAreFailuresAndTheRestLoads) {
  collection_file(collections() / "good", "good", 0, "Good");
  const fs::path tree = collections() / "good" / ".selvor";
  request_file(tree / "ok.yml", "ok", 1, "Ok");
  put(tree / "no-meta.yml", "info:\n  name: x\nhttp:\n  method: GET\n  url: http://x\n");
  put(tree / "null-meta.yml", "http:\n  url: http://x\nextensions:\n  selvor: null\n");
  put(tree / "graphql.yml", "info:\n  type: graphql\n" + meta("g", 1));
  put(tree / "bad-folder" / "folder.yml", "extensions: []\n");
  request_file(tree / "bad-folder" / "lost.yml", "lost", 1, "Lost");
  put(collections() / "two-docs" / "opencollection.yml", meta("x", 1) + "---\n" + meta("y", 2));
  put(collections() / "empty" / "opencollection.yml", "");

  auto scan = load_collections(collections(), {}, failures);
  ASSERT_EQ(scan.collections.size(), 1u);
  EXPECT_EQ(ids(scan.collections[0].items), (std::vector<std::string>{"ok"}));
  std::map<std::string, std::string> by_file;
  // The parent folder is part of the key because two of the broken files are both called
  // opencollection.yml.
  for (const auto &f : failures)
    by_file[fs::path(f.path).filename().string() + "@" +
            fs::path(f.path).parent_path().filename().string()] = f.error;
  // The request lost.yml adds no failure of its own: its folder is dropped whole, with one failure
  // for folder.yml.
  EXPECT_EQ(failures.size(), 6u);
  // The message puts each failure's path in front of its text: the text does not repeat it.
  for (const auto &f : failures)
    EXPECT_EQ(f.error.find(f.path), std::string::npos) << f.error;
  EXPECT_EQ(by_file["no-meta.yml@.selvor"],
            "missing extensions.selvor (profile-managed collection copy only)");
  EXPECT_NE(by_file["null-meta.yml@.selvor"].find("id"), std::string::npos);
  EXPECT_EQ(by_file["graphql.yml@.selvor"], "is not an HTTP request");
  EXPECT_EQ(by_file["folder.yml@bad-folder"],
            "missing extensions.selvor (profile-managed collection copy only)");
  EXPECT_TRUE(by_file.contains("opencollection.yml@two-docs"));
  EXPECT_TRUE(by_file.contains("opencollection.yml@empty"));
  // Nothing in memory stands for those two: a save leaves them alone.
  EXPECT_EQ(scan.unread_folders.size(), 2u);
}

TEST_F(Scan, EveryBrokenFileOfAWorkspaceIsNamedOnceInTheMessage) {
  const fs::path root = dir.path() / "data";
  const fs::path ws = persistence::workspace_folder_path(root, "w");
  const fs::path tree = ws / "collections" / "c" / ".selvor";
  // This collection file is valid, so the reader goes on into its tree and meets broken.yml there.
  collection_file(ws / "collections" / "c", "c", 1, "C");
  put(tree / "broken.yml", "info: [\n");
  put(ws / "collections" / "d" / "opencollection.yml", "info: [\n");
  put(ws / "environments" / "local.yml", "name: [\n");
  put(ws / "globals.yml", "name: [\n");
  put(ws / "history" / "2026" / "01" / "h.yml", "x: [\n");
  ProfileTree loaded;
  UnreadPaths unread;
  load_workspace_tree(root, "w", true, loaded, failures, unread);
  ASSERT_EQ(failures.size(), 5u);
  for (const auto &f : failures)
    EXPECT_TRUE(f.error.starts_with("did not find expected node content at line 2 column 1"))
        << f.path << ": " << f.error;
  const auto message = persistence::load_failures_message(failures);
  ASSERT_TRUE(message);
  for (const auto &f : failures)
    EXPECT_EQ(message->find(f.path + ": " + f.path), std::string::npos) << *message;
}

TEST_F(Scan, ParallelAndSequentialParsesGiveTheSameTreesAndALinkLoopIsNotFollowed) {
  for (int c = 0; c < 3; ++c) {
    const fs::path folder = collections() / ("c" + std::to_string(c));
    collection_file(folder, "c" + std::to_string(c), c, "C");
    for (int f = 0; f < 5; ++f) {
      const fs::path sub = folder / ".selvor" / ("f" + std::to_string(f));
      // Orders fall from 10 to 6 as f grows, so the folder written last, f4, must come first.
      folder_file(sub, "c" + std::to_string(c) + "f" + std::to_string(f), 10 - f);
      // With r % 3 the requests tie in pairs, such as r0 and r3 at order 0, so a tie left to
      // thread timing could show as a difference between the two scans.
      for (int r = 0; r < 6; ++r)
        request_file(sub / ("r" + std::to_string(r) + ".yml"),
                     "c" + std::to_string(c) + "f" + std::to_string(f) + "r" + std::to_string(r),
                     r % 3, "R");
    }
    // The link inside f0 leads back to the tree that contains it, so a walk that followed it would
    // come round to f0 again.
    fs::create_directory_symlink(folder / ".selvor", folder / ".selvor" / "f0" / "loop");
  }
  LoadFailures sequential_failures;
  auto sequential = load_collections(collections(), {}, sequential_failures, 0);
  auto parallel = load_collections(collections(), {}, failures, 4);
  EXPECT_EQ(parallel.collections, sequential.collections);
  EXPECT_EQ(failures, sequential_failures);
  ASSERT_EQ(parallel.collections.size(), 3u);
  EXPECT_EQ(ids(parallel.collections[0].items).front(), "c0f4");
  EXPECT_EQ(std::get<FolderNode>(parallel.collections[2].items[0]).children.size(), 6u);
}

} // namespace
