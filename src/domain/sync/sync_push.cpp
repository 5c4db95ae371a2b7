#include "domain/sync/sync_push.h"

#include "base/try.h"
#include "domain/sync/sync_export.h"
#include "domain/sync/sync_git.h"

namespace selvor::sync {
namespace {

// The remote branch holds a synced profile that this machine has not seen.
std::optional<std::string> check_remote_unchanged(const SyncRemote &remote, const SyncPaths &paths,
                                                  const std::string &branch) {
  const std::string ref = "refs/remotes/origin/" + branch;
  if (!remote_branch_exists(paths.clone, branch) ||
      !run_sync_git(paths.clone, {"cat-file", "-e", ref + ":selvor.json"}))
    return std::nullopt;
  auto head = run_sync_git(paths.clone, {"rev-parse", ref});
  if (!head)
    return head.error().message;
  auto base = find_sync_base(paths.bases, remote.url, branch);
  if (!base || base->sha != *head)
    return std::string(unpulled_changes_message);
  return std::nullopt;
}

// One branch exported, committed and pushed; its message.
std::expected<std::string, Error> push_item(const SyncRemote &remote, const StoredEnvKey *key,
                                            const SyncPaths &paths, const PushItem &item,
                                            const git::GitBridge *bridge) {
  if (item.workspace_folder)
    if (auto refused = check_remote_unchanged(remote, paths, item.branch))
      return std::unexpected(*refused);
  SELVOR_TRY(checkout_sync_branch(paths.clone, item.branch));
  const auto committed =
      SELVOR_TRY(commit_sync_tree(paths.clone, paths.profile, remote.scope, item.workspace_folder,
                                  key, item.own_collections.get()));
  std::string message = item.branch + " is already up to date";
  if (committed == CommitOutcome::committed) {
    SELVOR_TRY(push_sync_branch(paths.clone, item.branch, bridge));
    message = "Pushed " + item.branch;
  }
  if (item.workspace_folder)
    if (auto head = run_sync_git(paths.clone, {"rev-parse", "HEAD"}))
      record_sync_base(paths.bases, remote.url, item.branch, *head, remote.scope);
  return message;
}

} // namespace

SyncPaths SyncPaths::of(const std::filesystem::path &data_root) {
  return {sync_clone_dir(data_root), data_root / "profile", sync_bases_path(data_root)};
}

std::expected<std::string, Error> push_sync_items(const SyncRemote &remote, const StoredEnvKey *key,
                                                  const SyncPaths &paths,
                                                  const std::vector<PushItem> &items,
                                                  const git::GitBridge *bridge,
                                                  SyncFetch *fetched) {
  std::lock_guard lock(sync_clone_lock());
  SELVOR_TRY(ensure_sync_clone(paths.clone, remote.url, bridge, fetched));
  bool fresh = SELVOR_TRY(fetch_sync_clone(paths.clone, remote.url, bridge, fetched));
  std::string messages;
  for (const auto &item : items) {
    auto message = push_item(remote, key, paths, item, bridge);
    if (!message && message.error() == remote_changed_message && !fresh) {
      // The remote moved after the fetch this sync began with: the branch goes again as if
      // the push had fetched first, so that another machine's push is pulled in, not refused.
      SELVOR_TRY(fetch_sync_clone(paths.clone, remote.url, bridge));
      fresh = true;
      message = push_item(remote, key, paths, item, bridge);
    }
    if (!message)
      return std::unexpected(message.error());
    if (!messages.empty())
      messages += "; ";
    messages += *message;
  }
  return messages;
}

std::expected<std::string, Error> delete_remote_branch_job(const SyncRemote &remote,
                                                           const SyncPaths &paths,
                                                           const std::string &branch,
                                                           const git::GitBridge *bridge) {
  std::lock_guard lock(sync_clone_lock());
  SELVOR_TRY(ensure_sync_clone(paths.clone, remote.url, bridge));
  SELVOR_TRY(run_sync_git(paths.clone, {"fetch", "--prune", "origin"}, bridge));
  if (!remote_branch_exists(paths.clone, branch))
    return branch + " is not on the remote";
  // The full ref, so that a name git would read as an option or as another ref cannot be one.
  SELVOR_TRY(
      run_sync_git(paths.clone, {"push", "origin", "--delete", "refs/heads/" + branch}, bridge));
  return "Deleted " + branch + " from the remote";
}

} // namespace selvor::sync
