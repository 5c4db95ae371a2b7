#pragma once

#include "domain/records/library_collection.h"
#include "domain/records/request_secrets.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace selvor::persistence {

// Every entry of `entries` into the accumulator, keyed "prefix.key" (the key alone for an empty
// prefix); an equal key is replaced.
void merge_overlay_entries(FieldTextMap &accumulator, std::string_view prefix,
                           const FieldTextMap &entries);

// The owners a save writes whole: each collection held in full, with its environments, folders
// and requests, and the workspace's environments `environment_ids`. Their entries come from
// memory alone, so an old one kept would be a secret the user cleared coming back at the next
// start. An owner is looked up from its key; the folders and requests are indexed at the first
// key that needs them, once for all the overlays of a save.
class WrittenOwners {
public:
  WrittenOwners(const std::vector<LibraryCollection> &collections,
                const std::vector<std::string> &environment_ids);
  bool contains(std::string_view owner) const;

private:
  using Ids = std::unordered_set<std::string_view>;
  bool holds_environment(const LibraryCollection &c, std::string_view id) const;
  bool holds_linked_request(const LibraryCollection &c, std::string_view id) const;
  void index_managed() const;

  std::unordered_map<std::string_view, const LibraryCollection *> collections_;
  std::unordered_set<std::string_view> environments_;
  mutable bool managed_indexed_ = false;
  mutable Ids managed_requests_, managed_folders_;
  mutable std::unordered_map<const LibraryCollection *, Ids> linked_requests_;
};

// The entries that belong to neither the workspace's history, favorites and tabs nor one of
// `owners`: those of the other workspaces and of collections still to be read, which a save
// keeps. Those `replaced` holds are left out unlooked-at: the save writes its own value there.
FieldTextMap entries_outside_workspace(const FieldTextMap &overlay, std::string_view workspace_id,
                                       const WrittenOwners &owners,
                                       const FieldTextMap &replaced = {});

// The owner key of a saved request's overlay entries. The ids of a linked collection's requests
// are paths inside its folder, equal in two folders, so their keys name the collection too.
std::string request_owner_key(std::string_view collection_id, std::string_view request_id,
                              bool linked);
// The entry of a linked request's machine-local paths that holds when it was last saved: its
// file is another program's and has no place for it, and a sync compares it when both machines
// changed the request.
inline constexpr std::string_view linked_saved_at_entry = "saved_at_ms";

// The key older saves gave a linked request: read where the collection's own has nothing.
std::string legacy_request_owner_key(std::string_view request_id);

// The owner key of a workspace's global tier. Every workspace has its own globals file, so its
// secrets are keyed by the workspace: one key for all of them let a secret set in one workspace
// fill the same row of another's. Older saves used `shared_globals_owner_key` for all.
std::string globals_owner_key(std::string_view workspace_id);
inline constexpr std::string_view shared_globals_owner_key = "environment/__globals__";
// Moves the entries under the shared key to each of `workspace_ids` that has none of its own
// yet, so a workspace read later finds the values it read before; the shared ones go.
void split_shared_globals(FieldTextMap &overlay, const std::vector<std::string> &workspace_ids);

// The rows a file of any tier holds (its blank rows left out) with every secret value emptied,
// and "prefix.variables[i].value" for each secret row whose value was not empty.
struct SplitVariables {
  std::vector<EnvVar> rows;
  FieldTextMap secrets;
};
SplitVariables split_variable_secrets(std::string_view prefix, const std::vector<EnvVar> &rows);

// The rows with each secret row's value taken from the overlay where it has the row's key.
std::vector<EnvVar> apply_variable_secrets(std::string_view prefix, std::vector<EnvVar> rows,
                                           const FieldTextMap &overlay);

} // namespace selvor::persistence
