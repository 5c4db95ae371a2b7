#pragma once

#include "gui/geometry/geometry.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace gui {

// Shared between an element that scrolls and whoever wants to read or move it. Offsets are
// zero or negative: y < 0 when the content is scrolled down.
class ScrollHandle {
public:
  ScrollHandle() : s_(std::make_shared<State>()) {}
  Point offset() const { return s_->offset; }
  // The largest distance the content can move (positive numbers).
  Size max_offset() const { return s_->max_offset; }
  Bounds viewport() const { return s_->viewport; }
  void set_offset(Point p) { s_->offset = clamp(p); }
  // Keeps the offset inside the range after the content changed size.
  Point clamp(Point p) const;
  // Scrolls so that child (or list item) `index` is in view at the next frame.
  void scroll_to_item(size_t index) { s_->pending_item = index; }
  std::optional<size_t> pending_item() const { return s_->pending_item; }
  void scroll_to_bottom() { s_->pending_bottom = true; }
  // Bounds of the scrolled children of the last frame, relative to the content origin.
  const std::vector<Bounds> &child_bounds() const { return s_->children; }

  // Set by the element each frame.
  void set_layout(Bounds viewport, Size max_offset) {
    s_->viewport = viewport;
    s_->max_offset = max_offset;
    s_->offset = clamp(s_->offset);
  }
  std::optional<size_t> take_pending_item() {
    auto p = s_->pending_item;
    s_->pending_item.reset();
    return p;
  }
  bool take_pending_bottom() { return std::exchange(s_->pending_bottom, false); }
  std::vector<Bounds> &mutable_child_bounds() { return s_->children; }
  friend bool operator==(const ScrollHandle &a, const ScrollHandle &b) { return a.s_ == b.s_; }

private:
  struct State {
    Point offset;
    Size max_offset;
    Bounds viewport;
    std::optional<size_t> pending_item;
    bool pending_bottom = false;
    std::vector<Bounds> children;
  };
  std::shared_ptr<State> s_;
};

inline Point ScrollHandle::clamp(Point p) const {
  auto c = [](float v, float max) { return v > 0 ? 0 : (v < -max ? -max : v); };
  return {c(p.x, s_->max_offset.width), c(p.y, s_->max_offset.height)};
}

} // namespace gui
