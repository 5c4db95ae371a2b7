/*
 * Flattens a tree of folders and requests into picker rows. The request counts are gathered first
 * into a map by folder id, which the row walk then reads. Each row names its folder by a range of
 * one shared path buffer, so rows and buffer must be kept together.
 */
#include "input/picker_folder_rows.h"

#include "domain/response/stored_body.h"
#include "domain/text/ascii.h"

namespace selvor::input {

bool picker_name_matches(std::string_view query, std::string_view name) {
  if (query.empty())
    return true;
  return ascii_lower(name).find(query) != std::string::npos;
}

// A request never matches, whatever its name; the search stops at the first folder that does.
bool folder_tree_matches(std::string_view query, const CollectionNode &node) {
  auto *folder = std::get_if<FolderNode>(&node);
  if (!folder)
    return false;
  if (picker_name_matches(query, folder->name))
    return true;
  for (auto &child : folder->children)
    if (folder_tree_matches(query, child))
      return true;
  return false;
}

std::size_t count_requests_in_tree(const std::vector<CollectionNode> &nodes,
                                   RequestCounts &counts) {
  std::size_t total = 0;
  for (auto &node : nodes) {
    if (auto *folder = std::get_if<FolderNode>(&node)) {
      std::size_t n = count_requests_in_tree(folder->children, counts);
      // Nested requests count too: a folder with 2 requests and a subfolder of 3 is stored as 5,
      // the subfolder as 3.
      counts[folder->id] = n;
      total += n;
    } else {
      ++total;
    }
  }
  return total;
}

std::uint64_t picker_folder_row_id(std::string_view folder_id) {
  std::string bytes = "folder";
  bytes += '\xFF';
  bytes += folder_id;
  bytes += '\xFF';
  return siphash13(bytes, 0, 0);
}

void collect_picker_folder_rows(const std::vector<CollectionNode> &nodes,
                                std::size_t collection_index, std::size_t depth,
                                std::optional<std::string_view> query,
                                std::vector<std::size_t> &path, PickerRows &out,
                                const RequestCounts &counts) {
  for (std::size_t p = 0; p < nodes.size(); ++p) {
    auto *folder = std::get_if<FolderNode>(&nodes[p]);
    if (!folder)
      continue;
    // The query goes down unchanged, so a matching folder doesn't bring its children along: "api"
    // shows the folder "API" but not a "Users" folder inside it.
    if (query && !picker_name_matches(*query, folder->name)) {
      bool below = false;
      for (auto &child : folder->children)
        if (folder_tree_matches(*query, child)) {
          below = true;
          break;
        }
      if (!below)
        continue;
    }
    // The index counts requests as well as folders, so the path can be followed through the
    // children as stored.
    path.push_back(p);
    std::size_t start = out.path_buffer.size();
    out.path_buffer.insert(out.path_buffer.end(), path.begin(), path.end());
    auto it = counts.find(folder->id);
    out.rows.push_back({1, out.first_row ? 0.f : 2.f, collection_index, depth,
                        it == counts.end() ? 0 : it->second, start, out.path_buffer.size()});
    out.row_ids.push_back(picker_folder_row_id(folder->id));
    out.first_row = false;
    collect_picker_folder_rows(folder->children, collection_index, depth + 1, query, path, out,
                               counts);
    // The next sibling needs the parent's path back.
    path.pop_back();
  }
}

} // namespace selvor::input
