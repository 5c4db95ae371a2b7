/*
 * Draws an on/off switch from its logical state and, while one runs, its animation. The position
 * comes from the record under the key in the shell's animation state, which is read but not
 * changed; each render asks for the next frame until the duration has passed.
 */
#include "ui/rows/switch_track.h"

#include "app/shell/animations.h"
#include "gui/window/window.h"

#include <algorithm>

namespace selvor::ui {

namespace {

// Mixes the colour and then sets the alpha separately: from 1 to 0.3 at q = 0.5 gives 0.65.
gui::Hsla blend(gui::Hsla from, gui::Hsla to, float q, float alpha_to) {
  gui::Hsla mixed = from.towards(to, q);
  return mixed.with_alpha(from.a + (alpha_to - from.a) * q);
}

} // namespace

gui::Div switch_track(std::string id, const std::string &key, bool on,
                      const shell::ShellState &shell, gui::Window &window, const ShellColors &c) {
  const gui::Instant now = window.now();
  float p = on ? 1.f : 0.f;
  auto it = shell.animations.switch_animations.find(key);
  // A record aimed at the other state is ignored. The exact comparison works because both sides
  // are expected to be 0 or 1.
  if (it != shell.animations.switch_animations.end() && it->second.target[0] == p) {
    p = shell::animated_value(shell, key, on, now);
    if (it->second.start && now - *it->second.start < shell::switch_duration)
      window.request_animation_frame();
  }
  // Colours and opacity use the clamped value, while the knob margin uses p itself. The knob
  // travels 14 px: 32 less 2 of border, 4 of padding and its own 12.
  const float q = std::clamp(p, 0.f, 1.f);
  // Built before the id is moved away below.
  std::string knob = id + "-knob";
  return gui::div()
      .id(std::move(id))
      .w(32)
      .h(20)
      .flex_none()
      .rounded(9999)
      .border(1)
      .pl(2)
      .pr(2)
      .flex_row()
      .items_center()
      .bg(blend(c.element_hover, c.text_accent, q, 0.45f))
      .border_color(blend(c.border, c.text_accent, q, 0.3f))
      .child(gui::div()
                 .id(std::move(knob))
                 .size(12)
                 .flex_none()
                 .rounded(9999)
                 .bg(c.text)
                 .ml(14 * p)
                 .opacity(0.5f + 0.5f * q));
}

} // namespace selvor::ui
