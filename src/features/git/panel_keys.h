#pragma once

#include "features/git/changes_list.h"
#include "gui/window/input_event.h"

#include <optional>
#include <string_view>
#include <utility>

namespace selvor {
struct SelvorApp;
}

// The git panel's own keys: the open git menu, the Ctrl+G chord, the changes list while it
// has the focus and the commit message's way back to it.
namespace selvor::collection_git {

// The name of what took the key, or none when it goes on to the ordinary handling.
std::optional<std::string_view> handle_git_panel_key(SelvorApp &app, const gui::KeyDownEvent &e);
// The Focus Git Panel shortcut: opens (or uncovers) the panel and focuses its changes list, or
// hands the focus back when the list has it. Under a modal surface only the project diff's keys
// may take it. None when the key is not that shortcut.
std::optional<std::string_view> handle_focus_git_panel_key(SelvorApp &app,
                                                           const gui::KeyDownEvent &e);

// The selected row of the changes list, with its index.
std::optional<std::pair<std::size_t, ChangesRow>> current_changes_row(SelvorApp &app);
enum class Motion : std::uint8_t { down, up, first, last };
void move_changes_selection(SelvorApp &app, Motion motion, bool extend);
// The Changes tab (false) or the History tab (true).
void select_panel_tab(SelvorApp &app, bool history);
void focus_changes_list(SelvorApp &app);
void focus_commit_message(SelvorApp &app);

} // namespace selvor::collection_git
