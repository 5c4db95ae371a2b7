#pragma once

#include "base/error.h"
#include "domain/git/git_runner.h"
#include "domain/sync/key_file.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace selvor::sync {

using git::GitArgs;
using git::GitBridge;
using git::GitDone;
using git::GitResult;

// "<data root>/git-sync".
std::filesystem::path sync_clone_dir(const std::filesystem::path &data_root);

// Held by every job for its git and work-tree steps in the clone and while it records a base,
// so that a job left running after a cancel never works beside the next one.
std::mutex &sync_clone_lock();

// Why a URL cannot be a sync repository: empty, read by git as an option, control characters,
// a transport helper ("name::address"), or a password that would be stored and shown in clear.
std::optional<std::string> sync_url_problem(std::string_view url);

// Git with the English C locale (failures are told apart by their words), no terminal prompt,
// no "ext::" transport and no symbolic links in work trees; the output trimmed. An empty folder
// keeps the process's own.
GitResult run_sync_git(const std::filesystem::path &folder, const GitArgs &args,
                       const GitBridge *bridge = nullptr);
// Git against a separate work tree and index file of `repository`; the output untrimmed, and an
// empty standard error left empty in the failure.
GitResult run_index_git(const std::filesystem::path &repository,
                        const std::filesystem::path &work_tree,
                        const std::filesystem::path &index_file, const GitArgs &args);
// The GitHub client; `host` (the repository URL's) goes into GH_HOST so that the repository is
// made where the URL points.
GitResult run_gh(const GitArgs &args, std::string_view host = {});
bool probe_git();

// What one sync has fetched. Its first step fetches; the steps that follow read the branches
// that fetch brought, so that one sync asks the remote, and the user's login, once. Read and
// written under the clone lock.
class SyncFetch {
public:
  bool covers(std::string_view url) const { return url_ == url; }
  void record(std::string_view url) { url_ = url; }

private:
  std::optional<std::string> url_;
};

// Points the clone's origin at `url`, or clones it (nothing checked out), which counts as the
// sync's fetch in `fetched`. Lock files and keep-aside folders a killed run left are removed
// first; a clone git no longer reads is made anew, as the clone is scratch. A failed clone
// leaves no folder.
std::expected<std::filesystem::path, Error> ensure_sync_clone(const std::filesystem::path &clone,
                                                              std::string_view url,
                                                              const GitBridge *bridge = nullptr,
                                                              SyncFetch *fetched = nullptr);

// "fetch --prune origin" in the clone, unless `fetched` holds a fetch of `url` already; one
// made now is recorded there. True when it fetched now.
std::expected<bool, Error> fetch_sync_clone(const std::filesystem::path &clone,
                                            std::string_view url, const GitBridge *bridge,
                                            SyncFetch *fetched = nullptr);
bool remote_branch_exists(const std::filesystem::path &clone, std::string_view branch);
// The local branch set to what origin had at the last fetch, or a new empty branch.
GitDone checkout_sync_branch(const std::filesystem::path &clone, std::string_view branch);
// On failure the local branch is put back to the remote's (or deleted) for the next attempt.
GitDone push_sync_branch(const std::filesystem::path &clone, std::string_view branch,
                         const GitBridge *bridge = nullptr);
std::optional<KeyFile> read_branch_key_file(const std::filesystem::path &clone,
                                            std::string_view branch);
// Everything in `folder` but ".git".
GitDone clear_work_tree(const std::filesystem::path &folder);

inline constexpr std::string_view remote_changed_message =
    "The remote changed during this push; pull first, then push again";

} // namespace selvor::sync
