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
  // A uniform list's place: the row at the top of the viewport and how far it is scrolled
  // past (0 <= within < row height). Exact at any row count, where a float offset is not.
  struct ListPosition {
    std::size_t item = 0;
    float within = 0;
    friend bool operator==(const ListPosition &, const ListPosition &) = default;
  };

  ScrollHandle() : s_(std::make_shared<State>()) {}
  // For a uniform list, the offset derived from its list position (approximate when large).
  Point offset() const;
  // The largest distance the content can move (positive numbers).
  Size max_offset() const { return s_->max_offset; }
  Bounds viewport() const { return s_->viewport; }
  void set_offset(Point p);
  // Moves the content by `delta` (positive y scrolls towards the top).
  void scroll_by(Point delta);
  // Keeps the offset inside the range after the content changed size.
  Point clamp(Point p) const;
  // Scrolls so that child (or list item) `index` is in view at the next frame.
  void scroll_to_item(size_t index) {
    s_->pending_item = index;
    s_->pending_centered = false;
  }
  // As scroll_to_item, but a row not fully in view is placed in the middle of the viewport.
  void scroll_to_item_centered(size_t index) {
    s_->pending_item = index;
    s_->pending_centered = true;
  }
  std::optional<size_t> pending_item() const { return s_->pending_item; }
  // A row that scrolls sideways comes to rest with an item's left edge at its own, so no item
  // shows a sliver there: a move forward hides the cut item, a move back shows it whole. Its
  // end may then stop short of the content's end by less than an item.
  void set_snap_x(bool on) { s_->snap_x = on; }
  bool snap_x() const { return s_->snap_x; }
  // Where a snapping row last came to rest (a positive distance); tells forward from back.
  float snapped_x() const { return s_->snapped_x; }
  void set_snapped_x(float x) { s_->snapped_x = x; }
  bool pending_centered() const { return s_->pending_centered; }

  // Uniform lists: rows of one height.
  ListPosition list_position() const { return s_->list; }
  float list_item_height() const { return s_->list_item_height; }
  std::size_t list_item_count() const { return s_->list_count; }
  void set_list_position(ListPosition p);
  // The row under a y measured from the viewport's top; none without rows or height.
  std::optional<std::size_t> list_item_at(float y) const;
  void scroll_to_bottom() { s_->pending_bottom = true; }
  // Bounds of the scrolled children of the last frame, relative to the content origin.
  const std::vector<Bounds> &child_bounds() const { return s_->children; }

  // Set by the element each frame.
  void set_layout(Bounds viewport, Size max_offset) {
    s_->viewport = viewport;
    s_->max_offset = max_offset;
    s_->offset = clamp(s_->offset);
  }
  // Set by a uniform list each frame; offsets then follow its list position.
  void set_list_layout(Bounds viewport, float item_height, std::size_t count);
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
    bool pending_centered = false;
    bool pending_bottom = false;
    bool snap_x = false;
    float snapped_x = 0;
    ListPosition list;
    float list_item_height = 0;
    std::size_t list_count = 0;
    std::vector<Bounds> children;
  };
  std::shared_ptr<State> s_;
};

inline Point ScrollHandle::offset() const {
  if (s_->list_item_height <= 0)
    return s_->offset;
  double y = static_cast<double>(s_->list.item) * s_->list_item_height + s_->list.within;
  return {s_->offset.x, static_cast<float>(-y)};
}

inline Point ScrollHandle::clamp(Point p) const {
  auto c = [](float v, float max) { return v > 0 ? 0 : (v < -max ? -max : v); };
  return {c(p.x, s_->max_offset.width), c(p.y, s_->max_offset.height)};
}

} // namespace gui
