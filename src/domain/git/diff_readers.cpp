#include "domain/git/diff_readers.h"

#include "base/read_file.h"

#include "base/try.h"
#include "domain/git/git_commands.h"
#include "domain/git/git_lines.h"
#include "domain/url/percent_encoding.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace selvor::git {
namespace {

// What is left of the line budget while a list is read.
struct Budget {
  std::uint64_t left = diff_limits.line_budget;
  std::uint64_t file_limit() const { return std::min(left, diff_limits.file_lines); }
  void spend(std::uint64_t lines) { left -= std::min(left, lines); }
};

std::uint64_t stored_lines(const DiffFile &file) {
  std::uint64_t n = 0;
  for (const auto &h : file.hunks)
    n += h.lines.size();
  return n;
}

DiffFile path_only(std::string path, bool not_loaded) {
  DiffFile f;
  f.path = std::move(path);
  f.not_loaded = not_loaded;
  return f;
}

DiffFile parse_within(Budget &budget, const DiffSection &section) {
  if (budget.left == 0)
    return path_only(section.path, true);
  DiffFile f = parse_diff_file(section.path, section.text, budget.file_limit());
  budget.spend(stored_lines(f));
  return f;
}

std::vector<DiffFile> budget_loop(std::string_view text) {
  Budget budget;
  std::vector<DiffFile> out;
  for (const auto &section : split_diff_by_file(text)) {
    if (out.size() == diff_limits.max_files)
      break;
    out.push_back(parse_within(budget, section));
  }
  return out;
}

GitArgs with_context(GitArgs args) {
  args.emplace_back("-U4");
  return args;
}

std::expected<std::string, std::string> read_bytes(const std::filesystem::path &file) {
  auto bytes = read_whole_file(file);
  if (!bytes)
    return std::unexpected(bytes.error().message);
  return std::move(*bytes);
}

// A file git does not track yet (or any file before the first commit), read from disk.
std::expected<DiffFile, std::string> new_file_record(const std::string &folder,
                                                     const std::string &path, Budget &budget) {
  if (budget.left == 0)
    return path_only(path, true);
  auto bytes = read_bytes(std::filesystem::path(folder) / path);
  if (!bytes)
    return std::unexpected("Could not read " + path + ": " + bytes.error());
  DiffFile f = path_only(path, false);
  const std::string_view probe =
      std::string_view(*bytes).substr(0, std::min(bytes->size(), diff_limits.binary_probe));
  if (probe.find('\0') != std::string_view::npos) {
    f.binary = true;
    return f;
  }
  const std::uint64_t limit = budget.file_limit();
  DiffHunk hunk;
  std::uint64_t total = 0;
  for_each_line(*bytes, [&](std::string_view line, std::size_t) {
    ++total;
    if (hunk.lines.size() < limit)
      hunk.lines.push_back({std::nullopt, total, url::utf8_lossy(line), LineKind::add});
  });
  f.added = total;
  f.omitted = total - hunk.lines.size();
  budget.spend(hunk.lines.size());
  if (!hunk.lines.empty()) {
    hunk.header = "@@ -0,0 +1," + std::to_string(total) + " @@";
    f.hunks.push_back(std::move(hunk));
  }
  return f;
}

DiffFile conflict_record(const std::string &folder, const std::string &path) {
  DiffFile f = path_only(path, false);
  if (auto bytes = read_bytes(std::filesystem::path(folder) / path))
    f.conflicts = parse_conflicts(url::utf8_lossy(*bytes));
  return f;
}

GitDone refuse_revision(const std::string &revision) {
  return refuse_option_like(revision, "A revision");
}

} // namespace

