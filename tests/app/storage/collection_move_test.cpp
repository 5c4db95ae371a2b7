/*
 * Checks how a collection's name becomes a folder path nothing else uses, and how the nodes of a
 * collection tree get ids built from their place in it. The first test asks for paths below a
 * fresh temporary directory, so the plain name cases run before a folder exists there; only then
 * does it create one and pass another as taken. The second builds a small tree by hand, lets
 * assign_folder_ids rewrite it in place and reads the new ids back.
 */
#include "app/storage/collection_move.h"

#include "support/process.h"

#include <gtest/gtest.h>

namespace selvor::storage {
namespace {

namespace fs = std::filesystem;

TEST(UniqueCollectionFolder, TakesTheFileSafeNameAndCountsPastFoldersInUse) {
  support::TempDir dir;
  const fs::path base = dir.path() / "linked-collections";
  struct Case {
    std::string name;
    std::string folder;
  };
  const std::vector<Case> cases{
      {"Orders", "Orders"},
      {"a/b:c*d?e\"f<g>h|i\\j", "a-b-c-d-e-f-g-h-i-j"},
      {"  --Leading", "Leading"},
      {"Trailing. . ", "Trailing"},
      {"???", "collection"},
      {"..", "collection"},
      {"", "collection"},
      {"tab\there", "tab-here"},
      {"Тест", "Тест"},
      // Zero-width spaces and byte order marks go, as in an imported collection's folder.
      {"Or\u200Bders", "Orders"},
      {"\uFEFFOrders\u200B", "Orders"},
      {"\u200B", "collection"},
  };
  // Several cases expect the same folder, such as "Orders", so the call must not create the folder
  // it returns: one left behind would make the next case count on to "Orders 1".
  for (const Case &c : cases)
    EXPECT_EQ(unique_collection_folder(dir.path(), "linked-collections", c.name, {}),
              base / c.folder)
        << c.name;

  // At most 200 bytes, never half a character: "é" is two bytes.
  std::string long_name;
  for (int i = 0; i < 150; ++i)
    long_name += "é";
  // 150 of these make 300 bytes, and byte 200 falls between two characters, so the full limit is
  // used.
  EXPECT_EQ(
      unique_collection_folder(dir.path(), "linked-collections", long_name, {}).filename().string(),
      long_name.substr(0, 200));
  long_name = "x" + long_name;
  // With the one-byte "x" in front, 99 whole characters end at 1 + 198 = 199 bytes; a cut at 200
  // would split the next one.
  EXPECT_EQ(
      unique_collection_folder(dir.path(), "linked-collections", long_name, {}).filename().string(),
      long_name.substr(0, 199));

  // A folder on disk or the folder of another collection is taken.
  fs::create_directories(base / "Orders");
  const fs::path second = unique_collection_folder(dir.path(), "linked-collections", "Orders", {});
  EXPECT_EQ(second, base / "Orders 1");
  // The second path was never created on disk, so only its place in the list of taken folders
  // makes the count go on to 2.
  EXPECT_EQ(unique_collection_folder(dir.path(), "linked-collections", "Orders", {second}),
            base / "Orders 2");
}

TEST(AssignFolderIds, NamesEachNodeByItsPlaceWithNamesUniqueAmongSiblings) {
  auto request = [](std::string id, std::string name, std::string method, std::string url) {
    RequestItem r;
    r.id = std::move(id);
    r.name = std::move(name);
    r.request.method = std::move(method);
    r.request.url = std::move(url);
    return r;
  };
  FolderNode admin;
  admin.id = "f-1";
  admin.name = "Admin";
  admin.children.emplace_back(request("r-1", "List", "GET", "http://h/a"));
  admin.children.emplace_back(request("r-2", "List", "GET", "http://h/b"));
  // Copied for its name, then given another id and no children, so it clashes with its sibling by
  // name alone.
  FolderNode twin = admin;
  twin.id = "f-2";
  twin.children.clear();
  std::vector<CollectionNode> nodes{admin, twin, request("r-3", "", "POST", "http://h/orders/new"),
                                    request("r-4", "folder", "GET", "http://h/x")};
  assign_folder_ids(nodes);
  const auto &first = std::get<FolderNode>(nodes[0]);
  EXPECT_EQ(first.id, "oc-folder-Admin");
  EXPECT_EQ(std::get<RequestItem>(first.children[0]).id, "oc-Admin/List.yml");
  const std::string second = std::get<RequestItem>(first.children[1]).id;
  // The suffix that tells the twins apart is left open: only the shared start and the difference
  // count.
  EXPECT_TRUE(second.starts_with("oc-Admin/List") && second != "oc-Admin/List.yml") << second;
  EXPECT_NE(std::get<FolderNode>(nodes[1]).id, "oc-folder-Admin");
  EXPECT_TRUE(std::get<FolderNode>(nodes[1]).id.starts_with("oc-folder-Admin"));
  // No name of its own: the method and the end of the path.
  EXPECT_EQ(std::get<RequestItem>(nodes[2]).id, "oc-post-orders-new.yml");
  // A name the folder reader keeps for itself is not taken.
  EXPECT_NE(std::get<RequestItem>(nodes[3]).id, "oc-folder.yml");
}

} // namespace
} // namespace selvor::storage
