/*
 * Converts between byte indices and positions in wrapped text. Each lookup picks a row and then
 * scans its caret stops, which are filled on first need. A layout without rows answers 0 or the
 * origin.
 */
#include "gui/text/text_layout.h"

#include <algorithm>
#include <cmath>

namespace gui {

void TextLayout::ensure_stops() const {
  if (stops_filled_)
    return;
  // Set before the callback runs, so a caret query made from inside it cannot start a second fill.
  stops_filled_ = true;
  if (fill_stops_)
    fill_stops_(*this, rows_);
}

std::vector<size_t> TextLayout::wrap_boundaries() const {
  std::vector<size_t> out;
  out.reserve(rows_.size());
  for (auto &r : rows_)
    out.push_back(r.start);
  return out;
}

size_t TextLayout::row_for_index(size_t index) const {
  // Searches from the last row back. With rows starting at 0, 5 and 9, index 5 gives row 1.
  for (size_t i = rows_.size(); i-- > 0;)
    if (index >= rows_[i].start)
      return i;
  return 0;
}

Point TextLayout::position_for_index(size_t index) const {
  if (rows_.empty())
    return {};
  ensure_stops();
  size_t r = row_for_index(index);
  auto &stops = rows_[r].stops;
  float x = 0;
  // An index inside a grapheme takes the x of the stop before it.
  for (auto &[i, sx] : stops) {
    if (i > index)
      break;
    x = sx;
  }
  return {x, line_height_ * static_cast<float>(r)};
}

size_t TextLayout::index_for_x(size_t row, float x) const {
  if (rows_.empty())
    return 0;
  ensure_stops();
  auto &stops = rows_[std::min(row, rows_.size() - 1)].stops;
  // An x left of every stop yields the row's first stop.
  size_t best = stops.empty() ? 0 : stops.front().first;
  for (auto &[i, sx] : stops) {
    if (sx > x)
      break;
    best = i;
  }
  return best;
}

size_t TextLayout::closest_index_for_x(size_t row, float x) const {
  if (rows_.empty())
    return 0;
  ensure_stops();
  auto &stops = rows_[std::min(row, rows_.size() - 1)].stops;
  size_t best = 0;
  float best_d = INFINITY;
  for (auto &[i, sx] : stops) {
    float d = std::fabs(sx - x);
    // Strict, so a tie goes to the earlier stop.
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

size_t TextLayout::index_for_point(Point p) const {
  if (rows_.empty())
    return 0;
  // A y of 45 with 20 px lines is row 2; points above or below are clamped to the first or last
  // row.
  float row = line_height_ > 0 ? std::floor(p.y / line_height_) : 0;
  size_t r = static_cast<size_t>(std::clamp(row, 0.f, static_cast<float>(rows_.size() - 1)));
  return closest_index_for_x(r, p.x);
}

} // namespace gui
