#pragma once

#include "base/error.h"
#include "domain/git/git_runner.h"
#include "domain/records/sync.h"
#include "domain/sync/sync_export.h"
#include "domain/sync/sync_files.h"

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace selvor::sync {

class SyncFetch;

// One branch of a push: a workspace's (with its folder name) or the settings branch (none).
struct PushItem {
  std::string branch;
  std::optional<std::string> workspace_folder;
  // The workspace's collections kept in the program's own folders, written beside its own.
  std::shared_ptr<const OwnCollections> own_collections = nullptr;
  // How the messages name the branch: a workspace by its name; the branch itself when empty.
  std::string label = {};
  // What the pull before this push kept and replaced, for the commit's message.
  std::string note = {};
};

// Where a push job works: all of it lies in the data root.
struct SyncPaths {
  std::filesystem::path clone;
  std::filesystem::path profile;
  std::filesystem::path bases;
  std::filesystem::path env_removals;
  static SyncPaths of(const std::filesystem::path &data_root);
};

// Exports, commits and pushes each branch in turn, under the clone lock. A workspace branch
// that another machine moved past the recorded base is refused, so that its data is pulled in
// rather than overwritten. On the fetch `fetched` holds, a branch the remote refuses is fetched
// and tried once more. The per-branch messages joined with "; ", or the first failure.
std::expected<std::string, Error> push_sync_items(const SyncRemote &remote, const StoredEnvKey *key,
                                                  const SyncPaths &paths,
                                                  const std::vector<PushItem> &items,
                                                  const git::GitBridge *bridge = nullptr,
                                                  SyncFetch *fetched = nullptr);

// Deletes a branch of the sync repository for every machine; one the remote no longer has is
// not an error. The message for the user, or the failure.
std::expected<std::string, Error> delete_remote_branch_job(const SyncRemote &remote,
                                                           const SyncPaths &paths,
                                                           const std::string &branch,
                                                           const git::GitBridge *bridge = nullptr);

inline constexpr std::string_view unpulled_changes_message =
    "The repo has changes from another machine that this one hasn't pulled yet; Sync Now pulls "
    "them in first";

} // namespace selvor::sync
