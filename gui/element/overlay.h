#pragma once

#include "gui/element/element.h"

namespace gui {

// Its child takes part in layout where it stands, but is prepainted and painted after the
// rest of the window (lowest priority first), so it draws above later content and its hit
// area covers what lies beneath.
class Deferred : public Element {
public:
  Deferred(AnyElement child, int priority) : child_(std::move(child)), priority_(priority) {}
  layout::NodeId request_layout(Window &window) override;
  void prepaint(Point parent_origin, Window &window) override;
  void paint(Window &) override {}

private:
  AnyElement child_;
  int priority_;
};
inline Deferred deferred(AnyElement child, int priority = 0) {
  return Deferred(std::move(child), priority);
}

// Which corner of the anchored child goes to its point.
enum class AnchorCorner { top_left, bottom_left, top_right, bottom_right };

// Places its child at a point of the window (a context menu at the pointer), at the child's
// own size, shifted left or up to stay inside the window. Drawn above everything else.
// Anchored where it stands, the point is an offset from its place in the parent (a popover
// opening upward from its button), and the child keeps `margin` from every window edge.
class Anchored : public Element {
public:
  Anchored(Point position, AnyElement child) : position_(position), child_(std::move(child)) {}
  Anchored(Point offset, AnchorCorner corner, float margin, AnyElement child)
      : position_(offset), child_(std::move(child)), here_(true), corner_(corner), margin_(margin) {
  }
  layout::NodeId request_layout(Window &window) override;
  void prepaint(Point parent_origin, Window &window) override;
  void paint(Window &) override {}

private:
  class Placed;
  Point position_;
  AnyElement child_;
  layout::NodeId node_ = layout::no_node;
  bool here_ = false;
  AnchorCorner corner_ = AnchorCorner::top_left;
  float margin_ = 0;
};
inline Anchored anchored(Point position, AnyElement child) {
  return Anchored(position, std::move(child));
}
inline Anchored anchored_here(Point offset, AnchorCorner corner, float margin, AnyElement child) {
  return Anchored(offset, corner, margin, std::move(child));
}

} // namespace gui
