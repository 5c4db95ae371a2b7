#pragma once

#include "app/shell/shell_state.h"

namespace selvor::shell {

// The title bar's workspace button: a fresh, empty switcher with its search focused.
void open_workspace_switcher(ShellState &s);
// The title bar's project button: closes the picker when open, else opens it.
void toggle_project_picker(ShellState &s);

} // namespace selvor::shell
