/*
 * Works out what the changes list's menus offer and carries out some of their choices. The small
 * predicates sort status entries by their two letters, x for the index and y for the working tree,
 * and changes_menu_state gathers them into one snapshot for a menu. The remaining functions act on
 * the panel, the clipboard, the focus or the settings.
 */
#include "features/git/git_menus.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "domain/git/changes_rows.h"
#include "features/git/changes_list.h"
#include "features/git/git_panel_state.h"
#include "features/git/graph/git_graph.h"
#include "features/git/picker/git_picker.h"
#include "gui/core/app.h"
#include "gui/platform/platform.h"
#include "shell/focus.h"

#include <filesystem>

namespace selvor::collection_git {

namespace {

bool conflict(const git::StatusEntry &e) { return git::entry_in_conflict(e); }
bool untracked(const git::StatusEntry &e) { return git::entry_untracked(e); }
// Either column may hold the A: git shows a file added with intent to add as a blank and an A.
// Conflicts are ruled out first because two As mean that both sides added the file.
bool is_new(const git::StatusEntry &e) {
  return !conflict(e) && (e.x == U'A' || e.y == U'A' || untracked(e));
}
bool tracked_change(const git::StatusEntry &e) {
  return !conflict(e) && !is_new(e) && !untracked(e);
}
// Untracked entries must be excluded by name, as their x is a question mark and not a blank.
bool staged_change(const git::StatusEntry &e) {
  return !conflict(e) && !untracked(e) && e.x != U' ';
}
bool worktree_change(const git::StatusEntry &e) { return e.x == U'U' || e.y != U' '; }

} // namespace

// The order of the tests carries the rules. DD and AA are conflicts and must be caught before the
// single-letter tests, which would offer to restore or trash them. AD comes before the general y
// == D, so a newly added file is trashed, while MD is restored. The last value is true when the
// change is in the index alone: M with a blank gives true, MM gives false.
EntryMenuFacts entry_menu_facts(char32_t x, char32_t y) {
  constexpr const char *discard = "Discard Changes", *trash = "Trash File",
                       *restore = "Restore File";
  if (x == U'U')
    return {discard, false, false};
  if (x == U'?' && y == U'?')
    return {trash, true, false};
  if (y == U'U')
    return {discard, false, false};
  if ((x == U'D' && y == U'D') || (x == U'A' && y == U'A'))
    return {discard, false, false};
  if (y == U'D' && x == U'A')
    return {trash, true, false};
  if (y == U'D')
    return {restore, false, false};
  if (y == U'A')
    return {trash, true, false};
  if (x == U'A')
    return {trash, true, y == U' '};
  if (x == U'D' && y == U' ')
    return {restore, false, true};
  return {discard, false, x != U' ' && y == U' '};
}

// Joining follows std::filesystem: an absolute `path` would replace the root. On Windows
// make_preferred turns git's forward slashes into backslashes.
std::string absolute_repo_path(const std::string &root, const std::string &path) {
  return (std::filesystem::path(root) / std::filesystem::path(path)).make_preferred().string();
}

ChangesMenuState changes_menu_state(const SelvorApp &app,
                                    const std::optional<ChangesScope> &scope) {
  const auto &git = panel(app);
  ChangesMenuState out;
  if (!git.status)
    return out;
  const auto &entries = git.status->entries;
  const auto in_scope =
      scope ? git::entries_under_folder(entries, git.prefs.group_by, scope->section, scope->folder)
            : entries;
  for (const auto &e : in_scope)
    if (tracked_change(e) && e.x != U' ')
      out.tracked_paths.push_back(e.path);
  // Reads all entries, not those in scope, so these flags and new_paths describe the whole
  // repository even for a folder's menu.
  for (const auto &e : entries) {
    out.has_tracked_changes = out.has_tracked_changes || tracked_change(e);
    out.has_staged = out.has_staged || staged_change(e);
    out.has_unstaged = out.has_unstaged || worktree_change(e);
    if (is_new(e)) {
      out.has_new = true;
      out.new_paths.push_back(e.path);
    }
  }
  out.has_tracked_in_scope = !out.tracked_paths.empty();
  if (scope) {
    out.folder_relative_path = scope->folder;
    out.folder_absolute_path = absolute_repo_path(git.status->root, scope->folder);
  }
  out.group_by = git.prefs.group_by;
  out.has_stashes = git.stash_count != 0;
  return out;
}

void copy_text_to_clipboard(SelvorApp &app, const std::string &text) {
  if (auto *gui_app = panel(app).gui_app)
    gui_app->platform().write_to_clipboard(text);
}

void copy_commit_sha(gui::App &app, const std::string &sha) {
  app.platform().write_to_clipboard(sha);
}

// An empty key clears both the anchor and the selection, and the list still takes the focus.
void select_changes_row(SelvorApp &app, const std::optional<std::string> &key) {
  auto &view = panel(app).view;
  view.keyboard_anchor = key;
  view.selected_row_key = key;
  shell::focus_field(app.shell, field(FieldKind::GitChanges));
}

void open_stash_dialog(SelvorApp &app, std::uint8_t mode) {
  auto &git = panel(app);
  close_git_menus(git);
  dismiss_git_picker(app);
  // The field's text and the panel's copy are both emptied, so a message from an earlier dialog
  // can't come back.
  app.shell.field_texts[FieldKind::GitStashMessage].clear();
  git.stash_message.clear();
  git.stash_dialog = mode;
  shell::focus_field(app.shell, field(FieldKind::GitStashMessage));
}

void choose_view_option(SelvorApp &app, ViewOption option) {
  auto &prefs = app.settings.git_panel;
  // Says whether the value differed, so that choosing the current view or grouping again ends
  // without a refresh or a save. The two sort options don't use it and always go on.
  auto set = [](auto &field, auto value) {
    if (field == value)
      return false;
    field = value;
    return true;
  };
  bool changed = true;
  switch (option) {
  case ViewOption::list:
    changed = set(prefs.tree_view, false);
    break;
  case ViewOption::tree:
    changed = set(prefs.tree_view, true);
    break;
  case ViewOption::sort_path:
    prefs.sort_by = GitSortBy::path;
    break;
  case ViewOption::sort_name:
    prefs.sort_by = GitSortBy::name;
    break;
  case ViewOption::group_none:
    changed = set(prefs.group_by, GitGroupBy::none);
    break;
  case ViewOption::group_status:
    changed = set(prefs.group_by, GitGroupBy::status);
    break;
  case ViewOption::group_staging:
    changed = set(prefs.group_by, GitGroupBy::staging);
    break;
  }
  if (!changed)
    return;
  auto &git = panel(app);
  // The panel works from its own copy of the settings, which changes_menu_state reads for the
  // grouping, so it must be renewed before the refresh asked for below.
  git.prefs = prefs;
  if (auto &page = git.project_diff)
    follow_diff_defaults(*page, prefs.diff_split, prefs.word_diff);
  git.refresh_full_requested = true;
  if (app.services.storage)
    app.services.storage->save_profile_tree(app);
}

void set_remote_pick_verb(SelvorApp &app, const char *verb) {
  panel(app).view.remote_pick_verb = verb;
}

} // namespace selvor::collection_git
