#pragma once

#include "gui/element/element.h"
#include "gui/element/element_id.h"
#include "gui/exec/clock.h"
#include "gui/geometry/transform.h"

#include <functional>
#include <optional>
#include <vector>

namespace gui {

using Easing = float (*)(float);
float linear(float t);
// 1 − (1 − t)^5: fast start, long settle.
float ease_out_quint(float t);
float ease_in_out(float t);

struct Animation {
  Duration duration{};
  Easing easing = linear;
  bool repeat = false;
  // The instants left are looked at ahead, and no frame is asked for once none of them would
  // draw anything new (an opacity already full, a maximum width past the content's). Only for a
  // style function that does nothing but set the style: it is called for instants not drawn.
  bool ends_when_still = false;
  Animation with_easing(Easing e) const { return {duration, e, repeat, ends_when_still}; }
  Animation repeating() const { return {duration, easing, true, ends_when_still}; }
  Animation ending_when_still() const { return {duration, easing, repeat, true}; }
};

// What an animation may change on its element.
struct AnimatedStyle {
  float opacity = 1;
  Transform transform; // about the element's centre
  // Width and flex basis in px, set before layout; none keeps the element's own.
  std::optional<float> width;
  // Maximum width in px, set before layout; none keeps the element's own.
  std::optional<float> max_width;
};

// An element animated by id: progress is kept while an element with that id is drawn in
// every frame, and starts afresh after a frame without it. Parts play in order; a repeating
// last part loops. `fn(style, progress, part)` gets the eased progress of the current part.
class AnimationElement : public Element {
public:
  using StyleFn = std::function<void(AnimatedStyle &, float progress, size_t part)>;
  AnimationElement(AnyElement child, ElementId id, std::vector<Animation> parts, StyleFn fn)
      : child_(std::move(child)), id_(std::move(id)), parts_(std::move(parts)), fn_(std::move(fn)) {
  }
  layout::NodeId request_layout(Window &window) override;
  void prepaint(Point parent_origin, Window &window) override;
  void paint(Window &window) override;

private:
  // The style `elapsed` after the start; `running` while a part is still playing.
  AnimatedStyle style_at(Duration elapsed, bool &running) const;
  // Whether every instant left until the end draws what this frame draws, the box being
  // `width` wide.
  bool rest_draws_the_same(float width) const;

  AnyElement child_;
  ElementId id_;
  std::vector<Animation> parts_;
  StyleFn fn_;
  bool running_ = false;
  Duration elapsed_{};
  layout::NodeId node_ = layout::no_node;
  Bounds bounds_;
  AnimatedStyle style_;
};

inline AnimationElement with_animation(AnyElement child, ElementId id, Animation a,
                                       AnimationElement::StyleFn fn) {
  return AnimationElement(std::move(child), std::move(id), {a}, std::move(fn));
}
inline AnimationElement with_animations(AnyElement child, ElementId id,
                                        std::vector<Animation> parts,
                                        AnimationElement::StyleFn fn) {
  return AnimationElement(std::move(child), std::move(id), std::move(parts), std::move(fn));
}

} // namespace gui
