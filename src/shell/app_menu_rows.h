#pragma once

#include "shell/shell_state.h"

#include <span>
#include <string_view>

namespace selvor::shell {

enum class AppMenuCommand : std::uint8_t {
  about,
  open_collection,
  import_collection,
  open_settings,
  select_theme,
  check_for_updates,
  send_feedback,
  quit,
};

struct AppMenuRow {
  std::string_view label;
  // The app action whose key binding the row shows; empty for none.
  std::string_view action;
  AppMenuCommand command;
  bool separator_before = false;
};

std::span<const AppMenuRow> app_menu_rows();
// Closes the menu, then runs the row's command.
// Quit asks the window to close: the close request of the window decides (a sync before
// closing may hold it).
void run_app_menu_command(ShellState &s, AppMenuCommand command);

// The about modal replaces the menu.
void show_about(ShellState &s);
// Opens the settings overlay on its first page, or closes it when open.
void toggle_settings(ShellState &s);

} // namespace selvor::shell
