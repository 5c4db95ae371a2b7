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

// Places its child at a point of the window (a context menu at the pointer), at the child's
// own size, shifted left or up to stay inside the window. Drawn above everything else.
class Anchored : public Element {
public:
  Anchored(Point position, AnyElement child) : position_(position), child_(std::move(child)) {}
  layout::NodeId request_layout(Window &window) override;
  void prepaint(Point parent_origin, Window &window) override;
  void paint(Window &) override {}

private:
  class Placed;
  Point position_;
  AnyElement child_;
  layout::NodeId node_ = layout::no_node;
};
inline Anchored anchored(Point position, AnyElement child) {
  return Anchored(position, std::move(child));
}

} // namespace gui
