/*
 * Builds the loader icon and, on request, wraps it in a repeating rotation.
 */
#include "components/spinner_icon.h"

#include "gui/element/animation.h"
#include "gui/element/div.h"
#include "gui/element/media.h"

#include <chrono>
#include <numbers>

namespace selvor::components {

gui::AnyElement spinner_icon(gui::ElementId id, bool animate, const ShellColors &c) {
  gui::AnyElement icon = gui::div().id(id).size(13).flex_none().child(
      gui::svg("icons/loader-circle.svg").size(13).color(c.text_accent));
  if (!animate)
    return icon;
  // `id` is copied into the icon above and moved only here, its last use.
  return gui::with_animation(
      std::move(icon), std::move(id), gui::Animation{std::chrono::milliseconds(800)}.repeating(),
      [](gui::AnimatedStyle &s, float t, std::size_t) {
        // `t` runs from 0 to 1, a full turn, so repeats join without a jump.
        s.transform = gui::Transform::rotate(2 * std::numbers::pi_v<float> * t);
      });
}

} // namespace selvor::components
