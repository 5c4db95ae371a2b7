/*
 * Builds the title bar menu's card from the row table and wires a press on a row back to the shell
 * state through the frame's updater. The row's command runs on the state first; a quit it asked
 * for is picked up afterwards and handed to the window.
 */
#include "shell/app_menu.h"

#include "app/build_info.h"
#include "components/menu_card.h"
#include "gui/window/window.h"
#include "shell/app_menu_rows.h"

#include <utility>

namespace selvor::ui {

gui::AnyElement render_app_menu(RootFrame &f, gui::Window &window) {
  const ShellColors &c = f.colors;
  auto card =
      components::placed_menu_card("app-menu", 230, {window.is_fullscreen() ? 0.f : 8.f, 36}, c);
  for (const shell::AppMenuRow &row : shell::app_menu_rows()) {
    if (row.separator_before)
      card.child(components::menu_separator(c));
    std::optional<std::string> hint;
    // About has no action to show keys for, so its hint is the version.
    if (row.command == shell::AppMenuCommand::about)
      hint = "v" + std::string(version());
    else if (!row.action.empty() && f.shortcut_label)
      hint = f.shortcut_label(row.action);
    card.child(components::menu_row(
        std::string(row.label), std::string(row.label), hint, c,
        [update = f.update, command = row.command](gui::Window &w) {
          bool quit = false;
          update([&](shell::ShellState &s) {
            shell::run_app_menu_command(s, command);
            // Taken and cleared in one step, so a close request that is turned down leaves no quit
            // pending.
            quit = std::exchange(s.quit_requested, false);
          });
          if (quit)
            w.request_close();
        },
        false));
  }
  return card;
}

} // namespace selvor::ui
