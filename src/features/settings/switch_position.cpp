/*
 * Works out where to draw a switch's knob from the shared animation records, which it only reads,
 * so drawing a switch leaves them as they were.
 */
#include "features/settings/switch_position.h"

#include "gui/window/window.h"
#include "shell/animations.h"

namespace selvor::ui {

float switch_position(const std::string &key, bool on, const shell::ShellState &shell,
                      gui::Window &window) {
  const gui::Instant now = window.now();
  float p = on ? 1.f : 0.f;
  auto it = shell.animations.switch_animations.find(key);
  // A record aimed at the other value is passed over, so a value changed without a new animation
  // never slides the wrong way.
  if (it != shell.animations.switch_animations.end() && it->second.target[0] == p) {
    p = shell::animated_value(shell, key, on, now);
    if (it->second.start && now - *it->second.start < shell::switch_duration)
      window.request_animation_frame();
  }
  return p;
}

} // namespace selvor::ui
