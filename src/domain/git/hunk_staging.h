#pragma once

#include "base/error.h"
#include "domain/git/diff_parser.h"
#include "domain/git/git_runner.h"
#include "domain/git/git_status.h"

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <vector>

// One hunk of the project diff staged or unstaged through a one-hunk patch, and the staged
// state of every shown hunk.
namespace selvor::git {

// Above this many paths a diff runs over the whole scope.
inline constexpr std::size_t max_diff_paths = 100;

using DiffMap = std::map<std::string, DiffFile>;
// Fresh diffs of the paths with one line of context, so that neighbouring changes part.
std::expected<DiffMap, Error> load_diff_map(const std::string &folder,
                                            const std::vector<std::string> &paths, bool cached);

GitDone stage_hunk(const std::string &folder, const DiffFile &file, std::size_t hunk,
                   bool whole_file);
GitDone unstage_hunk(const std::string &folder, const DiffFile &file, std::size_t hunk);
// When the hunk's patch does not fit the index (it was read against HEAD), the smaller hunks of
// a fresh diff inside it are applied instead, the lowest first.
GitDone stage_hunk_with_fallback(const std::string &folder, const DiffFile &file, std::size_t hunk,
                                 bool whole_file);
GitDone unstage_hunk_with_fallback(const std::string &folder, const DiffFile &file,
                                   std::size_t hunk);

enum class HunkState : std::uint8_t { unstaged = 0, partly = 1, staged = 2 };
// Keyed by (index in `files`, hunk index).
using HunkStates = std::map<LineKey, HunkState>;

std::expected<HunkStates, Error> hunk_stage_states(const std::string &folder,
                                                   const std::vector<DiffFile> &files,
                                                   const std::vector<StatusEntry> &entries);
std::vector<HunkState> file_hunk_states(const DiffFile &file, const std::vector<DiffHunk> *unstaged,
                                        const std::vector<DiffHunk> *staged);

// The arguments every diff read starts with: no external diff tools or text conversions run.
GitArgs diff_read_args(std::initializer_list<std::string_view> command);

} // namespace selvor::git
