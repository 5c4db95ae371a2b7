#pragma once

#include "gui/element/element.h"
#include "gui/element/styled.h"
#include "gui/geometry/transform.h"
#include "gui/scene/scene.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace gui {

// An icon from the asset source, tinted with one colour (the text colour unless told).
// A missing path draws nothing.
class Svg : public Element, public Styled<Svg> {
public:
  explicit Svg(std::string path) : path_(std::move(path)) {}
  Svg &&color(Hsla c) {
    color_ = c;
    return std::move(*this);
  }
  Svg &&transform(Transform t) {
    transform_ = t;
    return std::move(*this);
  }
  layout::NodeId request_layout(Window &window) override;
  void prepaint(Point parent_origin, Window &window) override;
  void paint(Window &window) override;

private:
  std::string path_;
  std::optional<Hsla> color_;
  Transform transform_;
  layout::NodeId node_ = layout::no_node;
  Bounds bounds_;
};
inline Svg svg(std::string path) { return Svg(std::move(path)); }

// A raster image decoded from bytes. When it cannot be drawn, the fallback is shown instead.
class Img : public Element, public Styled<Img> {
public:
  explicit Img(std::shared_ptr<ImageData> data) : data_(std::move(data)) {}
  Img &&object_fit(ObjectFit f) {
    fit_ = f;
    return std::move(*this);
  }
  Img &&fallback(std::function<AnyElement()> f) {
    fallback_ = std::move(f);
    return std::move(*this);
  }
  layout::NodeId request_layout(Window &window) override;
  void prepaint(Point parent_origin, Window &window) override;
  void paint(Window &window) override;

private:
  std::shared_ptr<ImageData> data_;
  ObjectFit fit_ = ObjectFit::contain;
  std::function<AnyElement()> fallback_;
  AnyElement shown_fallback_;
  layout::NodeId node_ = layout::no_node;
  Bounds bounds_;
};
inline Img img(std::shared_ptr<ImageData> data) { return Img(std::move(data)); }

// A paint-only element: closures get its bounds at prepaint and at paint.
class Canvas : public Element, public Styled<Canvas> {
public:
  using Fn = std::function<void(Bounds, Window &)>;
  Canvas(Fn prepaint, Fn paint) : prepaint_(std::move(prepaint)), paint_(std::move(paint)) {}
  layout::NodeId request_layout(Window &window) override;
  void prepaint(Point parent_origin, Window &window) override;
  void paint(Window &window) override;

private:
  Fn prepaint_, paint_;
  layout::NodeId node_ = layout::no_node;
  Bounds bounds_;
};
inline Canvas canvas(Canvas::Fn prepaint, Canvas::Fn paint) {
  return Canvas(std::move(prepaint), std::move(paint));
}

} // namespace gui
