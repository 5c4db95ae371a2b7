#pragma once

#include "app/shell/shell_state.h"

namespace selvor::shell {

// Escape closes one thing per press, the first open one in the window's order: git dialogs,
// modals, then progress and prompts, then the pickers; then a send in flight is cancelled, the
// menus close, and at last the text field loses the focus. False when nothing was left.
bool escape_one(ShellState &s);

} // namespace selvor::shell
