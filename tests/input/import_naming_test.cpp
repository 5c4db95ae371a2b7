#include "input/import_naming.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor::input;

TEST(ImportNaming, UniqueNamesCountUpFromOne) {
  EXPECT_EQ(unique_name("", "folder", {}), "folder");
  EXPECT_EQ(unique_name("request", "x", {"request"}), "request 1");
  EXPECT_EQ(unique_name("request", "x", {"request", "request 1"}), "request 2");
}

ImportedEntry request(std::string id) { return {std::move(id), false, {}}; }

TEST(ImportNaming, TreeIdsFollowTheTreeOrder) {
  std::vector<ImportedEntry> tree{{"a", true, {request("r1"), request("r2"), request("r3")}},
                                  {"b", true, {}}};
  EXPECT_EQ(count_tree_entries(tree), 5u);
  assign_tree_ids(tree, {"1", "2", "3", "4"});
  EXPECT_EQ(tree[0].id, "1");
  EXPECT_EQ(tree[0].children[2].id, "4");
  EXPECT_EQ(tree[1].id, "b"); // the ids ran out
}

TEST(ImportNaming, AttentionLines) {
  EXPECT_EQ(attention_lines({}), "");
  EXPECT_EQ(attention_lines({{"Orders", "script kept as written"}}),
            "Orders \xE2\x80\x94 script kept as written\n");
}

} // namespace
