#pragma once

#include "domain/records/library_collection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace selvor::input {

// One folder row of the collection picker.
struct PickerFolderRow {
  std::uint8_t kind = 1;
  float top_gap = 0; // 0 for the first folder row of the whole list, 2 for the others
  std::size_t collection_index = 0;
  std::size_t depth = 0;
  std::size_t request_count = 0;
  std::size_t path_start = 0, path_end = 0; // a range of the shared path buffer
};

using RequestCounts = std::unordered_map<std::string, std::size_t>;

// The picker's query is trimmed and lower-cased in ASCII by the picker.
bool picker_name_matches(std::string_view query, std::string_view name);
bool folder_tree_matches(std::string_view query, const CollectionNode &node);
std::size_t count_requests_in_tree(const std::vector<CollectionNode> &nodes, RequestCounts &counts);
// A folder's row id, the same in every frame and run.
std::uint64_t picker_folder_row_id(std::string_view folder_id);

struct PickerRows {
  std::vector<PickerFolderRow> rows;
  std::vector<std::uint64_t> row_ids;
  std::vector<std::size_t> path_buffer;
  bool first_row = true;
};

// Appends the folders among `nodes` (depth first, parents before children); with a query,
// only folders that match or hold a match.
void collect_picker_folder_rows(const std::vector<CollectionNode> &nodes,
                                std::size_t collection_index, std::size_t depth,
                                std::optional<std::string_view> query,
                                std::vector<std::size_t> &path, PickerRows &out,
                                const RequestCounts &counts);

} // namespace selvor::input
