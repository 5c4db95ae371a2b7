#pragma once

#include "shell/shell_state.h"

namespace selvor::shell {

// Makes `field` the focused field with the caret after its text.
void focus_field(ShellState &s, FieldId field);
// No field focused; the pending edits are dropped.
void drop_focus(ShellState &s);
// A page or picker opening takes the keys from the focused field (none: from a control, whose
// ring the window gives back): the field has them back once it closes, if nothing else took
// them meanwhile.
void keep_field_to_return(ShellState &s);
void return_to_kept_field(ShellState &s);
// Unfolds every folded response row: a new body, a sent or opened request starts unfolded.
void unfold_response_rows(ShellState &s);
// The URL field of the active request tab, caret at its start; no field for other tabs.
void focus_active_tab(ShellState &s);

// Closes every menu, context menu and pop-up; true when anything was open.
bool dismiss_overlays(ShellState &s);
// Closes the pop-up menus alone (a context menu with its delete question too), which lie
// above every panel; true when one was open.
bool close_pop_up_menus(ShellState &s);

void toggle_method_menu(ShellState &s);
void toggle_code_language_menu(ShellState &s);
void toggle_collection_menu(ShellState &s);
void toggle_auth_type_menu(ShellState &s);
void toggle_body_mode_menu(ShellState &s);
void toggle_app_menu(ShellState &s);
void toggle_env_collection_picker(ShellState &s);
void toggle_env_folder_picker(ShellState &s);

// `now_ms`: wall-clock milliseconds since the Unix epoch, for expiring cookies.
void select_request_panel(ShellState &s, std::uint8_t panel, std::int64_t now_ms);
void set_script_tab(ShellState &s, std::uint8_t tab);
void set_vars_tab(ShellState &s, std::uint8_t tab);

} // namespace selvor::shell
