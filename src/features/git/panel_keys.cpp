/*
 * Turns key presses into git panel actions and keeps the changes list's keyboard selection.
 * handle_git_panel_key tries its cases in a fixed order: a list out of sight, a git question, open
 * menus, the Ctrl+G chord, tab digits, commit keys, the focused field's keys, then the project
 * diff and the graph. The first case that takes the key returns a name, and an empty result lets
 * the key go on. The selection is stored as a row key rather than an index, so each action looks
 * the row up again through current_changes_row after folds and refreshes. The Focus Git Panel
 * shortcut has its own entry point, which may change the layout before it moves the focus.
 */
#include "features/git/panel_keys.h"

#include "app/keymap_runtime.h"
#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/services/text_input_services.h"
#include "domain/git/changes_rows.h"
#include "features/git/diff/project_diff_actions.h"
#include "features/git/diff/project_diff_load.h"
#include "features/git/git_menus.h"
#include "features/git/git_modals.h"
#include "features/git/git_operations.h"
#include "features/git/git_panel_state.h"
#include "features/git/git_repository_services.h"
#include "features/git/graph/git_graph.h"
#include "features/git/menu_nav.h"
#include "features/git/panel/panel_view_actions.h"
#include "features/git/panel_actions.h"
#include "features/sync/sync.h"
#include "gui/core/app.h"
#include "gui/exec/foreground_executor.h"
#include "gui/keymap/key_context.h"
#include "gui/keymap/keymap.h"
#include "keymap/key_shortcut.h"
#include "keymap/shortcut_table.h"
#include "shell/app_menu_rows.h"
#include "shell/focus.h"
#include "shell/overlay_state.h"

#include <algorithm>
#include <chrono>
#include <span>
#include <vector>

