/*
 * Draws the switch from one number, so an animation only has to vary `on`. A reader hears it as
 * checked from 0.5 up.
 */
#include "components/switch_track.h"

#include <algorithm>
#include <utility>

namespace selvor::components {

namespace {

// Alpha is eased apart from the colour: from 0.25 towards 0.45, a `q` of 0.5 gives 0.35.
gui::Hsla blend(gui::Hsla from, gui::Hsla to, float q, float alpha_to) {
  gui::Hsla mixed = from.towards(to, q);
  return mixed.with_alpha(from.a + (alpha_to - from.a) * q);
}

} // namespace

gui::Div switch_track(std::string id, float on, const ShellColors &c) {
  const float q = std::clamp(on, 0.f, 1.f);
  // Built before `id` is moved away below.
  std::string knob = id + "-knob";
  return gui::div()
      .id(std::move(id))
      .accessible({.role = gui::AccessRole::check_box, .checked = on >= 0.5f})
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
                 .ml(14 * on)
                 .opacity(0.5f + 0.5f * q));
}

} // namespace selvor::components
