#pragma once

#include "gui/element/element.h"
#include "gui/element/view.h"

namespace gui {

// Another view (a text input, say) rendered in place inside its parent's tree. The window
// redraws when that view notifies.
class ChildView : public Element {
public:
  explicit ChildView(AnyView view) : view_(std::move(view)) {}
  layout::NodeId request_layout(Window &window) override;
  void prepaint(Point parent_origin, Window &window) override;
  void paint(Window &window) override;

private:
  AnyView view_;
  AnyElement element_;
  layout::NodeId node_ = layout::no_node;
};

template <Renderable T> ChildView child_view(const Entity<T> &e) {
  return ChildView(AnyView::of(e));
}

} // namespace gui
