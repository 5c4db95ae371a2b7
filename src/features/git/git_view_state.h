#pragma once

#include "gui/element/list.h"
#include "gui/exec/clock.h"
#include "gui/geometry/geometry.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::collection_git {

struct ChangesRowList;

// What the git panel's views remember between frames: the selection, folds, open menus and
// the positions of the two lists. The views themselves keep nothing.
struct GitViewState {
  // The changes list's selected row, by its key, so that it survives a rebuild of the rows.
  std::optional<std::string> selected_row_key;
  std::vector<std::string> collapsed_sections;
  // Section name, NUL, folder path.
  std::set<std::string> folded_folders;
  // The paths the last Shift-click on a checkbox staged together, and the path it started at.
  std::vector<std::string> range_selection;
  std::optional<std::string> range_anchor;
  // The row key a Shift motion of the keys extends from.
  std::optional<std::string> keyboard_anchor;

  bool commit_menu_open = false;
  bool stage_menu_open = false;
  bool view_options_open = false;
  // The entry context menu (a path) or the panel menu (a folder or the whole list), at the
  // pointer.
  std::optional<std::string> entry_menu_path;
  bool panel_menu_open = false;
  // The folder row the panel menu was opened on: its section and path.
  std::optional<std::pair<std::string, std::string>> panel_menu_folder;
  // The header's menu of the git-enabled collections.
  bool target_menu_open = false;
  gui::Point menu_position{};
  bool remote_menu_open = false;
  // The remote status button stands in the panel and on an empty diff page: only the one
  // pressed shows the menu.
  bool remote_menu_in_diff_page = false;
  // "fetch" or "push" while the remote menu asks which remote.
  std::optional<const char *> remote_pick_verb;
  // When Ctrl+G was pressed: the next key within 2 s completes the chord.
  std::optional<gui::Instant> chord_at;

  // The History tab's one selection: drawn, set by a press, moved by the keys, opened by Enter.
  std::optional<std::size_t> history_selection;
  bool history_keyboard_selection = false;
  std::size_t history_limit = 500;

  // The changes rows of the last frame, kept while their hash holds.
  std::shared_ptr<const ChangesRowList> changes_rows;

  gui::ListState changes_list = gui::ListState(0);
  gui::ListState history_list = gui::ListState(0);
};

// Every git menu closes before an operation starts and when the overlays are dismissed.
void close_git_menus(GitViewState &view);
bool any_git_menu_open(const GitViewState &view);

} // namespace selvor::collection_git
