/*
 * Flattens a project diff's files into one list of rows to draw, and keeps the selection and
 * scroll target in step with it. Rows hold indexes into page.files, not text, so the list must be
 * rebuilt whenever the files, the folds or the split setting change. Scroll targets are row
 * numbers found by searching the list last built, so they are set after a rebuild. Apart from
 * that, status entries are filtered here by diff scope and path.
 */
#include "features/git/diff/project_diff.h"

#include <algorithm>

namespace selvor::collection_git {
namespace {

using Row = ProjectDiffRow;
using Kind = ProjectDiffRow::Kind;

Row row(Kind kind, std::size_t file, std::size_t hunk = 0, std::size_t line = 0) {
  Row r;
  r.kind = kind;
  r.file = file;
  r.hunk = hunk;
  r.line = line;
  return r;
}

// The block index travels in the row's hunk field, so check the kind before reading that field as
// a hunk.
Row conflict_line(std::size_t file, std::size_t block, std::size_t line, bool ours) {
  Row r = row(Kind::conflict_line, file, block, line);
  r.ours = ours;
  return r;
}

// Folds are kept by path, so they still fit when a reload shifts the file indexes.
bool folded(const ProjectDiffPage &page, const std::string &path) {
  return std::ranges::find(page.folded_files, path) != page.folded_files.end();
}

void add_hunk_rows(std::vector<Row> &rows, const git::DiffHunk &hunk, std::size_t f, std::size_t h,
                   bool split) {
  rows.push_back(row(Kind::hunk_header, f, h));
  const auto &lines = hunk.lines;
  if (!split) {
    for (std::size_t l = 0; l < lines.size(); ++l)
      rows.push_back(row(Kind::unified_line, f, h, l));
    return;
  }
  std::size_t k = 0;
  while (k < lines.size()) {
    if (lines[k].kind == git::LineKind::context) {
      Row pair = row(Kind::split_line, f, h);
      // A context line is the same on both sides, so both name one index.
      pair.left = pair.right = k;
      rows.push_back(pair);
      ++k;
      continue;
    }
    // A group is a run of removals and the additions right after it. Additions that come before a
    // removal form a group of their own, with no left side.
    std::size_t r = k;
    while (r < lines.size() && lines[r].kind == git::LineKind::remove)
      ++r;
    std::size_t a = r;
    while (a < lines.size() && lines[a].kind == git::LineKind::add)
      ++a;
    const std::size_t removed = r - k, added = a - r;
    for (std::size_t i = 0; i < std::max(removed, added); ++i) {
      Row pair = row(Kind::split_line, f, h);
      if (i < removed)
        pair.left = k + i;
      if (i < added)
        pair.right = r + i;
      rows.push_back(pair);
    }
    k = a;
  }
}

// Gives none when the hunk has no header row, as in a folded file.
std::optional<std::size_t> header_row(const ProjectDiffPage &page, git::LineKey hunk) {
  for (std::size_t i = 0; i < page.rows.size(); ++i)
    if (page.rows[i].kind == Kind::hunk_header && page.rows[i].file == hunk.first &&
        page.rows[i].hunk == hunk.second)
      return i;
  return std::nullopt;
}

} // namespace

std::string project_diff_title(const ProjectDiffPage &page) {
  // A base takes precedence over a path, and a path over the scope.
  if (page.target.base)
    return "Branch Diff against " + page.target.base->name;
  if (page.target.path)
    return *page.target.path;
  switch (page.target.scope) {
  case git::DiffScope::staged:
    return "Staged Changes";
  case git::DiffScope::unstaged:
    return "Unstaged Changes";
  case git::DiffScope::head:
    break;
  }
  return "Uncommitted Changes";
}

// The keys come out in ascending file and hunk order, which the binary search in
// install_diff_files and the stepping in select_adjacent_hunk rely on.
std::vector<git::LineKey> visible_hunks(const ProjectDiffPage &page) {
  std::vector<git::LineKey> out;
  if (!page.files)
    return out;
  for (std::size_t f = 0; f < page.files->size(); ++f)
    if (!folded(page, (*page.files)[f].path))
      for (std::size_t h = 0; h < (*page.files)[f].hunks.size(); ++h)
        out.emplace_back(f, h);
  return out;
}

void follow_diff_defaults(ProjectDiffPage &page, bool split, bool word_diff) {
  // Word marks add or move no rows, so this setting needs no rebuild. An unchanged split skips it
  // too, which keeps the hover marks and scroll target.
  page.word_diff = word_diff;
  if (page.split != split) {
    page.split = split;
    rebuild_project_diff_rows(page);
  }
}

void rebuild_project_diff_rows(ProjectDiffPage &page) {
  const auto visible = visible_hunks(page);
  // A selection that was folded away or no longer exists is dropped here, not moved to a
  // neighbour.
  if (page.selected_hunk && std::ranges::find(visible, *page.selected_hunk) == visible.end())
    page.selected_hunk.reset();
  page.rows.clear();
  // An old row number may point at another row in the new list, so callers set their scroll target
  // after this call.
  page.scroll_to_row.reset();
  // The rows under the pointer may be other ones now: the next hover names them again.
  page.hovered_hunk.reset();
  page.hovered_header.reset();
  // Raised before the early return, because the old rows are gone even when there are no files.
  ++page.rows_generation;
  if (!page.files)
    return;
  for (std::size_t f = 0; f < page.files->size(); ++f) {
    const git::DiffFile &file = (*page.files)[f];
    page.rows.push_back(row(Kind::file_header, f));
    if (folded(page, file.path))
      continue;
    if (file.binary)
      page.rows.push_back(row(Kind::binary_notice, f));
    // A file left unread has no hunks either; its not-loaded row says why, and "No textual
    // changes" above it would be untrue.
    else if (file.hunks.empty() && file.conflicts.empty() && !file.not_loaded)
      page.rows.push_back(row(Kind::empty_change_notice, f));
    for (std::size_t b = 0; b < file.conflicts.size(); ++b) {
      page.rows.push_back(row(Kind::conflict_header, f, b));
      for (std::size_t l = 0; l < file.conflicts[b].ours_lines.size(); ++l)
        page.rows.push_back(conflict_line(f, b, l, true));
      // The line index starts again at 0 for the second side, so only the ours flag tells the two
      // apart.
      for (std::size_t l = 0; l < file.conflicts[b].theirs_lines.size(); ++l)
        page.rows.push_back(conflict_line(f, b, l, false));
    }
    for (std::size_t h = 0; h < file.hunks.size(); ++h)
      add_hunk_rows(page.rows, file.hunks[h], f, h, page.split);
    if (file.omitted != 0 || file.not_loaded)
      page.rows.push_back(row(Kind::file_omission, f));
  }
  if (page.omitted_files != 0) {
    // This row belongs to no file; its file index of 0 is a filler and must not be read.
    Row more = row(Kind::more_files, 0);
    more.count = page.omitted_files;
    page.rows.push_back(more);
  }
}

void install_diff_files(ProjectDiffPage &page, std::vector<git::DiffFile> files) {
  page.files = std::move(files);
  const auto visible = visible_hunks(page);
  // This must come before the rebuild, which would just clear a lost selection. If (0,0), (0,1)
  // and (2,0) remain, a selection of (0,2) moves on to (2,0), and one of (3,1) falls back to (2,0)
  // as the last.
  if (page.selected_hunk && std::ranges::find(visible, *page.selected_hunk) == visible.end()) {
    // The first hunk at or after the old place, else the last one.
    const auto next = std::ranges::lower_bound(visible, *page.selected_hunk);
    if (next != visible.end())
      page.selected_hunk = *next;
    else if (!visible.empty())
      page.selected_hunk = visible.back();
    else
      page.selected_hunk.reset();
  }
  rebuild_project_diff_rows(page);
  // The request is used up once, even if nothing is selected, and waits until after the rebuild
  // because that resets scroll_to_row.
  if (page.scroll_to_selection) {
    page.scroll_to_selection = false;
    if (page.selected_hunk)
      page.scroll_to_row = header_row(page, *page.selected_hunk);
  }
}

bool select_adjacent_hunk(ProjectDiffPage &page, bool forward) {
  const auto visible = visible_hunks(page);
  if (visible.empty())
    return false;
  const auto at =
      page.selected_hunk ? std::ranges::find(visible, *page.selected_hunk) : visible.end();
  git::LineKey chosen;
  // With no visible selection, stepping forward starts at the first hunk and stepping back at the
  // last.
  if (at == visible.end()) {
    chosen = forward ? visible.front() : visible.back();
  } else if (forward) {
    // Stepping stops at either end instead of wrapping, and leaves the selection and scroll target
    // untouched.
    if (at + 1 == visible.end())
      return false;
    chosen = *(at + 1);
  } else {
    if (at == visible.begin())
      return false;
    chosen = *(at - 1);
  }
  page.selected_hunk = chosen;
  page.scroll_to_row = header_row(page, chosen);
  return true;
}

void reveal_diff_file(ProjectDiffPage &page, const std::string &path) {
  if (!page.files)
    return;
  const auto file = std::ranges::find(*page.files, path, &git::DiffFile::path);
  if (file == page.files->end())
    return;
  const auto index = static_cast<std::size_t>(file - page.files->begin());
  // Folded files are found too, since they keep their header row.
  for (std::size_t i = 0; i < page.rows.size(); ++i)
    if (page.rows[i].kind == Kind::file_header && page.rows[i].file == index) {
      page.scroll_to_row = i;
      return;
    }
}

std::vector<git::StatusEntry> entries_for_scope(const std::vector<git::StatusEntry> &entries,
                                                git::DiffScope scope,
                                                const std::optional<std::string> &path) {
  const auto staged_keeps = [](const git::StatusEntry &e) {
    if (e.x == U'U')
      return false;
    if (e.x == U'?')
      return e.y != U'?' && e.y != U'U';
    if (e.y == U'U')
      return false;
    if (e.y == U'D')
      return e.x != U' ' && e.x != U'D';
    if (e.y == U'A')
      return e.x != U' ' && e.x != U'A';
    return e.x != U' ';
  };
  std::vector<git::StatusEntry> out;
  for (const auto &e : entries) {
    bool keep = true;
    // The head scope keeps every entry. Unstaged takes conflicts and untracked files as well, and
    // "MM" passes under both staged and unstaged.
    if (scope == git::DiffScope::staged)
      keep = staged_keeps(e);
    else if (scope == git::DiffScope::unstaged)
      keep = e.x == U'U' || e.y != U' ';
    if (keep && path)
      keep = e.path == *path;
    if (keep)
      out.push_back(e);
  }
  return out;
}

} // namespace selvor::collection_git
