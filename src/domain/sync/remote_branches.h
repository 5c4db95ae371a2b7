#pragma once

#include "base/error.h"
#include "domain/git/git_runner.h"
#include "domain/records/sync.h"
#include "domain/sync/sync_push.h"

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::sync {

struct RemoteBranches {
  std::vector<std::string> branches; // as git lists them
  // Branch to the workspace name recorded on it, when that name is not blank.
  std::map<std::string, std::string> workspace_names;
};

// The next branch of "for-each-ref refs/remotes/origin --format=%(refname:short)" output,
// `rest` moved past its line; none at the end. "origin/HEAD" is not a branch.
std::optional<std::string> next_origin_branch(std::string_view &rest);

// Fetches the repository into the clone (unless `fetched` holds a fetch of it) and lists its
// branches with their workspace names.
std::expected<RemoteBranches, Error>
list_remote_branches_job(const SyncRemote &remote, const SyncPaths &paths,
                         const git::GitBridge *bridge = nullptr, SyncFetch *fetched = nullptr);

} // namespace selvor::sync
