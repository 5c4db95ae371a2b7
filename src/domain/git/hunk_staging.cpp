/*
 * Stages or unstages one hunk by handing git a patch built from it, and works out whether the
 * index already holds each shown hunk. The plain calls try the hunk's own patch. The fallback
 * calls run them first and, when the patch fails, read a fresh diff, keep the changes inside the
 * shown hunk's line range and apply those as smaller patches. The state functions read two fresh
 * diffs, index to work tree and HEAD to index, and compare their hunk ranges with the shown ones.
 * Nothing is kept between calls.
 */
#include "domain/git/hunk_staging.h"

#include "base/try.h"
#include "domain/git/git_commands.h"
#include "domain/git/hunk_patches.h"

#include <algorithm>
#include <set>

namespace selvor::git {
namespace {

constexpr std::string_view too_long =
    "This hunk is too long to stage or unstage in parts. Stage the whole file instead.";

// With `--cached` the patch goes to the index alone and the work tree stays as it is; `-R` takes
// the same patch back out. `refusal` is the error text when no patch can be built from the hunk.
GitDone apply_one(const std::string &folder, const DiffFile &file, std::size_t hunk, bool reverse,
                  std::string_view refusal) {
  const auto patch = hunk_patch(file, hunk);
  if (!patch)
    return std::unexpected(std::string(refusal));
  return apply_patch(folder, *patch, reverse ? GitArgs{"--cached", "-R"} : GitArgs{"--cached"});
}

// `first`, the result of the plain attempt, is returned unchanged when it succeeded or when there
// is nothing smaller to try, so the caller then sees git's own error for the shown hunk.
GitDone with_fallback(const std::string &folder, const DiffFile &file, std::size_t hunk,
                      GitDone first, bool reverse) {
  if (first || hunk >= file.hunks.size())
    return first;
  // When lines were omitted, the last hunk counts as the cut one: its range would end too early to
  // select by. Earlier hunks still go on.
  if (file.not_loaded || (file.omitted != 0 && hunk + 1 == file.hunks.size()))
    return std::unexpected(std::string(too_long));
  const auto [old_range, new_range] = hunk_span(file.hunks[hunk]);
  // Line numbers compare only on a side both diffs share. Staging uses the new side, the work
  // tree; unstaging uses the old side, which is HEAD in a `--cached` diff.
  const LineRange target = reverse ? old_range : new_range;
  auto fresh = SELVOR_TRY(load_diff_map(folder, {file.path}, reverse));
  const auto found = fresh.find(file.path);
  if (found == fresh.end())
    return first;
  // The fresh hunks cut to the line range of the clicked one, last first.
  LineSelection changed;
  const DiffFile &diff = found->second;
  // The keys index the fresh diff's hunks and lines, not those of `file`. Context lines stay out,
  // as they change nothing.
  for (std::size_t h = 0; h < diff.hunks.size(); ++h)
    for (std::size_t l = 0; l < diff.hunks[h].lines.size(); ++l)
      if (diff.hunks[h].lines[l].kind != LineKind::context)
        changed.emplace(h, l);
  const auto patches = reverse ? unstage_hunk_patches(diff, 0, diff.hunks.size(), target, changed)
                               : stage_hunk_patches(diff, 0, diff.hunks.size(), target, changed);
  if (patches.empty())
    return first;
  for (const auto &patch : patches)
    if (auto applied =
            apply_patch(folder, patch, reverse ? GitArgs{"--cached", "-R"} : GitArgs{"--cached"});
        !applied)
      return applied;
  return {};
}

// An empty range is an insertion or deletion point and counts when it touches either end: point 5
// meets both [2,5) and [5,8), although those two do not overlap each other.
bool point_or_overlap(LineRange probe, const std::vector<LineRange> &ranges) {
  return std::ranges::any_of(ranges, [&](LineRange r) {
    if (probe.empty())
      return r.start <= probe.start && probe.start <= r.end;
    if (r.empty())
      return probe.start <= r.start && r.start <= probe.end;
    return r.start < probe.end && probe.start < r.end;
  });
}

} // namespace

GitArgs diff_read_args(std::initializer_list<std::string_view> command) {
  // `-c` is an option of git itself and has to precede the command. Without quotePath=false git
  // escapes non-ASCII paths in its output.
  GitArgs args{"-c", "core.quotePath=false"};
  for (auto c : command)
    args.emplace_back(c);
  // No textconv: the hunks are staged and restored as patches of this very text, and a
  // converted diff would not apply to the file git holds.
  args.insert(args.end(), {"--no-color", "--no-ext-diff", "--no-textconv"});
  return args;
}

std::expected<DiffMap, Error> load_diff_map(const std::string &folder,
                                            const std::vector<std::string> &paths, bool cached) {
  DiffMap out;
  // A diff without paths would cover the whole tree, so an empty list must stop here.
  if (paths.empty())
    return out;
  GitArgs args = cached ? diff_read_args({"diff", "--cached"}) : diff_read_args({"diff"});
  args.emplace_back("-U1");
  // With 101 paths no path is passed, so the map can hold files nobody asked for; callers look
  // entries up by path.
  if (paths.size() <= max_diff_paths) {
    args.emplace_back("--");
    args.insert(args.end(), paths.begin(), paths.end());
  }
  auto text = SELVOR_TRY(run_git(folder, args));
  for (const auto &section : split_diff_by_file(text))
    out[section.path] = parse_diff_file(section.path, section.text, no_line_limit);
  return out;
}

GitDone stage_hunk(const std::string &folder, const DiffFile &file, std::size_t hunk,
                   bool whole_file) {
  if (whole_file)
    return stage_paths(folder, {file.path});
  return apply_one(folder, file, hunk, false, "This hunk cannot be staged on its own.");
}

GitDone unstage_hunk(const std::string &folder, const DiffFile &file, std::size_t hunk) {
  return apply_one(folder, file, hunk, true, "This hunk cannot be unstaged on its own.");
}

GitDone stage_hunk_with_fallback(const std::string &folder, const DiffFile &file, std::size_t hunk,
                                 bool whole_file) {
  auto first = stage_hunk(folder, file, hunk, whole_file);
  // Staging the whole file used no hunk patch, so smaller hunks are no remedy for its failure.
  if (whole_file)
    return first;
  return with_fallback(folder, file, hunk, std::move(first), false);
}

GitDone unstage_hunk_with_fallback(const std::string &folder, const DiffFile &file,
                                   std::size_t hunk) {
  return with_fallback(folder, file, hunk, unstage_hunk(folder, file, hunk), true);
}

std::vector<HunkState> file_hunk_states(const DiffFile &file, const std::vector<DiffHunk> *unstaged,
                                        const std::vector<DiffHunk> *staged) {
  // Staged is the starting assumption, lowered only where an unstaged change is found. A null
  // `unstaged` means the same as an empty one.
  std::vector<HunkState> out(file.hunks.size(), HunkState::staged);
  if (!unstaged || unstaged->empty())
    return out;
  std::vector<LineRange> u, s;
  for (const auto &h : *unstaged)
    u.push_back(hunk_span(h).second);
  if (staged)
    for (const auto &h : *staged)
      s.push_back(hunk_span(h).first);
  for (std::size_t i = 0; i < file.hunks.size(); ++i) {
    const auto [old_range, new_range] = hunk_span(file.hunks[i]);
    if (!point_or_overlap(new_range, u))
      continue;
    // For a shown hunk with new lines [10,14), an unstaged hunk at [12,13) rules out `staged`; a
    // staged hunk meeting its old lines then makes it `partly`.
    out[i] = point_or_overlap(old_range, s) ? HunkState::partly : HunkState::unstaged;
  }
  return out;
}

std::expected<HunkStates, Error> hunk_stage_states(const std::string &folder,
                                                   const std::vector<DiffFile> &files,
                                                   const std::vector<StatusEntry> &entries) {
  // `git diff` does not list untracked files, so without this set their hunks would find no
  // unstaged change and come out as staged.
  std::set<std::string> untracked;
  for (const auto &e : entries)
    if (e.x == U'?' && e.y == U'?')
      untracked.insert(e.path);
  std::vector<std::string> paths;
  for (const auto &f : files)
    if (!f.hunks.empty() && !untracked.contains(f.path))
      paths.push_back(f.path);
  auto unstaged = SELVOR_TRY(load_diff_map(folder, paths, false));
  auto staged = SELVOR_TRY(load_diff_map(folder, paths, true));
  const auto hunks_of = [](const DiffMap &map, const std::string &path) {
    const auto it = map.find(path);
    return it == map.end() ? nullptr : &it->second.hunks;
  };
  HunkStates out;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const DiffFile &f = files[i];
    const auto states =
        untracked.contains(f.path)
            ? std::vector<HunkState>(f.hunks.size(), HunkState::unstaged)
            : file_hunk_states(f, hunks_of(unstaged, f.path), hunks_of(staged, f.path));
    for (std::size_t j = 0; j < states.size(); ++j)
      out[{i, j}] = states[j];
  }
  return out;
}

} // namespace selvor::git
