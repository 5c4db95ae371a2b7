#include "domain/sync/sync_push.h"

#include "base/read_file.h"
#include "base/try.h"
#include "domain/sync/sync_export.h"
#include "domain/sync/sync_git.h"

#include <utility>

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

// The state an export into the clone is noted in: the branch and the commit HEAD is at.
std::string clone_state(const std::string &branch, std::string_view head) {
  return branch + "@" + std::string(head);
}

// HEAD when the work tree holds the branch as origin has it, left so by the last push: no
// checkout is needed then. Empty otherwise.
std::string untouched_clone_head(const SyncPaths &paths, const std::string &branch) {
  if (!work_tree_clean(paths.clone))
    return {};
  const auto head = whole_file_if_readable(paths.clone / ".git" / "HEAD");
  if (!head || *head != "ref: refs/heads/" + branch + "\n")
    return {};
  auto shas = run_sync_git(paths.clone, {"rev-parse", "HEAD", "refs/remotes/origin/" + branch});
  if (!shas)
    return {};
  const auto end = shas->find('\n');
  if (end == std::string::npos || shas->substr(0, end) != shas->substr(end + 1))
    return {};
  return shas->substr(0, end);
}

// One branch exported, committed and pushed; its message. `untouched`: what
// `untouched_clone_head` gave, when asked already. `fetched`: the remote branches are those
// this sync fetched. None when nothing was committed without such a fetch: nothing was pushed,
// so no refusal told whether the remote moved.
std::expected<std::optional<std::string>, Error>
push_item(const SyncRemote &remote, const StoredEnvKey *key, const SyncPaths &paths,
          const PushItem &item, const git::GitBridge *bridge,
          std::optional<std::string> untouched = std::nullopt, bool fetched = true) {
  std::string head = untouched ? *untouched : untouched_clone_head(paths, item.branch);
  // Left by this machine's last push at what origin has, the branch is unchanged when that is
  // the recorded base.
  const bool at_base = [&] {
    if (head.empty())
      return false;
    auto base = find_sync_base(paths.bases, remote.url, item.branch);
    return base && base->sha == head;
  }();
  if (item.workspace_folder && !at_base)
    if (auto refused = check_remote_unchanged(remote, paths, item.branch))
      return std::unexpected(*refused);
  if (head.empty()) {
    SELVOR_TRY(checkout_sync_branch(paths.clone, item.branch));
    head = run_sync_git(paths.clone, {"rev-parse", "--verify", "-q", "HEAD"}).value_or("");
  }
  // Checked out or left clean at the commit the last export here was noted at, the work tree
  // holds what that export wrote.
  std::string state = head.empty() ? std::string() : clone_state(item.branch, head);
  const bool removes_environments =
      item.workspace_folder && !remote.scope.environments &&
      env_removal_pending(paths.env_removals, remote.url, item.branch);
  const auto committed = SELVOR_TRY(
      commit_sync_tree(paths.clone, paths.profile, remote.scope, item.workspace_folder, key,
                       item.own_collections.get(), item.branch,
                       work_tree_clean(paths.clone) ? state : "", removes_environments, item.note));
  if (committed == CommitOutcome::nothing_to_commit && !fetched)
    return std::nullopt;
  const std::string &named = item.label.empty() ? item.branch : item.label;
  std::string message = named + " is already up to date";
  if (committed == CommitOutcome::committed) {
    SELVOR_TRY(push_sync_branch(paths.clone, item.branch, bridge));
    message = "Pushed " + named;
  }
  // Done once the branch holds no environments: a later push keeps aside what another machine
  // seals there again.
  if (removes_environments)
    (void)set_env_removal(paths.env_removals, remote.url, item.branch, false);
  if (auto now = run_sync_git(paths.clone, {"rev-parse", "HEAD"})) {
    // The work tree is what was committed: the next push finds it as this export left it.
    note_export_state(paths.clone, item.branch, clone_state(item.branch, *now));
    note_work_tree_clean(paths.clone, true);
    if (item.workspace_folder)
      record_sync_base(paths.bases, remote.url, item.branch, *now, remote.scope);
  }
  return message;
}

} // namespace

SyncPaths SyncPaths::of(const std::filesystem::path &data_root) {
  return {sync_clone_dir(data_root), data_root / "profile", sync_bases_path(data_root),
          sync_env_removals_path(data_root)};
}

std::expected<std::string, Error> push_sync_items(const SyncRemote &remote, const StoredEnvKey *key,
                                                  const SyncPaths &paths,
                                                  const std::vector<PushItem> &items,
                                                  const git::GitBridge *bridge,
                                                  SyncFetch *fetched) {
  std::lock_guard lock(sync_clone_lock());
  SELVOR_TRY(ensure_sync_clone(paths.clone, remote.url, bridge, fetched));
  // One branch, left as this machine's last push made it: no fetch first. Should the remote
  // have moved since, it refuses the push, and the branch goes again after a fetch below; with
  // nothing to commit there is no push to refuse, so the branch goes again after a fetch too.
  std::optional<std::string> untouched;
  if (items.size() == 1)
    if (auto head = untouched_clone_head(paths, items.front().branch); !head.empty())
      untouched = std::move(head);
  // The remote branches as this sync fetched them: the fetch below, or the one it began with.
  const bool looked = !untouched || (fetched && fetched->covers(remote.url));
  bool fresh = !untouched && SELVOR_TRY(fetch_sync_clone(paths.clone, remote.url, bridge, fetched));
  std::string messages;
  for (const auto &item : items) {
    auto message =
        push_item(remote, key, paths, item, bridge, std::exchange(untouched, {}), looked);
    if (message && !*message) {
      fresh = SELVOR_TRY(fetch_sync_clone(paths.clone, remote.url, bridge, fetched));
      message = push_item(remote, key, paths, item, bridge);
    }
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
    messages += **message;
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
