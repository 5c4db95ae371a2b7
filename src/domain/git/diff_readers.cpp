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

// Keeps the first `limit` lines of a file parsed with a larger limit; the rest count as
// omitted, as if the file had been parsed with `limit`.
void cut_file(DiffFile &f, std::uint64_t limit) {
  std::uint64_t kept = 0;
  std::size_t hunks = 0;
  for (auto &h : f.hunks) {
    const std::uint64_t room = limit - kept;
    if (h.lines.size() > room) {
      f.omitted += h.lines.size() - room;
      h.lines.resize(room);
    }
    kept += h.lines.size();
    if (!h.lines.empty())
      ++hunks;
  }
  for (std::size_t h = hunks; h < f.hunks.size(); ++h)
    f.omitted += f.hunks[h].lines.size();
  f.hunks.resize(hunks);
  const auto gone = [&](const LineKey &k) {
    return k.first >= f.hunks.size() || k.second >= f.hunks[k.first].lines.size();
  };
  std::erase_if(f.no_newline, gone);
  std::erase_if(f.word_diffs, [&](const auto &entry) { return gone(entry.first); });
}

// Git's diff output parsed as it arrives, so a huge diff is never held whole: lines past a
// file's limit are only counted, and once the budget is spent files are only listed.
class DiffStream {
public:
  // Without the budget every file keeps up to the per-file limit; the caller spends it.
  explicit DiffStream(bool budgeted = true) : budgeted_(budgeted) {}

  void feed(std::string_view chunk) {
    while (!chunk.empty()) {
      const auto lf = chunk.find('\n');
      if (lf == std::string_view::npos) {
        partial_.append(chunk);
        return;
      }
      if (partial_.empty()) {
        line(chunk.substr(0, lf));
      } else {
        partial_.append(chunk.substr(0, lf));
        line(partial_);
        partial_.clear();
      }
      chunk.remove_prefix(lf + 1);
    }
  }

  std::vector<DiffFile> finish() && {
    if (!partial_.empty())
      line(std::exchange(partial_, {}));
    close_file();
    return std::move(out_);
  }

private:
  void line(std::string_view raw) {
    if (raw.ends_with('\r'))
      raw.remove_suffix(1);
    if (raw.starts_with("diff --git ")) {
      close_file();
      in_section_ = true;
      header_.assign(1, url::utf8_lossy(raw));
      return;
    }
    if (!in_section_ || skipping_)
      return;
    if (parser_) {
      // Lines past the file's limit are only counted: their text is never copied.
      const bool counted_only = !parser_->keeps_text() && !raw.empty() &&
                                (raw.front() == ' ' || raw.front() == '+' || raw.front() == '-');
      if (counted_only)
        parser_->line(raw.substr(0, 1));
      else
        parser_->line(url::utf8_lossy(raw));
      return;
    }
    if (raw.starts_with("@@ ") || raw.starts_with("Binary files ") ||
        raw.starts_with("GIT binary patch")) {
      start_parser();
      if (parser_)
        parser_->line(url::utf8_lossy(raw));
      return;
    }
    header_.push_back(url::utf8_lossy(raw));
  }

  void start_parser() {
    std::string text;
    for (const auto &h : header_)
      text += h + '\n';
    auto path = diff_header_path(text);
    if (!path || (budgeted_ && out_.size() >= diff_limits.max_files)) {
      skipping_ = true;
      return;
    }
    if (budgeted_ && budget_.left == 0) {
      out_.push_back(path_only(std::move(*path), true));
      skipping_ = true;
      return;
    }
    parser_.emplace(std::move(*path), budgeted_ ? budget_.file_limit() : diff_limits.file_lines);
    for (const auto &h : header_)
      parser_->line(h);
  }

  void close_file() {
    if (in_section_ && !skipping_ && !parser_)
      start_parser();
    if (parser_) {
      DiffFile f = std::move(*parser_).finish();
      if (budgeted_)
        budget_.spend(stored_lines(f));
      out_.push_back(std::move(f));
      parser_.reset();
    }
    header_.clear();
    in_section_ = skipping_ = false;
  }

