/*
 * Moves a tab strip's hover highlight through one animation record: hover_tab and leave_tab_strip
 * set where it goes, while tab_hover_value and tab_hover_running read it for a given time.
 */
#include "features/request/panels/tab_hover.h"

#include "shell/animations.h"

namespace selvor::panels {

std::array<float, 3> tab_hover_value(const shell::AnimationRecord &r, gui::Instant now) {
  if (!r.set)
    return {0, 0, 0};
  return shell::eased_record_value(r, now, shell::indicator_duration);
}

bool tab_hover_running(const shell::AnimationRecord &r, gui::Instant now) {
  return r.start && now - *r.start < shell::indicator_duration;
}

bool hover_tab(shell::AnimationRecord &r, std::array<float, 3> target, gui::Instant now) {
  if (!r.set) {
    r.start.reset();
    r.start_value = r.target = target;
    r.set = true;
    return true;
  }
  if (r.target == target)
    return false;
  // Read before the target and start change, so a slide cut short goes on from where the highlight
  // stands instead of jumping.
  r.start_value = tab_hover_value(r, now);
  r.target = target;
  r.start = now;
  return true;
}

bool leave_tab_strip(shell::AnimationRecord &r, gui::Instant now) {
  const std::array<float, 3> target{r.target[0], r.target[1], 0};
  if (!r.set) {
    r.start.reset();
    r.start_value = r.target = target;
    r.set = true;
    return true;
  }
  if (r.target[2] == 0)
    return false;
  r.start_value = tab_hover_value(r, now);
  r.target = target;
  r.start = now;
  return true;
}

} // namespace selvor::panels
