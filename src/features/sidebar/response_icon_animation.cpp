/*
 * Computes an icon's opacity and transform from the progress alone, so any frame can be drawn
 * without the one before.
 */
#include "features/sidebar/response_icon_animation.h"

#include <algorithm>
#include <cmath>

namespace selvor::ui {

void response_icon_style(gui::AnimatedStyle &s, float p, bool repeating, IconTurn turn) {
  constexpr float pi = 3.1415927f, half_pi = 1.5707964f;
  if (repeating) {
    // Opacity is 1 at `p` 0 and 1, and 0.35 at 0.5, so repeats join smoothly.
    s.opacity = 0.35f + 0.65f * (0.5f + 0.5f * std::cos(2 * pi * p));
    return;
  }
  const float b = p - 1;
  // Runs from 0 at `p` 0 to 1 at `p` 1, passing about 1.15 near `p` 0.54; there the rotation
  // swings slightly past zero too.
  const float c = 1 + 3.2f * b * b * b + 2.2f * b * b;
  float rotation = 0, scale = c;
  if (turn == IconTurn::half) {
    rotation = (1 - c) * pi;
    scale = 0.8f + 0.2f * c;
  } else if (turn == IconTurn::quarter) {
    rotation = (1 - c) * half_pi;
  }
  s.transform = gui::Transform::scale(scale, scale).then(gui::Transform::rotate(rotation));
  s.opacity = std::min(3 * p, 1.f);
}

} // namespace selvor::ui
