/*
 * Brings the local clone up to date, then lists its origin branches and reads a workspace name
 * from each. Failing to prepare, fetch or list ends the job with an error, while a branch whose
 * document can't be read or parsed just goes without a name.
 */
#include "domain/sync/remote_branches.h"

#include "base/try.h"
#include "domain/documents/profile.h"
#include "domain/sync/sync_git.h"
#include "domain/text/blank.h"

namespace selvor::sync {

std::optional<std::string> next_origin_branch(std::string_view &rest) {
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    // Also skips a bare "origin", which git may print for the remote's HEAD. From "origin/HEAD"
    // and "origin/main" on two lines, the first call returns "main".
    if (line.size() < 7 || !line.starts_with("origin/") || line == "origin/HEAD")
      continue;
    return std::string(line.substr(7));
  }
  return std::nullopt;
}

std::expected<RemoteBranches, Error> list_remote_branches_job(const SyncRemote &remote,
                                                              const SyncPaths &paths,
                                                              const git::GitBridge *bridge,
                                                              SyncFetch *fetched) {
  // Held to the end, so the refs listed and the files shown come from one state of the clone among
  // holders of this lock.
  std::lock_guard lock(sync_clone_lock());
  SELVOR_TRY(ensure_sync_clone(paths.clone, remote.url, bridge, fetched));
  SELVOR_TRY(fetch_sync_clone(paths.clone, remote.url, bridge, fetched));
  const auto listed = SELVOR_TRY(run_sync_git(
      paths.clone, {"for-each-ref", "refs/remotes/origin", "--format=%(refname:short)"}));
  RemoteBranches out;
  std::string_view rest = listed;
  while (auto branch = next_origin_branch(rest))
    out.branches.push_back(std::move(*branch));
  for (const auto &branch : out.branches) {
    // Stays in `branches`, but isn't searched for a workspace name.
    if (branch == "settings")
      continue;
    auto text = run_sync_git(paths.clone, {"show", "origin/" + branch + ":workspace.json"});
    if (!text)
      continue;
    auto document = parse_workspace_document(*text);
    if (!document)
      continue;
    const std::string_view name = trim_unicode(document->name);
    if (!name.empty())
      out.workspace_names[branch] = std::string(name);
  }
  return out;
}

} // namespace selvor::sync