  bool budgeted_ = true;
  Budget budget_;
  std::vector<DiffFile> out_;
  std::string partial_;
  std::vector<std::string> header_;
  std::optional<DiffFileParser> parser_;
  bool in_section_ = false, skipping_ = false;
};

// Runs one diff read of git into the stream.
GitDone stream_diff(const std::string &folder, const GitArgs &args, DiffStream &stream) {
  return run_git_streamed(folder, args, [&](std::string_view chunk) { stream.feed(chunk); });
}

GitArgs with_context(GitArgs args) {
  args.emplace_back("-U4");
  return args;
}

std::expected<std::string, Error> read_bytes(const std::filesystem::path &file) {
  auto bytes = read_whole_file(file);
  if (!bytes)
    return std::unexpected(bytes.error().message);
  return std::move(*bytes);
}

// A file git does not track yet (or any file before the first commit), read from disk.
std::expected<DiffFile, Error> new_file_record(const std::string &folder, const std::string &path,
                                               Budget &budget) {
  if (budget.left == 0)
    return path_only(path, true);
  auto bytes = read_bytes(std::filesystem::path(folder) / path);
  if (!bytes)
    return std::unexpected("Could not read " + path + ": " + bytes.error().message);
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
  std::map<std::string, DiffFile> sections;
  if (!selected.empty()) {
    GitArgs args = scope == DiffScope::head     ? diff_read_args({"diff", "HEAD"})
                   : scope == DiffScope::staged ? diff_read_args({"diff", "--cached"})
                                                : diff_read_args({"diff"});
    args.emplace_back("-U4");
    if (selected.size() <= max_diff_paths) {
      args.emplace_back("--");
      args.insert(args.end(), selected.begin(), selected.end());
    }
    DiffStream stream(false);
    SELVOR_TRY(stream_diff(folder, args, stream));
    for (auto &file : std::move(stream).finish()) {
      auto path = file.path;
      sections.emplace(std::move(path), std::move(file));
    }
  }
  Budget budget;
  std::vector<DiffFile> out;
  for (const auto &e : entries) {
    if (entry_in_conflict(e)) {
      out.push_back(conflict_record(folder, e.path));
      continue;
    }
    if (const auto s = sections.find(e.path); s != sections.end()) {
      if (budget.left == 0) {
        out.push_back(path_only(e.path, true));
        continue;
      }
      DiffFile f = std::move(s->second);
      if (stored_lines(f) > budget.file_limit())
        cut_file(f, budget.file_limit());
      budget.spend(stored_lines(f));
      out.push_back(std::move(f));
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
  DiffStream stream;
  SELVOR_TRY(stream_diff(folder, with_context(diff_read_args({"diff", revision})), stream));
  return std::move(stream).finish();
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
  DiffStream stream;
  SELVOR_TRY(stream_diff(folder, args, stream));
  return std::move(stream).finish();
}

DiffFiles load_stash_diff(const std::string &folder, std::size_t index) {
  const std::string stash = "stash@{" + std::to_string(index) + "}";
  GitArgs tracked = with_context(diff_read_args({"diff"}));
  tracked.insert(tracked.end(), {stash + "^1", stash});
  DiffStream stream;
  SELVOR_TRY(stream_diff(folder, tracked, stream));
  if (run_git(folder, {"rev-parse", "--verify", "-q", stash + "^3"})) {
    GitArgs untracked = with_context(diff_read_args({"show", "--format="}));
    untracked.push_back(stash + "^3");
    // A failed untracked part is left out whole, not with the files read before git stopped.
    DiffStream tracked_only = stream;
    if (!stream_diff(folder, untracked, stream))
      stream = std::move(tracked_only);
  }
  return std::move(stream).finish();
}

std::expected<ProjectDiff, Error> load_project_diff(const std::string &folder,
                                                    const std::vector<StatusEntry> &entries,
                                                    DiffScope scope,
                                                    const std::optional<std::string> &revision) {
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
