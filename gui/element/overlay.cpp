/*
 * Draws children after the rest of the window by handing them to defer_draw during prepaint, which
 * is why these elements paint nothing themselves. Deferred keeps its child in the normal layout;
 * Anchored lays its child out separately in prepaint, picks a point within the window and passes
 * it on wrapped in Placed.
 */
#include "gui/element/overlay.h"

#include "gui/window/window.h"

#include <algorithm>

namespace gui {

layout::NodeId Deferred::request_layout(Window &window) { return child_->request_layout(window); }

void Deferred::prepaint(Point parent_origin, Window &window) {
  // The child is moved out, so this element can be prepainted only once.
  window.defer_draw(std::move(child_), parent_origin, priority_);
}

// The anchored child, laid out on its own and positioned in window coordinates.
class Anchored::Placed final : public Element {
public:
  Placed(AnyElement child, layout::NodeId node, Point at)
      : child_(std::move(child)), node_(node), at_(at) {}
  layout::NodeId request_layout(Window &) override { return node_; }
  void prepaint(Point, Window &window) override {
    auto b = window.layout_tree().box(node_);
    // The child adds its own box position to the origin it gets, so that is subtracted here to
    // land exactly on at_.
    child_->prepaint({at_.x - b.x, at_.y - b.y}, window);
  }
  void paint(Window &window) override { child_->paint(window); }

private:
  AnyElement child_;
  layout::NodeId node_;
  Point at_;
};

layout::NodeId Anchored::request_layout(Window &window) {
  // A zero-size placeholder in the flow; the child is a layout root of its own.
  layout::Style none;
  none.position = layout::Position::absolute;
  node_ = window.layout_tree().add(none);
  return node_;
}

void Anchored::prepaint(Point parent_origin, Window &window) {
  auto &tree = window.layout_tree();
  layout::NodeId root = child_->request_layout(window);
  Size view = window.viewport_size();
  window.layout_detached(root, view, false);
  auto b = tree.box(root);
  Point at = position_;
  if (here_) {
    const auto place = tree.box(node_);
    at = {parent_origin.x + place.x + position_.x, parent_origin.y + place.y + position_.y};
    if (corner_ == AnchorCorner::bottom_left)
      at.y -= b.height;
    else if (corner_ == AnchorCorner::top_right)
      at.x -= b.width;
    else if (corner_ == AnchorCorner::bottom_right) {
      at.x -= b.width;
      at.y -= b.height;
    }
  }
  const float m = margin_;
  // In a view 800 wide with no margin, a child 200 wide at 700 moves to 600. One wider than the
  // view starts at the margin instead of going negative.
  if (at.x + b.width > view.width - m)
    at.x = std::max(m, view.width - m - b.width);
  if (at.y + b.height > view.height - m)
    at.y = std::max(m, view.height - m - b.height);
  if (here_) {
    at.x = std::max(at.x, m);
    at.y = std::max(at.y, m);
  }
  // The high priority draws it after deferred children of lower priority.
  window.defer_draw(AnyElement(std::make_unique<Placed>(std::move(child_), root, at)), {}, 1000);
}

} // namespace gui
