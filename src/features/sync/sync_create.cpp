#include "features/sync/sync_create.h"

#include "domain/sync/sync_git.h"
#include "domain/sync/sync_push.h"
#include "domain/text/ascii.h"

#include <cstdlib>
#include <mutex>

namespace selvor::sync {
namespace {

namespace fs = std::filesystem;

// Keeps the user and port: "user@host:22" after a scheme comes back whole, and url_host strips it
// further. The view points into `url`, so it must not outlive that text.
std::optional<std::string_view> authority_of(std::string_view url) {
  if (const auto scheme = url.find("://"); scheme != std::string_view::npos) {
    std::string_view rest = url.substr(scheme + 3);
    return rest.substr(0, rest.find('/'));
  }
  // An scp-like address "user@host:path"; one letter before ":" is a drive.
  const auto colon = url.find(':');
  // The colon in "C:/x" is at index 1, so it is refused here; "ab:path" has it at index 2 and
  // passes as host "ab".
  if (colon == std::string_view::npos || colon < 2)
    return std::nullopt;
  std::string_view before = url.substr(0, colon);
  // A slash before the colon, as in "./a:b", means a local path whose name happens to hold a
  // colon.
  if (before.find('/') != std::string_view::npos)
    return std::nullopt;
  return before;
}

// The clone points at `url`: made when there is none, its origin moved when there is. Branches
// seen on another repository say nothing of this one and are forgotten.
GitDone point_clone_at(const fs::path &clone, const std::string &url) {
  std::error_code ec;
  // Looks at the entry itself without following links, so a ".git" that is a link or a plain file
  // also counts as an existing clone.
  if (fs::symlink_status(clone / ".git", ec).type() == fs::file_type::not_found) {
    fs::create_directories(clone, ec);
    if (ec)
      return std::unexpected(ec.message());
    if (auto r = run_sync_git(clone, {"init", "-q"}); !r)
      return std::unexpected(r.error());
    // The "--" ends git's options, so an address that starts with "-" is still read as an address.
    if (auto r = run_sync_git(clone, {"remote", "add", "--", "origin", url}); !r)
      return std::unexpected(r.error());
    return {};
  }
  // Read before set-url overwrites it: the old address is what decides below whether the remote
  // branches are stale.
  auto before = run_sync_git(clone, {"remote", "get-url", "origin"});
  if (!before) {
    // A clone that a killed run left without its remote.
    if (auto r = run_sync_git(clone, {"remote", "add", "--", "origin", url}); !r)
      return std::unexpected(r.error());
    return {};
  }
  if (auto r = run_sync_git(clone, {"remote", "set-url", "--", "origin", url}); !r)
    return std::unexpected(r.error());
  // Deleting the tracking refs is best effort: a failed listing or deletion is ignored and the
  // clone still counts as pointed at `url`.
  if (*before != url)
    if (auto refs =
            run_sync_git(clone, {"for-each-ref", "--format=%(refname)", "refs/remotes/origin/"}))
      for (std::string_view rest = *refs; !rest.empty();) {
        const auto end = rest.find('\n');
        const std::string ref(trim_ascii(rest.substr(0, end)));
        // The last line may lack a newline; `rest` then becomes empty, which ends the loop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!ref.empty())
          (void)run_sync_git(clone, {"update-ref", "-d", ref});
      }
  return {};
}

// The name is read and gh is probed before anything is made, so those failures leave nothing
// behind. When the push fails, the repository already exists on the host.
std::expected<std::string, Error> create_on_github(const CreateJob &job,
                                                   const git::GitBridge *bridge) {
  auto name = github_repo_name(job.remote.url);
  if (!name)
    return std::unexpected(name.error());
  if (!run_gh({"--version"}))
    return std::unexpected(
        "GitHub doesn't allow creating a repo by pushing, and the gh CLI was not found. Either "
        "install it and run `gh auth login`, or create a private repo named " +
        *name + " at " + std::string(github_new_repo_page) + " and connect it.");
  // gh makes the repository on the URL's host unless the user chose one for gh.
  const std::string host = std::getenv("GH_HOST") ? std::string() : url_host(job.remote.url);
  if (auto made = run_gh({"repo", "create", *name, "--private"}, host); !made)
    return std::unexpected(made.error());
  auto pushed =
      push_sync_items(job.remote, job.key ? &*job.key : nullptr, SyncPaths::of(job.data_root),
                      {{job.branch, job.workspace_folder, job.own_collections}}, bridge);
  if (!pushed)
    return std::unexpected(pushed.error());
  return "Created private repo " + *name + " and pushed " + job.workspace_words;
}

std::expected<std::string, Error> create_by_pushing(const CreateJob &job,
                                                    const git::GitBridge *bridge) {
  const fs::path clone = sync_clone_dir(job.data_root);
  // Held until the function returns, because pointing, checkout, commit and push all work on the
  // one clone directory and must not interleave with another holder of this lock.
  std::lock_guard lock(sync_clone_lock());
  if (auto pointed = point_clone_at(clone, job.remote.url); !pointed)
    return std::unexpected(pointed.error());
  // A new repository starts from this workspace alone: nothing another branch left in the
  // work tree goes with it.
  if (auto checked_out = checkout_sync_branch(clone, job.branch); !checked_out)
    return std::unexpected(checked_out.error());
  auto committed =
      commit_sync_tree(clone, job.data_root / "profile", job.remote.scope, job.workspace_folder,
                       job.key ? &*job.key : nullptr, job.own_collections.get());
  if (!committed)
    return std::unexpected(committed.error());
  // The full "refs/heads/" name keeps git from matching a tag with the same short name.
  if (auto pushed =
          run_sync_git(clone, {"push", "-u", "origin", "refs/heads/" + job.branch}, bridge);
      !pushed)
    return std::unexpected(Error(pushed.error().message +
                                 "\nThis host may not support creating a repo by pushing; create "
                                 "the repo manually (keep it private) and connect it."));
  // The upload has already succeeded here, so a failed rev-parse only leaves the base unrecorded
  // and does not fail the job.
  if (auto head = run_sync_git(clone, {"rev-parse", "HEAD"}))
    record_sync_base(sync_bases_path(job.data_root), job.remote.url, job.branch, *head,
                     job.remote.scope);
  return "Created the repo by pushing and uploaded " + job.workspace_words;
}

} // namespace

std::string url_host(std::string_view url) {
  auto authority = authority_of(url);
  if (!authority)
    return {};
  std::string_view host = *authority;
  // Cuts at the last "@", so a user part that itself holds "@" goes entirely; the port is cut
  // afterwards.
  if (const auto at = host.rfind('@'); at != std::string_view::npos)
    host = host.substr(at + 1);
  return std::string(host.substr(0, host.find(':')));
}

bool is_github_url(std::string_view url) {
  const std::string host = url_host(url);
  return !host.empty() && ascii_lower(host).find("github") != std::string::npos;
}

std::expected<std::string, Error> github_repo_name(std::string_view url) {
  const auto fail = [&] {
    return std::unexpected("Could not read owner/repo from " + std::string(url));
  };
  std::string_view path;
  if (const auto scheme = url.find("://"); scheme != std::string_view::npos) {
    // Searching starts after "://", otherwise the scheme's own slashes would be taken for the
    // start of the path.
    const auto slash = url.find('/', scheme + 3);
    if (slash == std::string_view::npos)
      return fail();
    path = url.substr(slash + 1);
  } else {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos)
      return fail();
    path = url.substr(colon + 1);
  }
  while (path.starts_with('/'))
    path.remove_prefix(1);
  // Repeats, so "owner/repo.git.git" also gives "owner/repo".
  while (path.ends_with(".git"))
    path.remove_suffix(4);
  const auto cut = path.find('/');
  if (cut == std::string_view::npos)
    return fail();
  const std::string_view owner = path.substr(0, cut), repo = path.substr(cut + 1);
  // Exactly two non-empty parts are accepted: "a/b" passes, while "a/", and "a/b/c" with its
  // second slash, fail.
  if (owner.empty() || repo.empty() || repo.find('/') != std::string_view::npos)
    return fail();
  return std::string(owner) + "/" + std::string(repo);
}

std::expected<std::string, Error> create_sync_repo_job(const CreateJob &job,
                                                       const git::GitBridge *bridge) {
  return is_github_url(job.remote.url) ? create_on_github(job, bridge)
                                       : create_by_pushing(job, bridge);
}

} // namespace selvor::sync
