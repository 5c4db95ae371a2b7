#pragma once

#include "domain/records/library_collection.h"
#include "domain/records/session_tab.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::sidebar {

enum class SidebarRowKind : std::uint8_t {
  FavoritesHeader,
  Favorite,
  NoCollections,
  Skeleton,
  CollectionHeader,
  Folder,
  Request,
  Note,
  Unreadable,
};

// A file of a linked collection that was left out of it, and why.
struct UnreadableFile {
  std::string path;
  std::string reason;
  bool operator==(const UnreadableFile &) const = default;
};

// One row of the Collections/Project list. `index` is the favorite's position, the skeleton's
// number or the collection's position (an unreadable file's row keeps the file's position in
// its collection's list in `path_start`); folder and request rows keep their path (child indices
// from the collection's top) as a range of the shared path buffer.
struct SidebarRow {
  SidebarRowKind kind = SidebarRowKind::Note;
  // On the "No favorites yet" note: it sits inside the favorites group. On a collection header
  // or a folder: the search holds it open.
  std::uint8_t flag = 0;
  std::uint64_t index = 0;
  std::uint64_t depth = 0;
  std::uint64_t path_start = 0;
  std::uint64_t path_end = 0;
  std::string_view note;
};

struct SidebarRowList {
  std::vector<SidebarRow> rows;
  std::vector<std::uint64_t> keys;
  std::vector<std::uint64_t> paths;
};

struct SidebarRowInputs {
  SidebarView view = SidebarView::collections;
  const std::vector<LibraryCollection> *collections = nullptr;
  const std::vector<RequestItem> *favorites = nullptr;
  const std::set<std::string> *expanded = nullptr;
  bool loading = false;
  std::optional<std::string> project_id;
  // Listed under their expanded collection, after its tree.
  const std::map<std::string, std::vector<UnreadableFile>> *unreadable = nullptr;
  // Trimmed and lower-cased.
  std::string query;
};

inline constexpr std::string_view favorites_group_id = "__favorites__";
inline constexpr std::string_view no_favorites_note = "No favorites yet. Use the star to add one.";
inline constexpr std::string_view empty_collection_note = "Empty collection.";
inline constexpr std::string_view empty_folder_note = "Empty folder.";
inline constexpr std::string_view no_project_requests_note = "No project requests found.";

// SipHash-1-3 (zero key) of the prefix, 0xFF, the id and 0xFF.
std::uint64_t sidebar_row_key(std::string_view prefix, std::string_view id);

// The key of a History row: id, name, endpoint text and the label-by-endpoint setting, NUL
// between them, so a row is measured again when what it shows changes.
std::string history_row_key(const RequestItem &item, bool label_by_endpoint);

// The search query of a field text: trimmed, ASCII letters lowered.
std::string sidebar_query(std::string_view text);
// Whether the lowered query is in the request's texts (label, URL, method, name).
bool request_matches(const RequestItem &item, std::string_view query);
// The (index, node) pairs of `nodes` that match: folders by name or by a request below them.
std::vector<std::size_t> matching_children(const std::vector<CollectionNode> &nodes,
                                           std::string_view query);

SidebarRowList build_sidebar_rows(const SidebarRowInputs &in);

// The node a folder or request row stands for, or none when its path no longer resolves.
const CollectionNode *resolve_row_node(const LibraryCollection &collection,
                                       const std::vector<std::uint64_t> &paths,
                                       const SidebarRow &row);

} // namespace selvor::sidebar
