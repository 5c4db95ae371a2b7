/*
 * Turns a git status into the flat row list of the changes panel, and presses on those rows into
 * staging requests. changes_rows sorts the entries into sections and, in tree view, nests them
 * under folder rows; cached_changes_rows keeps the last list and rebuilds it when a hash of its
 * inputs changes. File rows hold an index into the status entries, so a list is good just with the
 * status it was built from. Collapsed sections, folded folders and the range anchor live in the
 * panel's view state, which the toggles edit; the next cached call picks up the difference.
 */
#include "app/collection_git/changes_list.h"

#include "app/collection_git/git_operations.h"
#include "app/collection_git/git_panel_state.h"
#include "app/collection_git/panel_actions.h"
#include "domain/response/stored_body.h"

#include <algorithm>
#include <map>
#include <string_view>

namespace selvor::collection_git {

namespace {

// Folds ASCII letters alone and ignores the locale; bytes of multi-byte characters pass unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Three-way result with ASCII case ignored: "README" and "readme" give 0, and "ab" comes before
// "abc" because a shorter text precedes its extensions.
int compare_folded(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char x = lower(a[i]), y = lower(b[i]);
    if (x != y)
      return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The parts are views into path, which must outlive them. "a/b" gives "a" and "b"; an empty path
// gives one empty part, so the result is never empty.
std::vector<std::string_view> parts_of(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const auto slash = path.find('/', start);
    out.push_back(path.substr(start, slash == std::string_view::npos ? slash : slash - start));
    if (slash == std::string_view::npos)
      return out;
    start = slash + 1;
  }
}

std::string_view file_name(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Empty for a file at the top level, which therefore sorts ahead of files of the same name in
// folders.
std::string_view folder_part(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

// Path part by part, so that a folder's files stay together; or by file name, then folder.
bool before(std::string_view a, std::string_view b, GitSortBy sort_by) {
  // By name, "b/a.txt" comes before "a/z.txt"; the folder decides just between files of the same
  // name.
  if (sort_by == GitSortBy::name) {
    if (int c = compare_folded(file_name(a), file_name(b)))
      return c < 0;
    return compare_folded(folder_part(a), folder_part(b)) < 0;
  }
  // Comparing whole strings would weigh the slash against ordinary characters. Part by part,
  // "lib/z" precedes "lib-x/a" because "lib" is shorter than "lib-x", although '-' is a smaller
  // byte than '/'.
  const auto pa = parts_of(a), pb = parts_of(b);
  for (std::size_t i = 0; i < std::min(pa.size(), pb.size()); ++i)
    if (int c = compare_folded(pa[i], pb[i]))
      return c < 0;
  return pa.size() < pb.size();
}

// Collects the rows of one changes_rows call. It holds a reference to the inputs, so they must
// outlive it.
struct Builder {
  const ChangesListInputs &in;
  std::vector<ChangesRow> rows;
  // Numbers the file rows across all sections; headers, folders and files hidden by folding take
  // no number.
  std::size_t ordinal = 0;

  // Relies on entries being non-null; changes_rows returns before any row is built when it is
  // null.
  const git::StatusEntry &entry(std::size_t i) const { return (*in.entries)[i]; }

  void file_row(const std::string &section, std::size_t index, std::size_t depth) {
    ChangesRow r;
    r.kind = ChangesRow::Kind::entry;
    r.section = section;
    r.path = entry(index).path;
    r.entry = index;
    r.ordinal = ordinal++;
    r.depth = depth;
    rows.push_back(std::move(r));
  }

  // The files of one folder level: sub-folders first, each with its contents unless folded.
  void level(const std::string &section, const std::vector<std::size_t> &files,
             const std::string &prefix, std::size_t depth) {
    std::map<std::string, std::vector<std::size_t>, std::less<>> folders;
    std::vector<std::size_t> here;
    for (std::size_t i : files) {
      // The prefix is empty or ends in a slash, and every file passed in begins with it. With
      // prefix "src/", the path "src/app/a.cpp" leaves "app/a.cpp" and goes into the group "app".
      std::string_view rest = std::string_view(entry(i).path).substr(prefix.size());
      const auto slash = rest.find('/');
      if (slash == std::string_view::npos)
        here.push_back(i);
      else
        folders[std::string(rest.substr(0, slash))].push_back(i);
    }
    // The map orders names by byte, which puts "Zoo" before "app"; this second sort ignores case.
    // "App" and "app" stay separate folders, in the map's order.
    std::vector<std::string> names;
    names.reserve(folders.size());
    for (const auto &[name, _] : folders)
      names.push_back(name);
    std::stable_sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
      return compare_folded(a, b) < 0;
    });
    for (const auto &name : names) {
      const std::string path = prefix + name;
      ChangesRow r;
      r.kind = ChangesRow::Kind::folder;
      r.section = section;
      r.path = path;
      r.label = name;
      r.depth = depth;
      // The key includes the section, so a folder can be folded under one header and open under
      // another.
      r.folded = in.folded_folders && in.folded_folders->contains(folder_fold_key(section, path));
      // A folded folder keeps its own row and loses just its contents. Each recursion uses up one
      // path component, so it ends at the files.
      rows.push_back(r);
      if (!r.folded)
        level(section, folders[name], path + "/", depth + 1);
    }
    // These keep the order the caller sorted them in, so the sort setting acts within a folder
    // while folders themselves go by name.
    for (std::size_t i : here)
      file_row(section, i, depth);
  }
};

bool collapsed(const ChangesListInputs &in, std::string_view section) {
  return in.collapsed_sections &&
         std::find(in.collapsed_sections->begin(), in.collapsed_sections->end(), section) !=
             in.collapsed_sections->end();
}

} // namespace

std::vector<ChangesRow> changes_rows(const ChangesListInputs &in) {
  Builder b{in, {}, 0};
  // No status at all gives no rows, not even headers.
  if (!in.entries)
    return {};
  std::vector<std::string> sections;
  if (in.group_by == GitGroupBy::status)
    sections = {"Conflicts", "Tracked", "Untracked"};
  else if (in.group_by == GitGroupBy::staging)
    sections = {"Conflicts", "Staged", "Unstaged"};
  else
    sections = {""};
  for (const auto &section : sections) {
    std::vector<std::size_t> files;
    // An entry whose section name matches none of the listed sections gets no row.
    for (std::size_t i = 0; i < in.entries->size(); ++i)
      if (git::status_section_name((*in.entries)[i], in.group_by) == section)
        files.push_back(i);
    // Grouped by staging, both headers stay as soon as there is any change. A single unstaged file
    // shows "Staged" with a placeholder, then "Unstaged" with the file; a repository without
    // changes shows nothing.
    const bool keeps_empty = in.group_by == GitGroupBy::staging && !in.entries->empty() &&
                             (section == "Staged" || section == "Unstaged");
    if (files.empty() && !keeps_empty)
      continue;
    if (!section.empty()) {
      ChangesRow h;
      h.kind = ChangesRow::Kind::section;
      h.section = section;
      b.rows.push_back(h);
      // Checked ahead of the placeholder, so a collapsed section shows its header alone even when
      // it is empty.
      if (collapsed(in, section))
        continue;
    }
    if (files.empty()) {
      ChangesRow p;
      p.kind = ChangesRow::Kind::placeholder;
      p.section = section;
      p.label = section == "Staged" ? "No staged changes yet" : "No unstaged changes";
      b.rows.push_back(p);
      continue;
    }
    // Paths that differ just in letter case compare equal; the stable sort keeps them in status
    // order instead of letting them swap between builds.
    std::stable_sort(files.begin(), files.end(), [&](std::size_t x, std::size_t y) {
      return before((*in.entries)[x].path, (*in.entries)[y].path, in.sort_by);
    });
    if (in.tree_view)
      b.level(section, files, "", 0);
    else
      for (std::size_t i : files)
        b.file_row(section, i, 0);
  }
  // The rows are a member of a local object, so without the explicit move the return would copy
  // them.
  return std::move(b.rows);
}

std::shared_ptr<const ChangesRowList> cached_changes_rows(SelvorApp &app) {
  auto &git = panel(app);
  auto &view = git.view;
  // The key must cover every input that changes_rows reads. A new option left out of it would keep
  // returning the old rows after it changes.
  std::string key;
  if (git.status)
    for (const auto &e : git.status->entries) {
      key += e.path;
      key += '\0';
      key += static_cast<char>(e.x);
      key += static_cast<char>(e.y);
    }
  key += '\x01';
  key += git.status ? '1' : '0';
  key += git.prefs.tree_view ? '1' : '0';
  key += static_cast<char>('0' + static_cast<int>(git.prefs.group_by));
  key += static_cast<char>('0' + static_cast<int>(git.prefs.sort_by));
  // The markers keep a collapsed section apart from a folded folder with the same text.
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
  // A caller still holding the previous list keeps it intact, because a rebuild replaces the
  // pointer and not the contents.
  view.changes_rows = list;
  return list;
}

// The leading letter keeps the kinds apart. A file's key leaves out the section, so it stays the
// same when the file moves from "Unstaged" to "Staged"; a folder's key includes it, since one
// folder can appear under both.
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

// The zero byte can't occur in a path, so section and folder can't run together into another
// pair's key.
std::string folder_fold_key(std::string_view section, std::string_view path) {
  std::string out(section);
  out += '\0';
  out += path;
  return out;
}

bool entry_fully_staged(const git::StatusEntry &e) {
  return e.x != U' ' && e.x != U'U' && e.x != U'?' && e.y == U' ';
}

std::uint8_t entries_staged_state(const std::vector<git::StatusEntry> &entries) {
  // std::all_of is true for an empty range, so without this an empty list would count as fully
  // staged.
  if (entries.empty())
    return 0;
  if (std::all_of(entries.begin(), entries.end(), entry_fully_staged))
    return 2;
  const bool some = std::any_of(entries.begin(), entries.end(), [](const git::StatusEntry &e) {
    return e.x != U' ' && !git::entry_in_conflict(e) && !git::entry_untracked(e);
  });
  return some ? 1 : 0;
}

std::vector<git::StatusEntry> folder_entries(const std::vector<git::StatusEntry> &entries,
                                             GitGroupBy group_by, std::string_view section,
                                             std::string_view folder) {
  std::vector<git::StatusEntry> out;
  // The trailing slash keeps "src" from taking in "src2/a.cpp".
  const std::string prefix = std::string(folder) + "/";
  for (const auto &e : entries)
    if (git::status_section_name(e, group_by) == section && e.path.starts_with(prefix))
      out.push_back(e);
  return out;
}

std::vector<std::string> entry_paths(const std::vector<git::StatusEntry> &entries) {
  std::vector<std::string> out;
  for (const auto &e : entries) {
    out.push_back(e.path);
    // A rename touches two paths; passing both keeps the removal of the old name together with the
    // addition of the new one.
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
  // erase returns how many keys it removed, so 0 means the folder was open and is now folded.
  if (!folded.erase(key))
    folded.insert(key);
}

void toggle_entries_staging(SelvorApp &app, const std::vector<git::StatusEntry> &entries) {
  if (entries.empty())
    return;
  // A mixed group is staged first; just a fully staged one is unstaged.
  const bool stage = entries_staged_state(entries) != 2;
  queue_staging(app, entry_paths(entries), stage);
}

void press_entry_checkbox(SelvorApp &app, const std::string &path, bool shift) {
  auto &git = panel(app);
  auto &view = git.view;
  if (!git.status)
    return;
  const auto rows = cached_changes_rows(app);
  // Returns the position in the row list, not the row's ordinal field. Files hidden by a fold or a
  // collapsed section have none.
  auto ordinal_of = [&](const std::string &p) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < rows->rows.size(); ++i)
      if (rows->rows[i].kind == ChangesRow::Kind::entry && rows->rows[i].path == p)
        return i;
    return std::nullopt;
  };
  const auto here = ordinal_of(path);
  const auto anchor = view.range_anchor ? ordinal_of(*view.range_anchor) : std::nullopt;
  // A shift press acts as a plain one when there is no anchor or when either end has no visible
  // row.
  if (!shift || !here || !anchor) {
    view.range_selection.clear();
    view.range_anchor = path;
    toggle_entry_staging(app, path);
    return;
  }
  std::vector<git::StatusEntry> range;
  std::vector<std::string> paths;
  for (std::size_t i = std::min(*here, *anchor); i <= std::max(*here, *anchor); ++i) {
    const auto &r = rows->rows[i];
    // The span is walked in row positions, so it can cross headers and folder rows, which are left
    // out.
    if (r.kind != ChangesRow::Kind::entry || r.entry >= git.status->entries.size())
      continue;
    range.push_back(git.status->entries[r.entry]);
    paths.push_back(r.path);
  }
  // The range takes the state the pressed file moves to.
  const git::StatusEntry *pressed = nullptr;
  for (const auto &e : git.status->entries)
    if (e.path == path)
      pressed = &e;
  // Pressing a " M" file stages the whole range, including files already staged; pressing an "M "
  // file unstages it all.
  const bool stage = !pressed || !entry_fully_staged(*pressed);
  view.range_selection = paths;
  // The pressed file becomes the anchor, so the next shift press extends from here.
  view.range_anchor = path;
  queue_staging(app, entry_paths(range), stage);
}

} // namespace selvor::collection_git
