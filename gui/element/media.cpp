/*
 * Implements three drawing elements that take their size from layout and push primitives or call
 * closures at paint. Img chooses between its picture and its fallback during request_layout, and
 * the later phases follow that choice through shown_fallback_, so layout must run first in every
 * frame.
 */
#include "gui/element/media.h"

#include "gui/platform/platform.h"
#include "gui/window/window.h"

namespace gui {

namespace {
// Layout boxes are relative to the parent, so its origin is added to reach window coordinates.
Bounds bounds_of(Window &w, layout::NodeId node, Point origin) {
  auto b = w.layout_tree().box(node);
  return {{origin.x + b.x, origin.y + b.y}, {b.width, b.height}};
}
} // namespace

layout::NodeId Svg::request_layout(Window &window) {
  return node_ = window.layout_tree().add(style_.layout);
}
void Svg::prepaint(Point origin, Window &window) { bounds_ = bounds_of(window, node_, origin); }
void Svg::paint(Window &window) {
  if (!style_.visible)
    return;
  // An explicit colour wins, then the element's own text colour, then the window's current one.
  Hsla c = color_ ? *color_ : window.text_style().color;
  if (style_.text.color && !color_)
    c = *style_.text.color;
  window.paint_scene().push(SvgPrimitive{bounds_, path_, c, transform_});
}

layout::NodeId Img::request_layout(Window &window) {
  shown_fallback_ = {};
  // Decoding comes first because decodable is read just below.
  if (data_)
    window.app().platform().decode(*data_);
  if ((!data_ || !data_->decodable) && fallback_) {
    shown_fallback_ = fallback_();
    // An empty fallback element drops through to the image's own node, which keeps its place in
    // the layout.
    if (shown_fallback_)
      return node_ = shown_fallback_->request_layout(window);
  }
  return node_ = window.layout_tree().add(style_.layout);
}
void Img::prepaint(Point origin, Window &window) {
  if (shown_fallback_)
    return shown_fallback_->prepaint(origin, window);
  bounds_ = bounds_of(window, node_, origin);
}
void Img::paint(Window &window) {
  if (shown_fallback_)
    return shown_fallback_->paint(window);
  if (data_ && data_->decodable && style_.visible)
    window.paint_scene().push(ImagePrimitive{bounds_, data_, fit_, style_.corner_radii});
}

layout::NodeId Canvas::request_layout(Window &window) {
  return node_ = window.layout_tree().add(style_.layout);
}
void Canvas::prepaint(Point origin, Window &window) {
  bounds_ = bounds_of(window, node_, origin);
  if (prepaint_)
    prepaint_(bounds_, window);
}
void Canvas::paint(Window &window) {
  if (paint_)
    paint_(bounds_, window);
}

} // namespace gui
