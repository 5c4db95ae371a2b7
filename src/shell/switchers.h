#pragma once

#include "shell/shell_state.h"

namespace selvor::shell {

// The title bar's workspace button: a fresh, empty switcher with its search focused.
void open_workspace_switcher(ShellState &s);

} // namespace selvor::shell
