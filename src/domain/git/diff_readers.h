#pragma once

#include "base/error.h"
#include "domain/git/diff_parser.h"
#include "domain/git/git_status.h"
#include "domain/git/hunk_staging.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

// The project diff's reads: uncommitted changes, a revision, a commit or a stash, as files
// within fixed limits.
namespace selvor::git {

enum class DiffScope : std::uint8_t { head = 0, staged = 1, unstaged = 2 };

struct DiffLimits {
  std::size_t max_files = 400;
  std::uint64_t line_budget = 30'000;
  std::uint64_t file_lines = 2'000;
  std::size_t binary_probe = 8'000;
};
inline constexpr DiffLimits diff_limits{};

using DiffFiles = std::expected<std::vector<DiffFile>, Error>;

// `entries`: at most the first 400 of the status.
DiffFiles load_worktree_diff(const std::string &folder, const std::vector<StatusEntry> &entries,
                             DiffScope scope);
// The work tree against `revision`.
DiffFiles load_ref_diff(const std::string &folder, const std::string &revision);
// How many changed files lie beyond the 400 shown; 0 when the count cannot be read.
std::size_t count_ref_diff_overflow(const std::string &folder, const std::string &revision);
DiffFiles load_commit_diff(const std::string &folder, const std::string &sha);
// Untracked files of the stash included.
DiffFiles load_stash_diff(const std::string &folder, std::size_t index);

struct ProjectDiff {
  std::vector<DiffFile> files;
  std::size_t overflow = 0;
  HunkStates hunk_states;
};
// The project diff page's load: the status's first 400 entries in `scope` (with hunk states for
// `head`), or the work tree against `revision` when there is one.
std::expected<ProjectDiff, Error> load_project_diff(const std::string &folder,
                                                    const std::vector<StatusEntry> &entries,
                                                    DiffScope scope,
                                                    const std::optional<std::string> &revision);

} // namespace selvor::git
