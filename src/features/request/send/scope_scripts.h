#pragma once

#include "domain/records/library_collection.h"
#include "script/script_host.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::send {

// The folders from the collection root down to the one holding the request, outermost first;
// none when the request is not in the tree.
using FolderPath = std::vector<const FolderNode *>;
std::optional<FolderPath> folder_path_to_request(const std::vector<CollectionNode> &tree,
                                                 std::string_view request_id);

// The collection's name, each folder's on the way and the request's: where a script runs.
std::vector<std::string> script_location(const LibraryCollection &collection,
                                         std::string_view request_id,
                                         const std::string &request_name);
// The same from the request's folder path, found once for all three.
std::vector<std::string> script_location(const LibraryCollection &collection,
                                         const std::optional<FolderPath> &path,
                                         const std::string &request_name);

// A collection's or folder's scripts and assertion rows without the scripts the request
// switched off ("collection|tests", "<folder id>|before-request").
script::ScriptScopeRecord build_scope_record(const RequestRuntime &scope,
                                             const std::optional<std::string> &folder_id,
                                             const RequestRuntime &request);

// The collection's record, then each folder's on the way to the request.
std::vector<script::ScriptScopeRecord> gather_scope_scripts(const LibraryCollection &collection,
                                                            std::string_view request_id,
                                                            const RequestRuntime &request);
std::vector<script::ScriptScopeRecord> gather_scope_scripts(const LibraryCollection &collection,
                                                            const std::optional<FolderPath> &path,
                                                            const RequestRuntime &request);

} // namespace selvor::send
