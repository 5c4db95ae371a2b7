#pragma once

#include "shell/shell_state.h"

namespace selvor::shell {

// Closes the open pickers (theme selector, workspace and environment switchers, project
// picker) before another opens: only one is shown, and its keys are the ones seen. The theme
// selector closes as cancelled, giving back the theme it previewed over, unless `theme` is off.
void close_switchers(ShellState &s, bool theme = true);

// The title bar's workspace button: a fresh, empty switcher with its search focused.
void open_workspace_switcher(ShellState &s);

} // namespace selvor::shell
