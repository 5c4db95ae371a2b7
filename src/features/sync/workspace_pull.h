#pragma once

#include "base/error.h"
#include "domain/git/git_runner.h"
#include "domain/records/environment.h"
#include "domain/records/sync.h"
#include "domain/sync/key_file.h"
#include "domain/sync/sync_export.h"
#include "domain/sync/sync_files.h"
#include "domain/sync/synced_profile.h"

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace selvor::sync {

class SyncFetch;

// Everything a pull's background job works with, by value.
struct PullJob {
  SyncRemote remote;
  // This machine's key of the workspace, only when environments are ticked.
  std::optional<StoredEnvKey> key;
  std::string branch;
  std::filesystem::path data_root;
  std::string workspace_folder;
  const git::GitBridge *bridge = nullptr;
  std::shared_ptr<const OwnCollections> own_collections = nullptr;
  // The sync's fetch, when an earlier step of it fetched already.
  std::shared_ptr<SyncFetch> fetched = nullptr;
};

// The branch's environments, opened; secret values already filled in.
struct SyncedEnvironments {
  std::vector<Environment> environments;
  std::vector<EnvVar> globals;
  std::vector<std::pair<std::string, std::vector<CollectionEnvironment>>> collections;
  bool operator==(const SyncedEnvironments &) const = default;
};

struct PulledEnvironments {
  enum class Kind { no_key_file, locked_in_scope, locked_out_of_scope, decrypted };
  Kind kind = Kind::no_key_file;
  SyncedEnvironments opened;
};

struct PullOutcome {
  enum class Kind { pulled, no_branch, failed };
  Kind kind = Kind::failed;
  std::string message; // of a failure
  PulledEnvironments environments;
  SyncedProfile pulled_profile;
  std::string head_commit;
  std::optional<SyncedProfile> base_profile;
  std::optional<SyncedProfile> local_snapshot;
  // The environments of the last synced commit, opened: an environment the branch has not
  // changed since then keeps this machine's edits.
  std::optional<SyncedEnvironments> base_environments;
  std::optional<KeyFile> remote_key_file;
};

// Fetches the workspace's branch into the clone, checks it out and reads it, with the last
// synced commit and this machine's own data beside it for the three-way merge. Never fails as
// a whole: a failure is the outcome's.
PullOutcome run_workspace_pull(const PullJob &job);

// What the tree's key file and the job's key make of the branch's environments.
std::expected<PulledEnvironments, Error>
read_pulled_environments(const std::filesystem::path &tree, const SyncScope &scope,
                         const std::optional<StoredEnvKey> &key);

// Opens every sealed environment file of the tree; they stay in memory.
std::expected<SyncedEnvironments, Error>
decrypt_synced_environments(const std::filesystem::path &tree, const StoredEnvKey &key);

// A private scratch folder under "<data root>/local/tmp", gone with its object.
class SyncScratch {
public:
  SyncScratch(const std::filesystem::path &data_root, std::string_view prefix);
  ~SyncScratch();
  SyncScratch(const SyncScratch &) = delete;
  SyncScratch &operator=(const SyncScratch &) = delete;
  // None when no folder could be made; it does not exist yet.
  const std::optional<std::filesystem::path> &path() const { return path_; }

private:
  std::optional<std::filesystem::path> path_;
};

// A folder of this process's scratch that stays until the process ends, for work an export
// updates in place; none when the scratch could not be made.
std::optional<std::filesystem::path> kept_sync_scratch(const std::filesystem::path &data_root,
                                                       std::string_view name);

inline constexpr std::string_view corrupt_secrets_prefix = "Corrupt synced secrets: ";

} // namespace selvor::sync
