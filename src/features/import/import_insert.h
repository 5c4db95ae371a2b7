#pragma once

#include "app/services/onboarding_services.h"
#include "domain/import/import_result.h"
#include "domain/records/library_collection.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace selvor {

struct SelvorApp;
struct ImportState;

using IdSet = std::unordered_set<std::string>;

// What an insertion made of one import: the report lines and the status line.
struct ImportSummary {
  std::string name;
  std::vector<ImportIssue> issues;
  std::vector<ScriptTranslation> script_stats;
  std::string status;
  std::uint64_t request_count = 0;
  std::uint64_t environment_count = 0;
  importing::ImportKind kind = importing::ImportKind::Unrecognized;
};

// A text usable as one file or folder name: forbidden and control characters become "-",
// zero-width spaces and byte order marks go, leading white space and dashes go, at most 200
// bytes of whole characters, no trailing white space or dots. May be empty.
std::string sanitize_file_name(std::string_view text);

// Gives every folder and request the storage id of its place in the collection folder
// ("oc-folder-users/admin", "oc-users/admin/get-user.yml"): names sanitized, made unique among
// their siblings case-insensitively with " 1", " 2", ..., and kept clear of the names the
// folder's reader skips or keeps for itself. An item of `file_names` (by id) is named as it
// was on its source's disk rather than after its name.
void assign_tree_storage_ids(std::vector<CollectionNode> &nodes, std::string_view parent_path,
                             const std::map<std::string, std::string> &file_names = {});

// Adds the id of every folder and request of the tree.
void collect_tree_ids(const std::vector<CollectionNode> &nodes, IdSet &ids);
// The ids of the library's collections and of everything in their trees.
IdSet collect_used_ids(const SelvorApp &app);

// New UUIDv7s for the collections and their environments and for the standalone environments,
// none of them among `used`. Tree ids are left to the insertion. Any thread.
importing::ImportResult reassign_import_ids(importing::ImportResult result, IdSet used);

// Converts the imported scripts to `target`, as the script syntax setting asks; Scrivel
// scripts, blank ones and those in `target` already stay. Any thread.
void convert_import_scripts(importing::ImportResult &result, ScriptSyntax target);

// The work on a result's trees that needs nothing of the library: scripts converted and the
// storage ids of every folder and request. Any thread, so that the insertion stays short.
void prepare_import_result(importing::ImportResult &result, ScriptSyntax target);

// Inserts a prepared result whose ids are fresh: each collection in a folder of its own
// under "imported-collections", the environments, the globals not yet set, an environment
// selected when none was; one save queued. Main thread.
ImportSummary insert_imported_collections(SelvorApp &app, importing::ImportResult result);

// The summary shown: the report (skipped lines first) and, when it has lines, the report
// dialog opened on the right tab; the status line.
void apply_import_summary(SelvorApp &app, ImportState &state, ImportSummary summary);

// The line under the report's title: the name in quotes, the kind's label (none for the
// generic kind) and the counts, joined by " · ".
std::string import_source_label(const ImportSummary &summary);

// Moves the entries to the end of `into`, their labels under `prefix`.
void append_issues(std::vector<ImportIssue> &into, std::string_view prefix,
                   std::vector<ImportIssue> entries);
void append_script_stats(std::vector<ScriptTranslation> &into, std::string_view prefix,
                         std::vector<ScriptTranslation> entries);

// The folder a path stands for when it is one of our collection folders (or its
// opencollection.yml): none for another client's collection folder or data store.
std::optional<std::filesystem::path> opencollection_folder_for(const std::filesystem::path &path);
std::filesystem::path path_or_dot(const std::filesystem::path &path);
std::filesystem::path current_dir_path();

} // namespace selvor