namespace selvor::collection_git {

namespace {

using ChangesKind = ChangesRow::Kind;

// Reads the foreground executor's clock. Without a gui app both ends of a chord get the same
// default instant, so the elapsed time is zero and the chord counts as in time.
gui::Instant panel_keys_now_of(const SelvorApp &app) {
  const auto &git = panel(app);
  return git.gui_app ? git.gui_app->foreground().now() : gui::Instant{};
}

bool focused(const SelvorApp &app, FieldKind kind) {
  return app.shell.focus.focused_field.kind == kind;
}

// The anchor is the fixed end of a Shift range. With keep_anchor an existing anchor stays:
// Shift+Down from row 2 to row 4 leaves it on row 2. Without an anchor, or on a plain move, it
// follows the selection.
void set_selection(SelvorApp &app, std::optional<std::string> key, bool keep_anchor) {
  auto &view = panel(app).view;
  if (!keep_anchor || !view.keyboard_anchor)
    view.keyboard_anchor = key;
  // The key is moved only here, after the anchor has taken its copy.
  view.selected_row_key = std::move(key);
}

// Scrolls only when the selected row is not wholly in view, counting 28 units a row. Row 10 spans
// 280 to 308, so a viewport of 300 at scroll position 0 has to scroll. A height of 0 leaves only
// the test against the top edge.
void scroll_to_selection(SelvorApp &app) {
  auto current = current_changes_row(app);
  if (!current)
    return;
  auto &view = panel(app).view;
  const auto rows = cached_changes_rows(app);
  // The list must hold as many items as there are rows before it is asked to scroll to a row
  // index.
  if (view.changes_list.item_count() != rows->rows.size())
    view.changes_list.reset(rows->rows.size());
  const float top = view.changes_list.scroll_top();
  const float row_top = 28.f * static_cast<float>(current->first);
  const float height = view.changes_list.viewport_height();
  if (row_top < top || (height > 0 && row_top + 28.f > top + height))
    view.changes_list.scroll_to(current->first);
}

// The files a row stands for: a header gives its whole section, a folder the files below it, an
// entry itself and a placeholder nothing. Staging and discarding both go through here, so they act
// on the same files for the same row.
std::vector<git::StatusEntry> entries_under(SelvorApp &app, const ChangesRow &row) {
  const auto &git = panel(app);
  if (!git.status)
    return {};
  switch (row.kind) {
  case ChangesKind::section:
    return section_entries(app, row.section);
  case ChangesKind::folder:
    return git::entries_under_folder(git.status->entries, git.prefs.group_by, row.section,
                                     row.path);
  case ChangesKind::entry:
    // The row refers to its file by position in the status entries; a position past the end gives
    // no files.
    if (row.entry < git.status->entries.size())
      return {git.status->entries[row.entry]};
    return {};
  case ChangesKind::placeholder:
    break;
  }
  return {};
}

// Sections are kept in a vector and added only when absent, so one erase is enough to open them
// again. Folders go by a key made from section and path, since the same folder can appear in more
// than one section.
void set_collapsed(SelvorApp &app, const ChangesRow &row, bool collapse) {
  auto &view = panel(app).view;
  if (row.kind == ChangesKind::section) {
    auto &list = view.collapsed_sections;
    const auto it = std::find(list.begin(), list.end(), row.section);
    if (collapse && it == list.end())
      list.push_back(row.section);
    if (!collapse && it != list.end())
      list.erase(it);
  } else if (row.kind == ChangesKind::folder) {
    const auto key = folder_fold_key(row.section, row.path);
    if (collapse)
      view.folded_folders.insert(key);
    else
      view.folded_folders.erase(key);
  }
}

// A section's state is read from the view, a folder's from the flag its row carries. Entries and
// placeholders are never collapsed.
bool row_collapsed(SelvorApp &app, const ChangesRow &row) {
  const auto &view = panel(app).view;
  if (row.kind == ChangesKind::section)
    return std::find(view.collapsed_sections.begin(), view.collapsed_sections.end(), row.section) !=
           view.collapsed_sections.end();
  return row.kind == ChangesKind::folder && row.folded;
}

// The folder or section header a row sits under.
std::optional<std::string> parent_key(SelvorApp &app, std::size_t index) {
  // Walks upwards from the row, so the nearest match wins. For a file src/app/a.cpp at depth 2 the
  // parent is the folder src/app at depth 1; a file with no such folder above it reaches its
  // section header. Index 0 has nothing above it and gives none.
  const auto rows = cached_changes_rows(app);
  const auto &row = rows->rows[index];
  for (std::size_t i = index; i-- > 0;) {
    const auto &r = rows->rows[i];
    // The added slash keeps the folder src/app from passing as the parent of
    // src/application/x.cpp.
    if (r.kind == ChangesKind::folder && r.section == row.section && r.depth + 1 == row.depth &&
        row.path.starts_with(r.path + "/"))
      return changes_row_key(r);
    if (r.kind == ChangesKind::section && r.section == row.section)
      return changes_row_key(r);
  }
  return std::nullopt;
}

// Stage (true) or unstage (false) when the keystroke is bound to the keymap's stage or unstage
// action at the window's root.
std::optional<bool> stage_binding(const SelvorApp &app, const gui::Keystroke &k) {
  const auto *g = panel(app).gui_app;
  if (!g)
    return std::nullopt;
  // The keymap is matched against the default context and the Workspace root only, so a binding
  // limited to a deeper context does not count here.
  std::vector<gui::KeyContext> path{gui::KeyContext::with_defaults()};
  if (auto root = gui::KeyContext::parse("Workspace"))
    path.push_back(*root);
  for (const auto *binding : g->keymap().match(std::span(&k, 1), path).bindings) {
    // The first matched binding that names either action decides; other actions on the same
    // keystroke are passed over.
    if (binding->action().name() == "selvor::GitStageEntry")
      return true;
    if (binding->action().name() == "selvor::GitUnstageEntry")
      return false;
  }
  return std::nullopt;
}

// Ctrl+Alt+C: the file's absolute path, or with Shift the path as git printed it.
void copy_entry_path(SelvorApp &app, const ChangesRow &row, bool relative) {
  const auto &git = panel(app);
  if (row.kind != ChangesKind::entry || !git.status)
    return;
  // A root that already ends in a slash gets no second one: "/" and "a.txt" give "/a.txt", while
  // "/repo" gives "/repo/a.txt".
  const std::string &root = git.status->root;
  copy_text_to_clipboard(app, relative              ? row.path
                              : root.ends_with('/') ? root + row.path
                                                    : root + "/" + row.path);
}

// Returns true when the list takes the key, even if no row is selected and nothing happens, so
// that later handlers do not act on it. The Ctrl+Alt keys and the keymap's bindings must be tested
// before the general refusal of Ctrl and platform keys.
bool changes_key(SelvorApp &app, const gui::Keystroke &k) {
  const auto &m = k.modifiers;
  const std::string &key = k.key;
  if (m.control && m.alt && (key == "y" || key == "c")) {
    if (auto current = current_changes_row(app)) {
      if (key == "y")
        toggle_entries_staging(app, entries_under(app, current->second));
      else
        copy_entry_path(app, current->second, m.shift);
    }
    return true;
  }
  // A bound key has a set direction, unlike Ctrl+Alt+Y and Space, which toggle. An empty set of
  // paths is not queued, but the key is still taken.
  if (auto stage = stage_binding(app, k)) {
    if (auto current = current_changes_row(app))
      if (auto paths = entry_paths(entries_under(app, current->second)); !paths.empty())
        queue_staging(app, std::move(paths), *stage);
    return true;
  }
  // Remaining Ctrl and platform combinations are left to the handlers after the list.
  if (m.control || m.platform)
    return false;
  if ((key == "up" || key == "down") && !m.alt) {
    move_changes_selection(app, key == "up" ? Motion::up : Motion::down, m.shift);
    return true;
  }
  if (key == "home" || key == "end") {
    move_changes_selection(app, key == "home" ? Motion::first : Motion::last, m.shift);
    return true;
  }
  if (key == "tab") {
    focus_commit_message(app);
    return true;
  }
  // Each press undoes one thing: first the range selection, then an open picker or menu, and only
  // then the list's focus.
  if (key == "escape") {
    auto &git = panel(app);
    auto &view = git.view;
    if (!view.range_selection.empty())
      view.range_selection.clear();
    else if (git.picker_open || any_git_popover_open(git))
      close_git_menus(git);
    else
      app.shell.focus.focused_field = FieldId::none();
    return true;
  }
  // These keys need a selected row. Any other key is refused before the lookup, so it can go on to
  // the project diff or the graph.
  static constexpr std::string_view row_keys[] = {"left",  "right",  "enter",
                                                  "space", "delete", "backspace"};
  if (std::find(std::begin(row_keys), std::end(row_keys), key) == std::end(row_keys))
    return false;
  auto current = current_changes_row(app);
  if (!current)
    return true;
  // The names refer to the copy held in current, so the row stays valid while the code below folds
  // sections or changes the selection.
  const auto &[index, row] = *current;
  // Left folds an open section or folder. On a folded one, or on a file, it moves to the parent
  // row instead, so repeated presses climb to the section header.
  if (key == "left") {
    if ((row.kind == ChangesKind::section || row.kind == ChangesKind::folder) &&
        !row_collapsed(app, row))
      set_collapsed(app, row, true);
    else if (auto parent = parent_key(app, index))
      set_selection(app, parent, false);
    scroll_to_selection(app);
  } else if (key == "right") {
    // Right only unfolds; on a file or an open folder it changes nothing but still scrolls the
    // selection into view.
    if ((row.kind == ChangesKind::section || row.kind == ChangesKind::folder) &&
        row_collapsed(app, row))
      set_collapsed(app, row, false);
    scroll_to_selection(app);
  } else if (key == "enter") {
    if (row.kind == ChangesKind::entry && m.alt)
      open_file_diff(app, row.path);
    else if (row.kind == ChangesKind::entry)
      open_entry_click_target(app, row.path, false);
    else
      set_collapsed(app, row, !row_collapsed(app, row));
  } else if (key == "space") {
    // Shift+Space stages everything between the anchor and the selected row and never unstages. If
    // the anchor is unset or its row is no longer listed, the range is just the selected row.
    if (m.shift) {
      const auto rows = cached_changes_rows(app);
      std::size_t other = index;
      auto &view = panel(app).view;
      if (view.keyboard_anchor)
        for (std::size_t i = 0; i < rows->rows.size(); ++i)
          if (changes_row_key(rows->rows[i]) == *view.keyboard_anchor)
            other = i;
      std::vector<git::StatusEntry> range;
      // The selection may be above or below the anchor: anchor 5 and selection 2 cover rows 2 to
      // 5. Only entry rows add files, so a header inside the range does not pull in its whole
      // section.
      for (std::size_t i = std::min(index, other); i <= std::max(index, other); ++i)
        if (rows->rows[i].kind == ChangesKind::entry)
          for (auto &e : entries_under(app, rows->rows[i]))
            range.push_back(std::move(e));
      queue_staging(app, entry_paths(range), true);
    } else {
      toggle_entries_staging(app, entries_under(app, row));
    }
  } else if (row.kind == ChangesKind::entry) {
    // Only Delete and Backspace are left at this point. They ask for the discard rather than doing
    // it here.
    ask_discard(app, entry_paths(entries_under(app, row)));
  } else if (row.kind == ChangesKind::section) {
    ask_discard_section(app, row.section);
  } else if (row.kind == ChangesKind::folder) {
    ask_discard(app, entry_paths(entries_under(app, row)));
  }
  return true;
}

// Handles the key after Ctrl+G. It looks at Shift but not at Ctrl, so Ctrl+G pressed twice
// fetches. A result of false sends the key on to its ordinary meaning.
bool chord_key(SelvorApp &app, const gui::Keystroke &k) {
  const std::string &key = k.key;
  const bool shift = k.modifiers.shift;
  if (key == "d")
    open_uncommitted_diff(app);
  else if (key == "g")
    start_fetch(app, false);
  else if (key == "up" && !shift)
    start_push(app, std::nullopt);
  else if (key == "up")
    ask_force_push(app);
  else if (key == "down")
    start_pull(app, shift);
  else if (key == "backspace")
    ask_discard_section(app, shift ? "Untracked" : "Tracked");
  else
    return false;
  return true;
}

// The surfaces in front of the panel: while one is open the panel's shortcut is not for it.
bool modal_surface_open(const SelvorApp &app) {
  const auto &o = app.shell.overlays;
  const auto &sync = app.services.git_sync;
  return o.settings_open || (sync && sync->sync_dialog_open(app)) || o.theme_selector_open ||
         o.workspace_switcher_open || o.project_picker_open || o.feedback_open ||
         app.layout.env_panel_open || o.open_collection_choice ||
         panel(app).credential_prompt.has_value() || o.commit_modal_open ||
         shell::stash_modal_shown(app) || o.remote_log_open;
}

} // namespace

std::optional<std::string_view> handle_focus_git_panel_key(SelvorApp &app,
                                                           const gui::KeyDownEvent &e) {
  // The shortcut is looked up with the user's overrides on every press, so a changed binding
  // applies at once. Without a keymap the key is not this shortcut.
  if (!app.keymap || !keystroke_matches_event(
                         shortcut_for_action(app.keymap->shortcut_overrides, 29), e.keystroke))
    return std::nullopt;
  if (modal_surface_open(app))
    return handle_project_diff_key(app, e);
  // The second press gives the focus back. The text input service does it when there is one, since
  // it also handles the input; otherwise the shell's focus is dropped directly.
  if (focused(app, FieldKind::GitChanges)) {
    if (app.services.text_input)
      app.services.text_input->blur_focused_input(app);
    else
      shell::drop_focus(app.shell);
    return "leave_git_changes";
  }
  auto &git = panel(app);
  // A panel docked anywhere but on the right sits in the sidebar, so being open is not enough: the
  // sidebar must be expanded too.
  const bool right = git.prefs.dock == GitPanelDock::right;
  bool shown = false;
  if (!git.panel_open) {
    app.services.git->set_git_panel_open(app, true);
    if (!right)
      app.layout.sidebar_collapsed = false;
    shown = true;
  } else if (!right && app.layout.sidebar_collapsed) {
    app.layout.sidebar_collapsed = false;
    shown = true;
  }
  // Only a press that changed the layout ends a running panel drag and saves the profile; a press
  // that merely moves the focus writes nothing.
  if (shown) {
    app.layout.panel_drag.reset();
    if (app.services.storage)
      app.services.storage->save_profile_tree(app);
  }
  // The focus comes last, when the panel is visible, because handle_git_panel_key takes it away
  // from a changes list that is out of sight.
  focus_changes_list(app);
  return "focus_git_changes";
}

// Finds the row by its key and returns a copy with its present index. None means no status, no
// selection, or a selected row that is no longer listed, for instance one inside a folder that was
// folded.
std::optional<std::pair<std::size_t, ChangesRow>> current_changes_row(SelvorApp &app) {
  const auto &git = panel(app);
  if (!git.status || !git.view.selected_row_key)
    return std::nullopt;
  const auto rows = cached_changes_rows(app);
  for (std::size_t i = 0; i < rows->rows.size(); ++i)
    if (changes_row_key(rows->rows[i]) == *git.view.selected_row_key)
      return std::pair{i, rows->rows[i]};
  return std::nullopt;
}

// Moves stop at the ends and do not wrap: with 5 rows, Down on row 4 stays on row 4. With no
// selection Down starts at the first row and Up at the last.
void move_changes_selection(SelvorApp &app, Motion motion, bool extend) {
  const auto rows = cached_changes_rows(app);
  // Must come before the subtraction below, which would wrap to a huge index for an empty list.
  if (rows->rows.empty())
    return;
  const std::size_t last = rows->rows.size() - 1;
  const auto current = current_changes_row(app);
  std::size_t index = 0;
  switch (motion) {
  case Motion::down:
    index = current ? std::min(current->first + 1, last) : 0;
    break;
  case Motion::up:
    index = current ? (current->first == 0 ? 0 : current->first - 1) : last;
    break;
  case Motion::first:
    index = 0;
    break;
  case Motion::last:
    index = last;
    break;
  }
  // Without a git status the key stays empty, which clears the selection instead of selecting a
  // row.
  std::optional<std::string> key;
  if (panel(app).status)
    key = changes_row_key(rows->rows[index]);
  set_selection(app, key, extend);
  scroll_to_selection(app);
}

void select_panel_tab(SelvorApp &app, bool history) {
  auto &git = panel(app);
  // The Changes tab's refreshes read no history, so what the History tab last showed may miss
  // commits made since: it is read again with the full refresh.
  if (history && !git.history_tab)
    git.history_loaded = false;
  // Set after the test above, which needs the old tab to tell a switch to History from a second
  // press on it.
  git.history_tab = history;
  close_git_menus(git.view);
  git.refresh_full_requested = true;
  // On the History tab the plain digits switch tabs only while no field has the focus, so a
  // focused field is left here.
  if (history && app.shell.focus.focused_field != FieldId::none())
    shell::drop_focus(app.shell);
  // A History row opens its commit in the main area, which the settings page would cover.
  if (history && app.shell.overlays.settings_open) {
    shell::toggle_settings(app.shell);
    app.shell.settings_section = 0;
  }
}

// Sets the tab directly rather than through select_panel_tab, so it asks for no refresh and closes
// no menu. A selection that is still listed is kept; otherwise the first row is selected so the
// arrows have a start.
void focus_changes_list(SelvorApp &app) {
  panel(app).history_tab = false;
  shell::focus_field(app.shell, field(FieldKind::GitChanges));
  if (!current_changes_row(app))
    move_changes_selection(app, Motion::first, false);
}

// The large editor is closed first, so the message field has the last word on where the focus
// goes.
void focus_commit_message(SelvorApp &app) {
  close_commit_editor(app);
  shell::focus_field(app.shell, field(FieldKind::GitCommitMessage));
}

std::optional<std::string_view> handle_git_panel_key(SelvorApp &app, const gui::KeyDownEvent &e) {
  auto &git = panel(app);
  const auto &k = e.keystroke;
  const auto &m = k.modifiers;
  // A narrower test than modal_surface_open: these are the dialogs that hold back menu navigation
  // and the focused field's keys further down.
  const bool modal = app.shell.overlays.commit_modal_open || shell::stash_modal_shown(app) ||
                     app.shell.overlays.remote_log_open;
  // The panel's keys belong to the visible panel and to its own fields: a key typed into any
  // other field, or under a dialog, is that field's or that dialog's.
  const bool panel_seen =
      git.panel_open && (git.prefs.dock == GitPanelDock::right || !app.layout.sidebar_collapsed);
  // A changes list that went out of sight (the sidebar collapsed, the panel closed) lets the key
  // go: it must not move or stage rows the user cannot see.
  if (!panel_seen && focused(app, FieldKind::GitChanges)) {
    if (app.services.text_input)
      app.services.text_input->blur_focused_input(app);
    else
      shell::drop_focus(app.shell);
    return handle_project_diff_key(app, e);
  }
  const auto focus = app.shell.focus.focused_field;
  const bool in_lists =
      focused(app, FieldKind::GitChanges) || focused(app, FieldKind::GitCommitMessage);
  // True when the panel is visible, nothing lies in front of it, and the focus is in the list, in
  // the message or nowhere.
  const bool panel_keys = panel_seen && !modal_surface_open(app) && (focus.is_none() || in_lists);
  // A git question in front takes Enter; the panel's other keys wait behind it.
  if (panel_keys && shell::git_confirmation_shown(app)) {
    if (k.key == "enter") {
      shell::confirm_git_confirmation(app);
      return "confirm_git_action";
    }
    return handle_project_diff_key(app, e);
  }
  // Open menus are asked before the chord and the list, so arrows and Enter go to the menu while
  // one is open.
  if (!modal &&
      handle_menu_nav_key(app, {k.key, m.control, m.alt, m.platform}, any_git_popover_open(git)))
    return "menu_nav";
  // An armed chord waits through key presses typed elsewhere.
  const bool chord_keys = panel_keys && !git.confirmation;
  // The second key of a Ctrl+G chord, within 2 s of the first.
  if (chord_keys)
    if (auto at = std::exchange(git.view.chord_at, std::nullopt))
      if (panel_keys_now_of(app) - *at < std::chrono::seconds(2) && chord_key(app, k))
        return "git_chord";
  // The exchange above disarms the chord whatever the second key was, so an unrelated key ends it
  // and is then handled as usual. Ctrl+G, then G one second later, fetches; Ctrl+G again after
  // three seconds arms a new chord here.
  if (chord_keys && k.key == "g" && m.control && !m.alt && !m.shift && !m.platform) {
    git.view.chord_at = panel_keys_now_of(app);
    return "git_chord_start";
  }
  // The plain digits switch the tabs from the changes list or the History tab, as the tabs'
  // tooltips say; in the commit message they are typed like every other character. Ctrl+1 and
  // Ctrl+2 stay the tab strip's, like Ctrl+3 to Ctrl+9.
  const bool tab_keys = focused(app, FieldKind::GitChanges) ||
                        (git.history_tab && app.shell.focus.focused_field == FieldId::none());
  if (git.panel_open && tab_keys && (k.key == "1" || k.key == "2") && !m.control && !m.alt &&
      !m.platform) {
    select_panel_tab(app, k.key == "2");
    return "select_panel_tab";
  }
  if (panel_keys && in_lists && !m.alt && !m.platform) {
    // Ctrl+Space stages every entry, and with Shift unstages them.
    if (k.key == "space" && m.control) {
      stage_all_entries(app, !m.shift);
      return "stage_all_entries";
    }
    // Plain Ctrl+Enter commits here only from the changes list; from the message it is not taken
    // by this test. With Shift either field amends, and the amend flag has to be set before the
    // commit starts.
    if (k.key == "enter" && m.control && (m.shift || focused(app, FieldKind::GitChanges))) {
      if (m.shift)
        set_commit_amend(app, true);
      start_commit(app);
      return m.shift ? "amend_last_commit" : "start_commit";
    }
  }
  // Shift+Escape opens the commit dialog only when the panel has nothing open. Otherwise it falls
  // through, and in the list it closes things like a plain Escape.
  if (panel_keys && in_lists && k.key == "escape" && m.shift && !m.control && !m.platform &&
      !app.services.git->panel_has_open_state(app)) {
    if (m.alt) {
      toggle_commit_editor_size(app);
      return "toggle_commit_editor_size";
    }
    open_commit_modal(app);
    return "open_commit_modal";
  }
  // Under a git modal the panel's lists and message keys wait: the commit modal edits the same
  // message, and its Escape closes the modal instead of moving to the hidden changes list.
  if (!modal && focused(app, FieldKind::GitChanges) && changes_key(app, k))
    return "changes_key";
  // Tab and Shift+Tab leave the message for the window's next and previous controls, as from
  // every field: sent to the changes list, whose Tab comes back, they went round for ever.
  if (!modal && focused(app, FieldKind::GitCommitMessage)) {
    // Alt+Up leaves the message at once. Escape leaves it only when no panel state, question or
    // large editor is open, since those have the first claim on Escape.
    const bool back = (k.key == "up" && m.alt) ||
                      (k.key == "escape" && !app.services.git->panel_has_open_state(app) &&
                       !git.confirmation && !git.commit_editor_open);
    if (back && !m.control) {
      focus_changes_list(app);
      return "focus_changes_list";
    }
  }
  if (auto diff_key = handle_project_diff_key(app, e))
    return diff_key;
  if (handle_graph_key(app, k))
    return "graph_key";
  return std::nullopt;
}

} // namespace selvor::collection_git
