/*
 * Finds where a request sits in a collection's tree and gathers what its scripts inherit from
 * there. A depth-first search yields the folders on the way, which script_location turns into
 * names and gather_scope_scripts into records, both from the outside in. Each has one overload
 * that searches by id and one that takes a path found earlier. A request that is not in the tree
 * is treated like one directly under the collection.
 */
#include "features/request/send/scope_scripts.h"

namespace selvor::send {

namespace {

// `path` is the stack of folders being walked. A hit returns without popping, which leaves the way
// to the request; a folder without it is popped again. For a request in A/B, with C before B, the
// stack goes A, A C, A, A B.
bool find_path(const std::vector<CollectionNode> &nodes, std::string_view id,
               std::vector<const FolderNode *> &path) {
  for (const auto &node : nodes) {
    if (const auto *item = std::get_if<RequestItem>(&node)) {
      // Ids are compared on requests only, so a folder's id finds nothing.
      if (item->id == id)
        return true;
      continue;
    }
    const auto &folder = std::get<FolderNode>(node);
    path.push_back(&folder);
    if (find_path(folder.children, id, path))
      return true;
    path.pop_back();
  }
  return false;
}

} // namespace

// An empty path means a request at the top level, nullopt one that was not found. The pointers
// lead into `tree` and hold only while it lives unchanged.
std::optional<FolderPath> folder_path_to_request(const std::vector<CollectionNode> &tree,
                                                 std::string_view request_id) {
  FolderPath path;
  if (!find_path(tree, request_id, path))
    return std::nullopt;
  return path;
}

std::vector<std::string> script_location(const LibraryCollection &collection,
                                         std::string_view request_id,
                                         const std::string &request_name) {
  return script_location(collection, folder_path_to_request(collection.items, request_id),
                         request_name);
}

std::vector<std::string> script_location(const LibraryCollection &collection,
                                         const std::optional<FolderPath> &path,
                                         const std::string &request_name) {
  std::vector<std::string> names{collection.name};
  if (path)
    for (const auto *folder : *path)
      names.push_back(folder->name);
  names.push_back(request_name);
  return names;
}

// The request can switch off scripts one by one by scope and kind; assertions are copied whole. A
// `folder_id` of none stands for the collection itself.
script::ScriptScopeRecord build_scope_record(const RequestRuntime &scope,
                                             const std::optional<std::string> &folder_id,
                                             const RequestRuntime &request) {
  script::ScriptScopeRecord record;
  for (const auto &script : scope.scripts)
    if (!script::inherited_script_skipped(request, folder_id, script.kind))
      record.scripts.push_back(script);
  record.assertions = scope.assertions;
  return record;
}

std::vector<script::ScriptScopeRecord> gather_scope_scripts(const LibraryCollection &collection,
                                                            std::string_view request_id,
                                                            const RequestRuntime &request) {
  return gather_scope_scripts(collection, folder_path_to_request(collection.items, request_id),
                              request);
}

std::vector<script::ScriptScopeRecord> gather_scope_scripts(const LibraryCollection &collection,
                                                            const std::optional<FolderPath> &path,
                                                            const RequestRuntime &request) {
  std::vector<script::ScriptScopeRecord> records;
  records.push_back(build_scope_record(collection.runtime, std::nullopt, request));
  if (path)
    for (const auto *folder : *path)
      records.push_back(build_scope_record(folder->runtime, folder->id, request));
  return records;
}

} // namespace selvor::send
