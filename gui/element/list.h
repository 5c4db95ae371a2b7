#pragma once

#include "gui/element/element.h"
#include "gui/element/element_id.h"
#include "gui/element/styled.h"

#include <functional>
#include <memory>
#include <vector>

namespace gui {

// The state of a variable-height list, shared between the element and the app: item count,
// the heights measured so far, and the scroll position as (top item, px into it).
class ListState {
public:
  explicit ListState(size_t count = 0);
  size_t item_count() const { return s_->heights.size(); }
  void reset(size_t count);
  // Replaces items [start, end) with `count` new ones; heights before and after are kept and
  // so is the scroll position (moved with the items it points into).
  void splice(size_t start, size_t end, size_t count);
  void scroll_to(size_t item, float offset_in_item = 0);
  // Positive moves the content up (scrolls down).
  void scroll_by(float px);
  size_t top_item() const { return s_->top_item; }
  float top_offset() const { return s_->top_offset; }
  // Pixels above the viewport; measured heights, and an estimate for the others.
  float scroll_top() const;
  float content_height() const;
  float viewport_height() const { return s_->viewport_height; }
  // Keeps the content height as it is (while the scrollbar thumb is dragged).
  void set_frozen(bool frozen) { s_->frozen = frozen; }
  bool measured(size_t item) const { return s_->heights[item] >= 0; }
  float height_of(size_t item) const;

  // Used by the element.
  void set_height(size_t item, float h);
  void set_viewport(float width, float height);
  void clamp();

private:
  struct State {
    std::vector<float> heights; // < 0 when unmeasured
    // The measured heights' sum and count, kept in step: the estimate is asked for often.
    double measured_sum = 0;
    size_t measured_count = 0;
    size_t top_item = 0;
    float top_offset = 0;
    float width = -1;
    float viewport_height = 0;
    bool frozen = false;
    float frozen_height = 0;
  };
  float estimate() const;
  std::shared_ptr<State> s_;
};

// A virtual list of rows of differing heights: rows are built only when in view and measured
// as they are laid out.
class List : public Element, public Styled<List> {
public:
  using RenderItem = std::function<AnyElement(size_t index, Window &)>;
  List(ElementId id, ListState state, RenderItem render)
      : id_(std::move(id)), state_(std::move(state)), render_(std::move(render)) {}
  layout::NodeId request_layout(Window &window) override;
  void prepaint(Point parent_origin, Window &window) override;
  void paint(Window &window) override;

private:
  ElementId id_;
  ListState state_;
  RenderItem render_;
  layout::NodeId node_ = layout::no_node;
  Bounds bounds_;
  uint32_t hitbox_ = ~0u;
  std::vector<std::pair<size_t, AnyElement>> items_;
};

inline List list(ElementId id, ListState state, List::RenderItem render) {
  return List(std::move(id), std::move(state), std::move(render));
}

} // namespace gui
