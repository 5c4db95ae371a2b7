#pragma once

#include "base/error.h"
#include "domain/git/git_lines.h"
#include "domain/git/git_runner.h"
#include "domain/git/git_status.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The repository commands behind the git panel's operations and reads. Each runs git in the
// given folder and gives git's result or the message for the user.
namespace selvor::git {

// The text before U+001E is a notice's headline; what follows, its details.
inline constexpr std::string_view details_separator = "\x1e";
std::string headline_with_details(std::string_view headline, std::string_view output);
std::pair<std::string, std::optional<std::string>> split_notice_details(std::string_view text);

// User text that would reach git as an option ("-x") is refused with "<what> cannot start
// with \"-\"".
GitDone refuse_option_like(std::string_view text, std::string_view what);

std::expected<std::vector<std::string>, Error> list_remotes(const std::string &folder);
// Fails with "no-remote" when the repository has none.
GitDone require_remote(const std::string &folder);

std::vector<StashEntry> read_stashes(const std::string &folder);
std::expected<std::vector<BranchRef>, Error> read_branches(const std::string &folder);
// The local branches' names, each with whether it is checked out; the names command's failure
// is the result.
std::expected<std::vector<std::pair<std::string, bool>>, Error>
read_branch_names(const std::string &folder);
std::optional<std::pair<std::string, bool>> read_last_commit(const std::string &folder);
std::optional<std::string> read_pushed_upstream_remote(const std::string &folder);
struct DefaultBranchHints {
  std::vector<std::string> hints;
  std::optional<std::string> configured;
  bool operator==(const DefaultBranchHints &) const = default;
};
DefaultBranchHints read_default_branch_hints(const std::string &folder);
// Path to (added, removed) of the work tree against HEAD; empty when git fails.
std::map<std::string, std::pair<std::uint64_t, std::uint64_t>>
read_diff_numstat(const std::string &folder);

// The stash's commit id, read before it is dropped.
GitResult drop_stash(const std::string &folder, std::size_t index);
GitDone apply_stash(const std::string &folder, std::size_t index);
GitDone pop_stash(const std::string &folder, std::size_t index);
// Mode 0 all changes with untracked files, 1 tracked files, 2 staged changes.
GitDone stash_changes(const std::string &folder, int mode, const std::string &message);

struct CommitOptions {
  bool all = false, amend = false, signoff = false, no_verify = false;
};
// The new commit's log line (short hash and subject), empty when only that read failed.
GitResult commit_changes(const std::string &folder, const std::string &message,
                         const CommitOptions &options);
// The undone commit's message.
GitResult uncommit_head(const std::string &folder);
GitDone init_repository(const std::string &folder, const std::string &default_branch);

GitResult push_branch(const std::string &folder, const BranchHeader &header,
                      const std::optional<std::string> &remote, const GitBridge *bridge);
GitDone push_with_upstream(const std::string &folder, const BranchHeader &header,
                           const GitBridge *bridge);
GitDone force_push_branch(const std::string &folder, const BranchHeader &header,
                          const GitBridge *bridge);
GitDone add_remote(const std::string &folder, const std::string &name, const std::string &url);
GitDone create_branch(const std::string &folder, const std::string &name);
GitDone switch_branch(const std::string &folder, const std::string &name);
GitDone delete_branch(const std::string &folder, const std::string &name, bool remote_tracking);
// `-d` (or `-dr`) unless forced: git refuses a branch that is not fully merged.
GitDone delete_branch(const std::string &folder, const std::string &name, bool remote_tracking,
                      bool force);
// A new branch at `revision` that does not track it.
GitDone create_branch_at(const std::string &folder, const std::string &name,
                         const std::string &revision);
GitDone checkout_remote_branch(const std::string &folder, const std::string &remote_branch);

// Index changes in runs of at most 100 paths; an empty list runs nothing.
GitDone stage_paths(const std::string &folder, const std::vector<std::string> &paths);
GitDone unstage_paths(const std::string &folder, const std::vector<std::string> &paths);
// Tracked entries back to HEAD; new files to the trash.
GitDone discard_paths(const std::string &folder, const std::vector<StatusEntry> &entries);

// The pattern that matches exactly `path` from the root ("/a\*b", "/logs/").
std::string gitignore_pattern(std::string_view path, bool is_dir);
// `content` with `line` appended, or none when a line already equals it. CRLF files stay CRLF.
std::optional<std::string> append_unique_line(std::string_view content, std::string_view line);
// Whether the line was added.
std::expected<bool, Error> add_to_gitignore(const std::string &folder, const std::string &path,
                                            bool is_dir);
std::expected<bool, Error> add_to_git_exclude(const std::string &folder, const std::string &path,
                                              bool is_dir);

// A file of the repository's git folder; none when git cannot tell.
std::optional<std::string> git_path(const std::string &folder, const std::string &name);

struct CommitDraft {
  std::string message;
  bool signoff = false;
  bool operator==(const CommitDraft &) const = default;
};
struct DraftLoad {
  std::optional<CommitDraft> draft;
  std::optional<std::string> merge_message;
};
DraftLoad load_commit_draft(const std::string &root);
// A draft of white space only without signoff removes the file.
GitDone write_commit_draft(const std::string &root, const CommitDraft &draft);
std::optional<CommitDraft> parse_commit_draft(std::string_view text);
std::string commit_draft_text(const CommitDraft &draft);

// The page that starts a pull or merge request from `branch`; the branch percent-encoded.
std::optional<std::string> pull_request_url(std::string_view remote_url, std::string_view branch);

} // namespace selvor::git