DiffFiles load_worktree_diff(const std::string &folder, const std::vector<StatusEntry> &entries,
                             DiffScope scope) {
  const bool has_head = run_git(folder, {"rev-parse", "--verify", "-q", "HEAD"}).has_value();
  std::vector<std::string> selected;
  if (scope != DiffScope::head || has_head)
    for (const auto &e : entries)
      if (!entry_in_conflict(e) && !entry_untracked(e)) {
        selected.push_back(e.path);
        // Both names, so that git shows a rename rather than a new file.
        if (e.orig_path)
          selected.push_back(*e.orig_path);
      }
  std::string text;
  std::map<std::string, DiffSection> sections;
  if (!selected.empty()) {
    GitArgs args = scope == DiffScope::head     ? diff_read_args({"diff", "HEAD"})
                   : scope == DiffScope::staged ? diff_read_args({"diff", "--cached"})
                                                : diff_read_args({"diff"});
    args.emplace_back("-U4");
    if (selected.size() <= max_diff_paths) {
      args.emplace_back("--");
      args.insert(args.end(), selected.begin(), selected.end());
    }
    auto out = SELVOR_TRY(run_git(folder, args));
    text = std::move(out);
    for (auto &section : split_diff_by_file(text))
      sections.emplace(section.path, section);
  }
  Budget budget;
  std::vector<DiffFile> out;
  for (const auto &e : entries) {
    if (entry_in_conflict(e)) {
      out.push_back(conflict_record(folder, e.path));
      continue;
    }
    if (const auto s = sections.find(e.path); s != sections.end()) {
      out.push_back(parse_within(budget, s->second));
      continue;
    }
    if (scope != DiffScope::staged && (!has_head || entry_untracked(e))) {
      auto record = SELVOR_TRY(new_file_record(folder, e.path, budget));
      out.push_back(std::move(record));
      continue;
    }
    out.push_back(path_only(e.path, false));
  }
  return out;
}

DiffFiles load_ref_diff(const std::string &folder, const std::string &revision) {
  SELVOR_TRY(refuse_revision(revision));
  auto text = SELVOR_TRY(run_git(folder, with_context(diff_read_args({"diff", revision}))));
  return budget_loop(text);
}

std::size_t count_ref_diff_overflow(const std::string &folder, const std::string &revision) {
  if (!refuse_revision(revision))
    return 0;
  const auto names = run_git_trimmed(folder, {"diff", revision, "--name-only"});
  if (!names)
    return 0;
  std::size_t count = 0;
  for (auto line : output_lines(*names))
    count += line.empty() ? 0 : 1;
  return count > diff_limits.max_files ? count - diff_limits.max_files : 0;
}

DiffFiles load_commit_diff(const std::string &folder, const std::string &sha) {
  SELVOR_TRY(refuse_revision(sha));
  GitArgs args = with_context(diff_read_args({"show", "--format="}));
  args.push_back(sha);
  auto text = SELVOR_TRY(run_git(folder, args));
  return budget_loop(text);
}

DiffFiles load_stash_diff(const std::string &folder, std::size_t index) {
  const std::string stash = "stash@{" + std::to_string(index) + "}";
  GitArgs tracked = with_context(diff_read_args({"diff"}));
  tracked.insert(tracked.end(), {stash + "^1", stash});
  auto out = SELVOR_TRY(run_git(folder, tracked));
  std::string all = std::move(out);
  if (run_git(folder, {"rev-parse", "--verify", "-q", stash + "^3"})) {
    GitArgs untracked = with_context(diff_read_args({"show", "--format="}));
    untracked.push_back(stash + "^3");
    if (auto more = run_git(folder, untracked))
      all += *more;
  }
  return budget_loop(all);
}

std::expected<ProjectDiff, std::string>
load_project_diff(const std::string &folder, const std::vector<StatusEntry> &entries,
                  DiffScope scope, const std::optional<std::string> &revision) {
  ProjectDiff out;
  if (revision) {
    out.overflow = count_ref_diff_overflow(folder, *revision);
    auto files = SELVOR_TRY(load_ref_diff(folder, *revision));
    out.files = std::move(files);
    return out;
  }
  const std::vector<StatusEntry> shown(
      entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(
                                             std::min(entries.size(), diff_limits.max_files)));
  auto files = SELVOR_TRY(load_worktree_diff(folder, shown, scope));
  out.files = std::move(files);
  if (scope == DiffScope::head) {
    auto states = SELVOR_TRY(hunk_stage_states(folder, out.files, shown));
    out.hunk_states = std::move(states);
  }
  return out;
}

} // namespace selvor::git
