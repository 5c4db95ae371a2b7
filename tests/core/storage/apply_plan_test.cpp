// Folders deleted in the window go to the desktop's trash when the save removes their files;
// a renamed folder, whose files move, leaves nothing there.
#include "core/storage/apply_plan.h"
#include "core/storage/storage_writer.h"
#include "domain/persistence/data_layout.h"
#include "domain/persistence/profile_tree_writer.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace selvor;
using namespace selvor::persistence;
namespace fs = std::filesystem;

RequestItem request(std::string id, std::string name) {
  RequestItem r;
  r.id = std::move(id);
  r.name = std::move(name);
  // Reads r.name because the parameter was moved from on the line above.
  r.request.url = "http://127.0.0.1:9/" + r.name;
  return r;
}

// The parameter chooses where the collection lives: false keeps it in the data folder, true in a
// linked folder beside it. XDG_DATA_HOME points into the temporary directory, so the real trash is
// never touched.
class DeletedFolders : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    if (const char *old = std::getenv("XDG_DATA_HOME"))
      saved_ = old;
    ::setenv("XDG_DATA_HOME", (dir_.path() / "xdg").c_str(), 1);
    // Only the parent is made here. Trash/files stays absent until something is trashed, which is
    // what lets the test take its absence as proof after the rename.
    fs::create_directories(dir_.path() / "xdg");
  }
  void TearDown() override {
    if (saved_)
      ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
  }
  fs::path trash() const { return dir_.path() / "xdg" / "Trash" / "files"; }
  // Each call hands over the whole library, so a deletion is expressed by leaving the folder out.
  // A failed ASSERT returns from this helper only, and trashed then still holds the previous
  // save's paths.
  void save(const LibraryCollection &c) {
    ProfileTreeSnapshot s;
    s.active_workspace_id = "w";
    s.collections = {c};
    std::set<fs::path> aside;
    auto applied = storage::apply_tree_write_plan(
        write_profile_tree(dir_.path() / "data", s, {{"w", "Work"}}), aside);
    ASSERT_FALSE(applied.error) << *applied.error;
    trashed = applied.trashed;
  }
  // What the last save put in the trash.
  std::vector<fs::path> trashed;
  // The folder, with its folder.yml, whose directory name ends with "--<id>".
  std::optional<fs::path> folder_of(const fs::path &base, const std::string &id) {
    // The id stays the same when a folder is renamed, so the search finds it under its old and its
    // new name.
    for (const auto &e : fs::recursive_directory_iterator(base))
      if (e.is_directory() && e.path().filename().string().ends_with("--" + id) &&
          fs::exists(e.path() / "folder.yml"))
        return e.path();
    return std::nullopt;
  }

  support::TempDir dir_;
  std::optional<std::string> saved_;
};

TEST_P(DeletedFolders, GoToTheTrashAndRenamedOnesDoNot) {
  const bool linked = GetParam();
  LibraryCollection c;
  c.id = "c1";
  c.name = "Shop";
  const fs::path linked_folder = dir_.path() / "linked";
  if (linked) {
    fs::create_directories(linked_folder);
    // The linked folder needs its own collection file before the first save.
    support::write_text_file(linked_folder / "opencollection.yml",
                             "opencollection: 1.0.0\ninfo:\n  name: Shop\n");
    c.linked_path = linked_folder.string();
  }
  FolderNode folder;
  folder.id = "f1";
  folder.name = "Orders";
  folder.children.emplace_back(request("r1", "list"));
  c.items.emplace_back(folder);
  c.items.emplace_back(request("r2", "ping"));
  save(c);
  const fs::path base = linked ? linked_folder : dir_.path() / "data";
  ASSERT_TRUE(folder_of(base, "f1"));

  // Only the name changes. The directory goes from a name ending in --f1 to old-orders--f1, and
  // the prefix check below proves the move happened.
  std::get<FolderNode>(c.items[0]).name = "Old orders";
  save(c);
  auto renamed = folder_of(base, "f1");
  ASSERT_TRUE(renamed);
  EXPECT_EQ(renamed->filename().string().rfind("old-orders--", 0), 0u) << *renamed;
  EXPECT_FALSE(fs::exists(trash()));

  // Item 0 is the folder and item 1 the ping request, so only the folder goes. renamed still holds
  // the path it had before this save.
  c.items.erase(c.items.begin());
  save(c);
  EXPECT_FALSE(folder_of(base, "f1"));
  // The save names what it put there.
  EXPECT_EQ(trashed, std::vector<fs::path>{*renamed});
  // The outcome is filled by hand with the trashed paths alone, to check the message built from
  // them.
  storage::StorageOutcome outcome;
  outcome.trashed = trashed;
  EXPECT_EQ(storage::storage_status(outcome).message,
            "Saved; " + renamed->string() + " went to the Trash");
  const fs::path in_trash = trash() / renamed->filename();
  EXPECT_TRUE(fs::exists(in_trash / "folder.yml"));
  // The folder must arrive with its contents, not just its folder.yml.
  bool request_kept = false;
  for (const auto &e : fs::recursive_directory_iterator(in_trash))
    request_kept = request_kept || e.path().filename().string().find("list") != std::string::npos;
  EXPECT_TRUE(request_kept);
  // The rest of the collection is where it was.
  bool ping_there = false;
  for (const auto &e : fs::recursive_directory_iterator(base))
    ping_there = ping_there || e.path().filename().string().find("ping") != std::string::npos;
  EXPECT_TRUE(ping_there);
}

INSTANTIATE_TEST_SUITE_P(ManagedAndLinked, DeletedFolders, ::testing::Bool());

} // namespace
