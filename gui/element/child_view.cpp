/*
 * Draws another view in place: request_layout renders that view's tree and keeps it for prepaint
 * and paint, which must follow.
 */
#include "gui/element/child_view.h"

#include "gui/window/window.h"

namespace gui {

layout::NodeId ChildView::request_layout(Window &window) {
  window.app().record_read(view_.entity);
  element_ = view_.render ? view_.render(window) : AnyElement{};
  // A view with nothing to render still needs a node for its parent's layout.
  if (!element_)
    return node_ = window.layout_tree().add(layout::Style{});
  return node_ = element_->request_layout(window);
}

void ChildView::prepaint(Point parent_origin, Window &window) {
  if (!element_)
    return;
  window.push_element_id(ElementId("view", view_.entity));
  element_->prepaint(parent_origin, window);
  window.pop_element_id();
}

void ChildView::paint(Window &window) {
  if (!element_)
    return;
  window.push_element_id(ElementId("view", view_.entity));
  element_->paint(window);
  window.pop_element_id();
}

} // namespace gui
