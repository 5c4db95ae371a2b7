#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor::input {

// A name not in `used`: the preferred one (or the fallback when it is empty), else the first
// of "name 1", "name 2", ... that is free.
std::string unique_name(std::string_view preferred, std::string_view fallback,
                        const std::set<std::string, std::less<>> &used);

// An imported item: a folder with children, or a request.
struct ImportedEntry {
  std::string id;
  bool folder = false;
  std::vector<ImportedEntry> children;
};

size_t count_tree_entries(const std::vector<ImportedEntry> &entries);
// Depth first, a folder before its children; entries past the end of `ids` keep theirs.
void assign_tree_ids(std::vector<ImportedEntry> &entries, const std::vector<std::string> &ids);
// "first — second\n" per row.
std::string attention_lines(const std::vector<std::pair<std::string, std::string>> &rows);

} // namespace selvor::input
