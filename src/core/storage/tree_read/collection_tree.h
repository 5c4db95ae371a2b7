#pragma once

#include "core/storage/tree_read/stored_files.h"
#include "domain/records/library_collection.h"
#include "domain/records/request_secrets.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

// One profile-managed collection's tree as it lies on disk, walked, parsed file by file and
// put back together in the order its metadata gives.
namespace selvor::storage {

struct TreeFile {
  enum class Kind : std::uint8_t { folder, request };
  Kind kind = Kind::request;
  // A request file, or the folder whose folder.yml is parsed.
  fs::path path;
};

struct TreeEntry {
  // Index into the collection's TreeFile list.
  std::size_t file = 0;
  bool folder = false;
  std::vector<TreeEntry> children;
};

struct FolderParts {
  std::string id;
  std::string name;
  std::vector<EnvVar> variables;
  RequestRuntime runtime;
  std::int64_t order = 0;
};

// Absent (a folder without folder.yml), a request, a folder's own parts, or the failure text.
struct TreeFileAbsent {};
using ParsedTreeFile = std::variant<TreeFileAbsent, RequestItem, FolderParts, std::string>;

// Lists the tree folder depth first in path order: a sub-folder gets a folder file before its
// contents, a ".yml" file other than folder.yml a request file. Links are not followed and the
// collection's own opencollection.yml at the top is not a request.
std::vector<TreeEntry> walk_collection_tree(const fs::path &tree_folder,
                                            std::vector<TreeFile> &files, LoadFailures &failures);

// Reads one file; request secrets come back from the overlays under "request/<id>".
ParsedTreeFile parse_tree_file(const TreeFile &file, const FieldTextMap &request_secrets,
                               const FieldTextMap &paths);

// The sorted tree from the walk and the parse results (both counted from the collection's
// first file). A folder without folder.yml is left out with everything in it.
std::vector<CollectionNode> build_collection_tree(const std::vector<TreeEntry> &entries,
                                                  std::span<const TreeFile> files,
                                                  std::span<ParsedTreeFile> results,
                                                  LoadFailures &failures);

// Each folder's secret variable values from the overlay, under "folder/<id>", at every depth.
void restore_folder_variable_secrets(std::vector<CollectionNode> &nodes,
                                     const FieldTextMap &environments);

// The environment files below a folder, secrets restored under prefix + "environment/<id>",
// sorted by (order, id). A file that does not read is a failure and left out.
std::vector<CollectionEnvironment> read_environments(const fs::path &folder,
                                                     std::string_view prefix,
                                                     const FieldTextMap &environments,
                                                     LoadFailures &failures);

// The rows of a stored variables list: not local, no declared kind.
std::vector<EnvVar> stored_rows(const auto &vars) {
  std::vector<EnvVar> rows;
  rows.reserve(vars.size());
  for (const auto &v : vars)
    rows.push_back(EnvVar{v.name, v.value, v.enabled, v.secret, false, std::nullopt});
  return rows;
}

// Ascending (order, id), ids byte by byte; stable.
template <class T, class Key> void sort_by_order_and_id(std::vector<T> &items, Key key) {
  std::stable_sort(items.begin(), items.end(), [&](const T &a, const T &b) {
    const auto &[ao, ai] = key(a);
    const auto &[bo, bi] = key(b);
    return ao != bo ? ao < bo : ai < bi;
  });
}

} // namespace selvor::storage
