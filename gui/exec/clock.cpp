/*
 * Reads the standard steady clock as nanoseconds since that clock's own epoch.
 */
#include "gui/exec/clock.h"

namespace gui {

Instant SystemClock::now() const {
  return {
      std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch())};
}

} // namespace gui
