/*
 * Checks the folder rows of a picker over one small tree. count_requests_in_tree fills the counts
 * by folder id first, and collect_picker_folder_rows then reads them while it appends rows, row
 * ids and paths to a PickerRows.
 */
#include "input/picker_folder_rows.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;
using namespace selvor::input;

CollectionNode folder(std::string id, std::string name, std::vector<CollectionNode> children = {}) {
  FolderNode f;
  f.id = std::move(id);
  f.name = std::move(name);
  f.children = std::move(children);
  return f;
}
CollectionNode request() { return RequestItem{}; }

// Accounts has 2 requests of its own and 3 in Public API, so 5; the one at the root makes 6, and
// Billing's branch adds none.
std::vector<CollectionNode> tree() {
  return {
      folder("a", "Accounts",
             {request(), request(), folder("a1", "Public API", {request(), request(), request()})}),
      folder("b", "Billing", {folder("b1", "\xC3\x89tats")}), request()};
}

TEST(PickerFolderRows, CountsAndRowsDepthFirst) {
  RequestCounts counts;
  EXPECT_EQ(count_requests_in_tree(tree(), counts), 6u);
  EXPECT_EQ(counts["a"], 5u);
  EXPECT_EQ(counts["a1"], 3u);
  PickerRows out;
  std::vector<size_t> path;
  // The 2 is the collection's index, which the rows carry, and the 0 the depth of the top folders.
  collect_picker_folder_rows(tree(), 2, 0, std::nullopt, path, out, counts);
  ASSERT_EQ(out.rows.size(), 4u);
  EXPECT_EQ(out.rows[0].top_gap, 0);
  EXPECT_EQ(out.rows[1].top_gap, 2);
  EXPECT_EQ(out.rows[1].depth, 1u);
  EXPECT_EQ(out.rows[1].request_count, 3u);
  EXPECT_EQ(out.rows[1].collection_index, 2u);
  // The path of "Public API": position 0 in the collection, then position 2 in Accounts.
  EXPECT_EQ(std::vector<size_t>(out.path_buffer.begin() + static_cast<long>(out.rows[1].path_start),
                                out.path_buffer.begin() + static_cast<long>(out.rows[1].path_end)),
            (std::vector<size_t>{0, 2}));
  EXPECT_EQ(out.row_ids[0], picker_folder_row_id("a"));
  EXPECT_NE(out.row_ids[0], out.row_ids[1]);
}

TEST(PickerFolderRows, AQueryKeepsTheWayToAMatch) {
  RequestCounts counts;
  count_requests_in_tree(tree(), counts);
  PickerRows out;
  std::vector<size_t> path;
  // The match ignores ASCII case, so api finds Public API at depth 1.
  collect_picker_folder_rows(tree(), 0, 0, std::string_view("api"), path, out, counts);
  ASSERT_EQ(out.rows.size(), 2u); // Accounts leads to Public API; Billing is left out
  EXPECT_EQ(out.rows[1].depth, 1u);
  EXPECT_FALSE(picker_name_matches("\xC3\xA9tats", "\xC3\x89tats")); // ASCII only
  EXPECT_TRUE(picker_name_matches("", "anything"));
}

} // namespace
