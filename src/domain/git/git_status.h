#pragma once

#include "base/error.h"
#include "domain/git/git_runner.h"
#include "domain/records/git_panel_prefs.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::git {

// One changed path of `git status --porcelain=v1 -z`.
struct StatusEntry {
  std::string path;
  // The source of a rename or copy in the index (X "R" or "C").
  std::optional<std::string> orig_path;
  char32_t x = U' ';
  char32_t y = U' ';
  bool operator==(const StatusEntry &) const = default;
};

// The "## " line of the status.
struct BranchHeader {
  // None while HEAD is detached or when the header was not read.
  std::optional<std::string> branch;
  std::optional<std::string> upstream;
  std::uint64_t ahead = 0;
  std::uint64_t behind = 0;
  bool upstream_gone = false;
  bool detached = false;
  // The branch has no commits yet.
  bool unborn = false;
  bool operator==(const BranchHeader &) const = default;
};

struct RepoStatus {
  std::string root;
  // The git target's flag, which the panel fills in.
  bool target_flag = false;
  std::vector<StatusEntry> entries;
  BranchHeader header;
  bool operator==(const RepoStatus &) const = default;
};

enum class ChangeKind : std::uint8_t { added, modified, deleted, renamed, untracked, conflicted };

// Parses the NUL-separated output; malformed records are skipped, never fail.
RepoStatus parse_status(std::string_view output, std::string root);
// Runs the status in `folder`, with "-b" when `with_branch`.
std::expected<RepoStatus, Error> read_status(const std::string &folder, bool with_branch);

ChangeKind status_kind(char32_t x, char32_t y);
// X "U" or Y "U", or both "A", or both "D".
bool entry_in_conflict(const StatusEntry &entry);
bool entry_untracked(const StatusEntry &entry);
// The changes list's section of an entry: "Conflicts" under any grouping, then "Staged" or
// "Unstaged", or "Untracked" or "Tracked"; empty when the list is not grouped.
std::string_view status_section_name(const StatusEntry &entry, GitGroupBy group_by);
// The message the commit editor proposes ("Update a.yml", "Enter commit message").
std::string suggested_commit_message(const std::vector<StatusEntry> &entries);

// The two fingerprints of a status: the entries with their letters and files, and the paths
// with their files. They move when an outside edit changes a file's size or time, and the
// index one moves also when a letter does.
struct StatusFingerprints {
  std::uint64_t index = 0;
  std::uint64_t worktree = 0;
  bool operator==(const StatusFingerprints &) const = default;
};
StatusFingerprints status_fingerprints(const RepoStatus &status);

// The top-level folder of the repository holding `folder`; none outside one.
std::optional<std::string> find_repo_toplevel(const std::string &folder);

// The status letter as its UTF-8 text.
std::string letter_text(char32_t letter);

} // namespace selvor::git
