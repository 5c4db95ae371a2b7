#pragma once

#include "gui/element/element.h"
#include "gui/element/element_id.h"
#include "gui/element/scroll_handle.h"
#include "gui/element/styled.h"

#include <functional>
#include <optional>
#include <vector>

namespace gui {

// A virtual list of rows of one height: only the rows in view are built, laid out and
// painted, so its cost does not grow with the row count. The row height is given or
// measured from the first row.
class UniformList : public Element, public Styled<UniformList> {
public:
  using RenderRange = std::function<std::vector<AnyElement>(size_t start, size_t end, Window &)>;
  UniformList(ElementId id, size_t count, RenderRange render)
      : id_(std::move(id)), count_(count), render_(std::move(render)) {}
  UniformList &&item_height(float h) {
    item_height_ = h;
    return std::move(*this);
  }
  UniformList &&track_scroll(const ScrollHandle &h) {
    scroll_ = h;
    return std::move(*this);
  }

  layout::NodeId request_layout(Window &window) override;
  void prepaint(Point parent_origin, Window &window) override;
  void paint(Window &window) override;

  // The rows [first, last) the last frame built.
  size_t first_visible() const { return first_; }
  size_t last_visible() const { return last_; }

private:
  ElementId id_;
  size_t count_;
  RenderRange render_;
  std::optional<float> item_height_;
  ScrollHandle scroll_;
  layout::NodeId node_ = layout::no_node;
  Bounds bounds_;
  uint32_t hitbox_ = ~0u;
  std::vector<AnyElement> items_;
  size_t first_ = 0, last_ = 0;
};

inline UniformList uniform_list(ElementId id, size_t count, UniformList::RenderRange render) {
  return UniformList(std::move(id), count, std::move(render));
}

} // namespace gui
