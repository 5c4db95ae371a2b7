#pragma once

#include "base/error.h"
#include "domain/records/library_collection.h"
#include "domain/records/request_secrets.h"
#include "domain/records/sync.h"
#include "domain/sync/sync_files.h"

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace selvor {

// Collections the program keeps in folders of its own below the data folder: they sync as the
// profile's own do, written in the same layout.
using OwnCollections = std::vector<LibraryCollection>;

// An export that updates a folder an earlier one filled: only files that differ are written,
// and files no longer exported go. A file whose source and copy both show the stamps the last
// export recorded is not read again, once those stamps were older than the file clock when
// that export began (two writes in one tick of it leave the same stamp), by `settle` more.
struct InPlaceExport {
  std::chrono::nanoseconds settle{0};
  // The name the export is kept under, one of several into the same target (a branch).
  std::string record{};
  // What the caller knows of the target: the state noted for the last export under `record`
  // (`note_export_state`) says that the target holds what that export wrote, and its copies
  // are then taken as they are. Empty: not known.
  std::string target_state{};
  // Filled with the files of the target this export wrote or removed.
  std::vector<std::filesystem::path> *touched = nullptr;
};

// The state of the target that the last export in place into it under `record` left there,
// noted by the caller once it knows the target still holds what that export wrote.
void note_export_state(const std::filesystem::path &target, const std::string &record,
                       std::string state);
// Every export into `target` forgotten: it was made anew.
void forget_exports(const std::filesystem::path &target);
// Whether git's work tree `target` holds what its HEAD does, as git left it (checked out or
// committed) with no export into it since, as far as this process knows.
bool work_tree_clean(const std::filesystem::path &target);
void note_work_tree_clean(const std::filesystem::path &target, bool clean);

// Writes one workspace of the profile folder into `target` in the layout of a workspace
// branch, filtered by the scope, its environments sealed under `key`; without a workspace
// folder, the profile's own files instead. The first file-system error ends it. Unless kept
// in place, `target` is taken as empty.
std::expected<void, Error>
export_sync_tree(const std::filesystem::path &profile, const std::filesystem::path &target,
                 const SyncScope &scope, const std::optional<std::string> &workspace_folder,
                 const StoredEnvKey *key, const OwnCollections *own = nullptr,
                 std::optional<InPlaceExport> in_place = std::nullopt);

// Whether a collection linked to `folder` lies in a folder the program keeps below the data
// root: "linked-collections" (new and moved collections) or "imported-collections".
bool is_own_collection_folder(const std::filesystem::path &data_root, std::string_view folder);

enum class CommitOutcome { committed, nothing_to_commit };

// Exports into the clone's work tree and commits it with a message naming what changed. What
// this machine does not export (unticked lists; environments it cannot seal) is kept aside and
// put back, so that another machine's data on the branch stays as it was; environments not
// sealed go from the branch instead with `remove_environments`. `record` and `target_state` as
// for an export in place.
std::expected<CommitOutcome, Error>
commit_sync_tree(const std::filesystem::path &work_tree, const std::filesystem::path &profile,
                 const SyncScope &scope, const std::optional<std::string> &workspace_folder,
                 const StoredEnvKey *key, const OwnCollections *own = nullptr,
                 std::string record = {}, std::string target_state = {},
                 bool remove_environments = false, const std::string &note = {});

// The secret values of the given environments from "local/secrets/environments.json", with
// `extra` (name to value) beside them; empty when there are none. The global tier's values are
// those of `workspace_id`, under the one key a branch holds (a branch carries one workspace).
std::string collect_env_secrets(const std::filesystem::path &data_root,
                                const std::vector<std::string> &ids, const FieldTextMap &extra = {},
                                std::string_view workspace_id = {});

inline constexpr std::string_view profile_not_saved_message =
    "The local profile has not been saved yet";
inline constexpr std::string_view different_key_message =
    "The environments on this branch were encrypted with a different key. Tick Environments "
    "(untick it first if it's on) to unlock them with that password or recovery key";

} // namespace selvor
