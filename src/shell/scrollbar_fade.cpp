/*
 * Computes a scrollbar's opacity from a stored fade record and the current time, and redirects
 * that record when the scrollbar is to show or hide. No timer runs here; callers ask for the value
 * at each frame.
 */
#include "shell/scrollbar_fade.h"

#include "input/eased_layout.h"
#include "shell/animations.h"

#include <chrono>

namespace selvor::layout {

float scrollbar_fade_value(const shell::AnimationRecord &fade, gui::Instant now) {
  if (!fade.start)
    return fade.target[0];
  if (now < *fade.start)
    return fade.start_value[0];
  float t = std::chrono::duration<float>(now - *fade.start).count() /
            std::chrono::duration<float>(shell::scrollbar_fade_duration).count();
  if (t >= 1)
    return fade.target[0];
  float from = fade.start_value[0], to = fade.target[0];
  return from + (to - from) * input::ease(t);
}

bool set_scrollbar_visible(shell::AnimationRecord &fade, bool shown, gui::Instant now,
                           bool animations) {
  float target = shown ? 1.f : 0.f;
  if (fade.target[0] == target)
    return false;
  if (!animations) {
    fade.start.reset();
    fade.start_value = fade.target = {target, 0, 1};
    return true;
  }
  // Starts from the value seen now, so a reversal does not jump: hiding at 0.4 stays at 0.4
  // through the delay, then falls to 0.
  fade.start_value = {scrollbar_fade_value(fade, now), 0, 1};
  fade.target = {target, 0, 1};
  fade.start = shown ? now : now + scrollbar_hide_delay;
  return true;
}

} // namespace selvor::layout
