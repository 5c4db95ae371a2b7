#pragma once

#include "shell/shell_state.h"

namespace selvor::shell {

// The copy button's "Copied" label turns back this long after the latest copy.
inline constexpr gui::Duration code_copied_reset_delay = std::chrono::milliseconds(2050);

// The snippet went to the clipboard: the button reads "Copied" from `now`.
void mark_code_copied(ShellState &s, gui::Instant now);
// The reset task's check: only a copy at least 2 s old turns back; true when it did.
bool reset_code_copied(ShellState &s, gui::Instant now);

} // namespace selvor::shell
