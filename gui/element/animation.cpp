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

AnimatedStyle AnimationElement::style_at(Duration elapsed, bool &running) const {
  size_t part = 0;
  float progress = 1;
  running = false;
  for (; part < parts_.size(); ++part) {
    auto d = parts_[part].duration;
    bool last = part + 1 == parts_.size();
    if (d.count() <= 0)
      continue;
    if (last && parts_[part].repeat) {
      elapsed = Duration(elapsed.count() % d.count());
      progress = static_cast<float>(elapsed.count()) / static_cast<float>(d.count());
      running = true;
      break;
    }
    if (elapsed < d) {
      progress = static_cast<float>(elapsed.count()) / static_cast<float>(d.count());
      running = true;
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
  AnimatedStyle style;
  if (fn_)
    fn_(style, progress, part);
  return style;
}

namespace {

// Differences below half a step of an 8-bit channel, or a hundredth of a pixel, draw the same
// pixels.
bool near(float a, float b, float within) { return std::abs(a - b) < within; }

bool same_transform(const Transform &x, const Transform &y) {
  return near(x.a, y.a, 1e-4f) && near(x.b, y.b, 1e-4f) && near(x.c, y.c, 1e-4f) &&
         near(x.d, y.d, 1e-4f) && near(x.tx, y.tx, 0.01f) && near(x.ty, y.ty, 0.01f);
}

// Whether `later` lays out and paints the element as `now` does, its box now `width` wide: a
// maximum width above that width holds nothing back, whatever its value.
bool draws_the_same(const AnimatedStyle &now, const AnimatedStyle &later, float width) {
  if (!near(now.opacity, later.opacity, 0.5f / 255) ||
      !same_transform(now.transform, later.transform) ||
      now.width.has_value() != later.width.has_value() ||
      (now.width && !near(*now.width, *later.width, 0.01f)))
    return false;
  const auto holds = [width](const std::optional<float> &m) { return m && *m < width + 0.01f; };
  if (holds(now.max_width) || holds(later.max_width))
    return now.max_width && later.max_width && near(*now.max_width, *later.max_width, 0.01f);
  return true;
}

} // namespace

bool AnimationElement::rest_draws_the_same(float width) const {
  // A looping part never ends; the rest is sampled at a step finer than any display's refresh.
  if (parts_.empty() || parts_.back().repeat ||
      !std::ranges::all_of(parts_, [](const Animation &p) { return p.ends_when_still; }))
    return false;
  Duration total{};
  for (const auto &p : parts_)
    total += std::max(p.duration, Duration{});
  constexpr Duration step = std::chrono::milliseconds(2);
  for (Duration at = elapsed_ + step;; at += step) {
    bool running = false;
    if (!draws_the_same(style_, style_at(std::min(at, total), running), width))
      return false;
    if (at >= total)
      return true;
  }
}

layout::NodeId AnimationElement::request_layout(Window &window) {
  // Progress is read before layout so that an animated width takes part in it.
  window.push_element_id(id_);
  auto &state = window.element_state<AnimationState>(window.current_global_id());
  Instant now = window.now();
  if (!state.start)
    state.start = now;
  elapsed_ = now - *state.start;
  style_ = style_at(elapsed_, running_);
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
  auto b = window.layout_tree().box(node_);
  // The frames left would draw this one again: none is asked for. A frame drawn for another
  // reason still reads the progress of its own instant.
  if (running_ && !rest_draws_the_same(b.width))
    window.request_animation_frame();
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
