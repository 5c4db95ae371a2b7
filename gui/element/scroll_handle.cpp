/*
 * Keeps scroll positions for plain content, as a clamped pixel offset, and for lists of
 * equal-height rows, as a row plus pixels into it. A positive row height selects the list form,
 * where offset.y stays unused and vertical moves end in set_list_position, which holds them to the
 * last full viewport. Totals are computed in double, since float loses whole pixels in very long
 * lists.
 */
#include "gui/element/scroll_handle.h"

#include <algorithm>
#include <cmath>

namespace gui {

namespace {

// The largest list position: the last rows fill the viewport exactly.
ScrollHandle::ListPosition last_list_position(double total, double viewport, float h) {
  // Ten rows of 20 in a viewport of 50 give a limit of 150, which is row 7 and 10 pixels into it.
  double max = std::max(0.0, total - viewport);
  auto item = static_cast<std::size_t>(std::floor(max / h));
  return {item, static_cast<float>(max - static_cast<double>(item) * h)};
}

ScrollHandle::ListPosition position_at(double y, float h) {
  if (y <= 0)
    return {};
  auto item = static_cast<std::size_t>(std::floor(y / h));
  float within = static_cast<float>(y - static_cast<double>(item) * h);
  // Rounding to float can bring the remainder up to a full row, which is the start of the next
  // one.
  if (within >= h)
    return {item + 1, 0};
  return {item, std::max(0.f, within)};
}

} // namespace

void ScrollHandle::set_offset(Point p) {
  if (s_->list_item_height <= 0) {
    s_->offset = clamp(p);
    return;
  }
  s_->offset.x = clamp(p).x;
  // Offsets are negative when scrolled down, so the sign is flipped to get pixels from the top.
  set_list_position(position_at(-static_cast<double>(p.y), s_->list_item_height));
}

void ScrollHandle::scroll_by(Point delta) {
  if (s_->list_item_height <= 0) {
    set_offset({s_->offset.x + delta.x, s_->offset.y + delta.y});
    return;
  }
  const float h = s_->list_item_height;
  s_->offset.x = clamp({s_->offset.x + delta.x, 0}).x;
  // Moving from the current row keeps the step exact however far down the list is.
  double within = static_cast<double>(s_->list.within) - delta.y;
  // Rounding down handles moves up as well: with rows of 20, from row 5 and 5 pixels, a delta of
  // 30 gives -25, so -2 rows, landing on row 3 at 15.
  double rows = std::floor(within / h);
  ListPosition p;
  // Going above the first row would make the unsigned index negative, so it stops at the top.
  if (rows < 0 && static_cast<double>(s_->list.item) < -rows)
    p = {};
  else {
    p.item = static_cast<std::size_t>(static_cast<double>(s_->list.item) + rows);
    p.within = static_cast<float>(within - rows * h);
    if (p.within >= h)
      p = {p.item + 1, 0};
  }
  set_list_position(p);
}

void ScrollHandle::set_list_position(ListPosition p) {
  const float h = s_->list_item_height;
  // Before a row height is known the position is stored unchecked; set_list_layout clamps it
  // later.
  if (h <= 0) {
    s_->list = p;
    return;
  }
  double total = static_cast<double>(s_->list_count) * h;
  ListPosition last = last_list_position(total, s_->viewport.size.height, h);
  if (p.item > last.item || (p.item == last.item && p.within > last.within))
    p = last;
  p.within = std::clamp(p.within, 0.f, h);
  s_->list = p;
}

std::optional<std::size_t> ScrollHandle::list_item_at(float y) const {
  const float h = s_->list_item_height;
  if (h <= 0 || s_->list_count == 0)
    return std::nullopt;
  // y is measured from the viewport's top; points above the content give the top row, and points
  // below the last row give the last.
  double from_top = std::max(0.0, static_cast<double>(y) + s_->list.within);
  auto row = s_->list.item + static_cast<std::size_t>(std::floor(from_top / h));
  return std::min(row, s_->list_count - 1);
}

void ScrollHandle::set_list_layout(Bounds viewport, float item_height, std::size_t count) {
  s_->viewport = viewport;
  s_->list_item_height = item_height;
  s_->list_count = count;
  double total = static_cast<double>(count) * item_height;
  s_->max_offset = {0, static_cast<float>(std::max(0.0, total - viewport.size.height))};
  s_->offset.y = 0;
  // Applied again after the new sizes are stored, so a shorter list or taller viewport pulls the
  // position back.
  set_list_position(s_->list);
}

} // namespace gui
