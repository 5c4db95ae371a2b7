/*
 * Sets and clears the copied flag together with the time of the latest copy.
 */
#include "shell/code_copied.h"

namespace selvor::shell {

void mark_code_copied(ShellState &s, gui::Instant now) {
  s.code_copied = true;
  s.code_copied_at = now;
}

bool reset_code_copied(ShellState &s, gui::Instant now) {
  // With copies at 0 s and 1.5 s, a check at 2.05 s sees an age of 0.55 s and keeps the label; one
  // at 3.55 s clears it.
  if (!s.code_copied || !s.code_copied_at || now - *s.code_copied_at < std::chrono::seconds(2))
    return false;
  s.code_copied = false;
  s.code_copied_at.reset();
  return true;
}

} // namespace selvor::shell
