// A linked request file is another program's: a save leaves the paths it names in it, and a
// path chosen on this computer goes to this computer's overlay only.
#include "domain/persistence/profile_tree_writer.h"
#include "support/process.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;
using namespace selvor::persistence;
namespace fs = std::filesystem;

TEST(LinkedRequestPaths, TheFileKeepsItsPathsAndOnlyAPathChosenHereGoesToTheOverlay) {
  support::TempDir dir;
  const fs::path linked = dir.path() / "linked";
  fs::create_directories(linked);
  support::write_text_file(linked / "opencollection.yml",
                           "opencollection: 1.0.0\ninfo:\n  name: L\n");
  const std::string file = "info:\n  name: upload\n  type: http\n  seq: 1\nhttp:\n  method: POST\n"
                           "  url: http://127.0.0.1:9/post\n  body:\n    type: file\n    data:\n"
                           "      - filePath: /shared/a.bin\n        selected: true\n";
  // Written once for both rounds: the plans are only inspected, never carried out, so each round
  // starts from the same file.
  support::write_text_file(linked / "upload.yml", file);

  // The first path is the one the file already names; the second stands for a choice made on this
  // computer.
  for (const char *path : {"/shared/a.bin", "/mine/b.bin"}) {
    LibraryCollection c;
    c.id = "l1";
    c.name = "L";
    c.linked_path = linked.string();
    RequestItem r;
    r.id = "oc-upload.yml";
    r.name = "upload";
    // Name, order, method and URL repeat what the file says (order 1 is its "seq: 1"), so the
    // body's path is the only thing that can differ.
    r.order = 1;
    r.request.method = "POST";
    r.request.url = "http://127.0.0.1:9/post";
    r.request.body_mode = BodyMode::binary_file;
    r.request.binary_file = path;
    c.items.emplace_back(r);
    ProfileTreeSnapshot snapshot;
    snapshot.collections.push_back(c);
    const TreeWritePlan plan = write_profile_tree(dir.path() / "data", snapshot, {{"w", "Work"}});
    // Even the differing path plans no write of the shared file. The streamed text is evaluated
    // only when the check fails, so at() is not reached for a missing key.
    EXPECT_FALSE(plan.writes.contains(linked / "upload.yml"))
        << path << "\n"
        << plan.writes.at(linked / "upload.yml");
    bool in_overlay = false;
    for (const auto &[written, bytes] : plan.writes)
      if (bytes.find("/mine/b.bin") != std::string::npos) {
        // Wherever the chosen path is written, it must be outside the linked folder.
        EXPECT_FALSE(written.native().starts_with(linked.native())) << written;
        in_overlay = true;
      }
    // Without this check the second round would also pass if the chosen path were lost altogether.
    EXPECT_EQ(in_overlay, std::string(path) == "/mine/b.bin") << path;
  }
}

} // namespace
