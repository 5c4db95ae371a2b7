/*
 * Builds the flat list of rows the panel draws from the status entries, and carries out the
 * presses made on those rows. `cached_changes_rows` hashes the inputs that shape the list and
 * calls `changes_rows` when the hash differs from the last one. The fold toggles edit state that
 * goes into that hash, so the next call gives a new list. The staging presses work on the current
 * status, turn the entries into paths and queue them.
 */
#include "features/git/changes_list.h"

#include "domain/git/changes_rows.h"
#include "domain/response/stored_body.h"
#include "features/git/git_operations.h"
#include "features/git/git_panel_state.h"
#include "features/git/panel_actions.h"

#include <algorithm>
#include <set>
#include <string_view>

namespace selvor::collection_git {

// The domain builder settles order, grouping and folding; this pass copies its rows into the
// panel's own form. An `entry` index refers to the vector in `in.entries`, so the rows are
// meaningful only beside that same vector. Without entries the list is empty.
std::vector<ChangesRow> changes_rows(const ChangesListInputs &in) {
  if (!in.entries)
    return {};
  GitPanelPrefs prefs;
  prefs.tree_view = in.tree_view;
  prefs.group_by = in.group_by;
  prefs.sort_by = in.sort_by;
  std::set<std::string> collapsed;
  if (in.collapsed_sections)
    collapsed.insert(in.collapsed_sections->begin(), in.collapsed_sections->end());
  // Stands in for missing folds; being static, it can be bound by reference with no set built per
  // call.
  static const std::set<std::string> none;
  const auto built = git::build_changes_rows(*in.entries, prefs, collapsed,
                                             in.folded_folders ? *in.folded_folders : none);
  // What the panel draws: each row with its section, path and label, files numbered in order.
  std::vector<ChangesRow> rows;
  rows.reserve(built.size());
  std::string section;
  std::size_t ordinal = 0;
  for (const auto &b : built) {
    ChangesRow r;
    r.depth = b.depth;
    r.folded = b.collapsed;
    switch (b.kind) {
    case git::ChangesRow::Kind::header:
      r.kind = ChangesRow::Kind::section;
      // Kept across iterations: the files and placeholders that follow take the section of the
      // last header or folder seen.
      section = std::string(b.name);
      break;
    case git::ChangesRow::Kind::folder:
      r.kind = ChangesRow::Kind::folder;
      // On a folder row the builder's `name` is the section, and the folder's own name comes in
      // `label`.
      section = std::string(b.name);
      r.path = b.path;
      r.label = b.label;
      break;
    case git::ChangesRow::Kind::entry:
      r.kind = ChangesRow::Kind::entry;
      r.entry = b.entry;
      r.path = (*in.entries)[b.entry].path;
      // Counts file rows alone: header, file, folder, file gives the two files 0 and 1.
      r.ordinal = ordinal++;
      break;
    case git::ChangesRow::Kind::placeholder:
      r.kind = ChangesRow::Kind::placeholder;
      r.label = std::string(b.name);
      break;
    }
    r.section = section;
    rows.push_back(std::move(r));
  }
  return rows;
}

std::shared_ptr<const ChangesRowList> cached_changes_rows(SelvorApp &app) {
  auto &git = panel(app);
  auto &view = git.view;
  // Only what shapes the rows goes into the key: a preference the rows do not read (avatars,
  // diff layout) changes nothing here, so it rebuilds nothing.
  std::string key;
  if (git.status)
    for (const auto &e : git.status->entries) {
      key += e.path;
      key += '\0';
      key += static_cast<char>(e.x);
      key += static_cast<char>(e.y);
    }
  key += '\x01';
  // Tells a missing status from one with no entries.
  key += git.status ? '1' : '0';
  key += git.prefs.tree_view ? '1' : '0';
  key += static_cast<char>('0' + static_cast<int>(git.prefs.group_by));
  key += static_cast<char>('0' + static_cast<int>(git.prefs.sort_by));
  // These are in the order they were collapsed, so the same sections collapsed in another order
  // give another key and a rebuild. The folded folders come from a sorted set, where order plays
  // no part.
  for (const auto &s : view.collapsed_sections)
    key += "\x02" + s;
  for (const auto &f : view.folded_folders)
    key += "\x03" + f;
  const std::uint64_t hash = siphash13(key);
  if (view.changes_rows && view.changes_rows->hash == hash)
    return view.changes_rows;
  auto list = std::make_shared<ChangesRowList>();
  list->hash = hash;
  if (git.status) {
    ChangesListInputs in;
    in.entries = &git.status->entries;
    in.tree_view = git.prefs.tree_view;
    in.group_by = git.prefs.group_by;
    in.sort_by = git.prefs.sort_by;
    in.collapsed_sections = &view.collapsed_sections;
    in.folded_folders = &view.folded_folders;
    list->rows = changes_rows(in);
  }
  // The old list is replaced, not edited, so a caller still holding it keeps a consistent set of
  // rows.
  view.changes_rows = list;
  return list;
}

// A folder's key holds its section, since one folder can show under two sections; a file row
// is "e:" and its path, and "p:" is a placeholder's.
std::string changes_row_key(const ChangesRow &row) {
  switch (row.kind) {
  case ChangesRow::Kind::section:
    return "h:" + row.section;
  case ChangesRow::Kind::folder:
    return "d:" + folder_fold_key(row.section, row.path);
  case ChangesRow::Kind::entry:
    return "e:" + row.path;
  case ChangesRow::Kind::placeholder:
    return "p:" + row.label;
  }
  return {};
}

// A git path cannot hold a NUL, so section "a" with path "b/c" and section "a/b" with path "c" get
// different keys.
std::string folder_fold_key(std::string_view section, std::string_view path) {
  std::string out(section);
  out += '\0';
  out += path;
  return out;
}

// `x` is the index column and `y` the worktree column of git's short status. "M" and blank is
// fully staged; "M" and "M" is not, since the file was edited again after staging. Unmerged and
// untracked files do not count.
bool entry_fully_staged(const git::StatusEntry &e) {
  return e.x != U' ' && e.x != U'U' && e.x != U'?' && e.y == U' ';
}

std::uint8_t entries_staged_state(const std::vector<git::StatusEntry> &entries) {
  // Needed before `all_of`, which is true for an empty range and would answer 2.
  if (entries.empty())
    return 0;
  if (std::all_of(entries.begin(), entries.end(), entry_fully_staged))
    return 2;
  // Conflicted and untracked files have a letter in `x` with nothing staged, so they are left out.
  // One file staged and one merely edited gives 1.
  const bool some = std::any_of(entries.begin(), entries.end(), [](const git::StatusEntry &e) {
    return e.x != U' ' && !git::entry_in_conflict(e) && !git::entry_untracked(e);
  });
  return some ? 1 : 0;
}

std::vector<std::string> entry_paths(const std::vector<git::StatusEntry> &entries) {
  std::vector<std::string> out;
  for (const auto &e : entries) {
    out.push_back(e.path);
    if (e.orig_path)
      out.push_back(*e.orig_path);
  }
  return out;
}

void toggle_section_collapse(SelvorApp &app, const std::string &section) {
  auto &list = panel(app).view.collapsed_sections;
  if (auto it = std::find(list.begin(), list.end(), section); it != list.end())
    list.erase(it);
  else
    list.push_back(section);
}

void toggle_folder_fold(SelvorApp &app, const std::string &section, const std::string &path) {
  auto &folded = panel(app).view.folded_folders;
  const std::string key = folder_fold_key(section, path);
  // `erase` gives the number removed, so 0 means the folder was not folded and is now added.
  if (!folded.erase(key))
    folded.insert(key);
}

void toggle_entries_staging(SelvorApp &app, const std::vector<git::StatusEntry> &entries) {
  if (entries.empty())
    return;
  // A partly staged set (state 1) is staged in full first; the press after that, at state 2,
  // unstages it.
  const bool stage = entries_staged_state(entries) != 2;
  queue_staging(app, entry_paths(entries), stage);
}

void toggle_folder_staging(SelvorApp &app, const std::string &section, const std::string &path) {
  const auto &git = panel(app);
  if (!git.status)
    return;
  toggle_entries_staging(
      app, git::entries_under_folder(git.status->entries, git.prefs.group_by, section, path));
}

void press_entry_checkbox(SelvorApp &app, const std::string &path, bool shift) {
  auto &git = panel(app);
  auto &view = git.view;
  if (!git.status ||
      std::ranges::find(git.resolved_conflicts, path) != git.resolved_conflicts.end())
    return;
  // Brings the rows in line with the current status, so that the `entry` indices used below fit
  // its entries.
  const auto rows = cached_changes_rows(app);
  auto position_of = [&](const std::string &p) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < rows->rows.size(); ++i)
      if (rows->rows[i].kind == ChangesRow::Kind::entry && rows->rows[i].path == p)
        return i;
    return std::nullopt;
  };
  const auto here = position_of(path);
  const auto anchor = view.range_anchor ? position_of(*view.range_anchor) : std::nullopt;
  // An anchor whose file has left the list counts as none. The press then toggles this one file
  // and becomes the new anchor.
  if (!shift || !here || !anchor) {
    view.range_selection.clear();
    view.range_anchor = path;
    toggle_entry_staging(app, path);
    return;
  }
  std::vector<git::StatusEntry> range;
  std::vector<std::string> paths;
  // Works in both directions and includes both ends: an anchor at row 7 and a press at row 3 cover
  // rows 3 to 7. Headers, folders and placeholders between them are skipped.
  for (std::size_t i = std::min(*here, *anchor); i <= std::max(*here, *anchor); ++i) {
    const auto &r = rows->rows[i];
    if (r.kind != ChangesRow::Kind::entry || r.entry >= git.status->entries.size())
      continue;
    range.push_back(git.status->entries[r.entry]);
    paths.push_back(r.path);
  }
  // A range always stages, and a further Shift-click extends from the same anchor. A renamed
  // file's old path goes with it, as staging everything does, or the rename is half staged.
  view.range_selection = paths;
  queue_staging(app, entry_paths(range), true);
}

// `conflict_paths` is the caller's memory and must be kept between calls, since a staged
// resolution looks like an ordinary staged change. A path seen as "UU" and later as "M" with a
// blank worktree column is returned; with "MM" it stays remembered but is not returned.
std::vector<std::string> update_conflict_memory(std::vector<std::string> &conflict_paths,
                                                const std::vector<git::StatusEntry> &entries) {
  for (const auto &e : entries)
    if (git::entry_in_conflict(e) &&
        std::ranges::find(conflict_paths, e.path) == conflict_paths.end())
      conflict_paths.push_back(e.path);
  std::erase_if(conflict_paths, [&](const std::string &p) {
    return std::ranges::none_of(entries, [&](const git::StatusEntry &e) { return e.path == p; });
  });
  std::vector<std::string> resolved;
  for (const auto &p : conflict_paths)
    for (const auto &e : entries)
      if (e.path == p && !git::entry_in_conflict(e) && e.x != U'U' && e.x != U' ' && e.y == U' ') {
        resolved.push_back(p);
        break;
      }
  return resolved;
}

} // namespace selvor::collection_git
