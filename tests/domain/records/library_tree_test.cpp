/*
 * Checks lookups over collections whose items mix requests and nested folders: which collection
 * owns a request, finding a folder by ID, and gathering the requests below a list of items.
 */
#include "domain/records/library_tree.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;

RequestItem request(std::string id, std::string name = "r") {
  RequestItem item;
  item.id = std::move(id);
  item.name = std::move(name);
  return item;
}

TEST(LibraryTree, LookupsSearchNestedFoldersDepthFirst) {
  FolderNode inner;
  inner.id = "f2";
  inner.children.push_back(request("deep"));
  FolderNode outer;
  outer.id = "f1";
  outer.children.push_back(inner);
  LibraryCollection a, b;
  a.id = "a";
  a.items.push_back(request("top"));
  b.id = "b";
  b.items.push_back(outer);
  b.items.push_back(request("top"));
  const std::vector<LibraryCollection> library{a, b};
  EXPECT_EQ(owning_collection_id(library, "deep"), "b");
  // Both collections hold "top", and the earlier one in the library wins.
  EXPECT_EQ(owning_collection_id(library, "top"), "a");
  EXPECT_FALSE(owning_collection_id(library, "Deep"));
  EXPECT_EQ(find_folder(b.items, "f2")->children.size(), 1u);
  std::vector<RequestItem *> all;
  collect_tree_requests(b.items, all);
  ASSERT_EQ(all.size(), 2u);
  // The request inside f1/f2 comes before "top" because its folder stands first.
  EXPECT_EQ(all[0]->id, "deep");
}

} // namespace
