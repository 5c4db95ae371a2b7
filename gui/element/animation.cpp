#include "gui/element/animation.h"

#include "gui/window/window.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace gui {

float linear(float t) { return t; }
float ease_out_quint(float t) { return 1 - std::pow(1 - t, 5.f); }
float ease_in_out(float t) { return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2; }

namespace {
struct AnimationState {
  std::optional<Instant> start;
};
} // namespace

layout::NodeId AnimationElement::request_layout(Window &window) {
  // Progress is read before layout so that an animated width takes part in it.
  window.push_element_id(id_);
  auto &state = window.element_state<AnimationState>(window.current_global_id());
  Instant now = window.now();
  if (!state.start)
    state.start = now;
  Duration elapsed = now - *state.start;
  size_t part = 0;
  float progress = 1;
  running_ = false;
  for (; part < parts_.size(); ++part) {
    auto d = parts_[part].duration;
    bool last = part + 1 == parts_.size();
    if (d.count() <= 0)
      continue;
    if (last && parts_[part].repeat) {
      elapsed = Duration(elapsed.count() % d.count());
      progress = static_cast<float>(elapsed.count()) / static_cast<float>(d.count());
      running_ = true;
      break;
    }
    if (elapsed < d) {
      progress = static_cast<float>(elapsed.count()) / static_cast<float>(d.count());
      running_ = true;
      break;
    }
    elapsed -= d;
  }
  if (part >= parts_.size()) {
    part = parts_.empty() ? 0 : parts_.size() - 1;
    progress = 1;
  }
  if (!parts_.empty())
    progress = parts_[part].easing(std::clamp(progress, 0.f, 1.f));
  style_ = {};
  if (fn_)
    fn_(style_, progress, part);
  window.pop_element_id();
  node_ = child_->request_layout(window);
  if (style_.width)
    window.layout_tree().set_width_and_basis(node_, layout::Length::px(*style_.width));
  if (style_.max_width)
    window.layout_tree().set_max_width(node_, layout::Length::px(*style_.max_width));
  return node_;
}

void AnimationElement::prepaint(Point parent_origin, Window &window) {
  window.push_element_id(id_);
  if (running_)
    window.request_animation_frame();
  auto b = window.layout_tree().box(node_);
  bounds_ = {{parent_origin.x + b.x, parent_origin.y + b.y}, {b.width, b.height}};
  child_->prepaint(parent_origin, window);
  window.pop_element_id();
}

void AnimationElement::paint(Window &window) {
  window.push_element_id(id_);
  auto &scene = window.paint_scene();
  bool layer = style_.opacity < 1;
  bool moved = !style_.transform.is_identity();
  if (layer)
    scene.push(PushOpacity{style_.opacity});
  if (moved)
    scene.push(PushTransform{style_.transform.about(bounds_.center())});
  child_->paint(window);
  if (moved)
    scene.push(PopTransform{});
  if (layer)
    scene.push(PopOpacity{});
  window.pop_element_id();
}

} // namespace gui
