#pragma once

#include "gui/element/scroll_handle.h"

#include <optional>

namespace selvor::components {

// Where the thumb of a scrollbar column stands; only when one is shown.
struct ThumbGeometry {
  float track_origin = 0; // the column's top, window pixels
  float viewport = 0;
  float max_offset = 0;
  float thumb_top = 0; // from the column's top
  float thumb_length = 0;
};

// The column is 14 px wide; thumb and track are 6 px wide, 4 px from its right edge, and the
// track is inset 4 px at both ends.
inline constexpr float scrollbar_column_width = 14;
inline constexpr float scrollbar_min_thumb = 25;

std::optional<ThumbGeometry> thumb_geometry(float track_origin, float viewport, float max_offset,
                                            float offset);

// The geometry of a column `top`..`top + height` over a scroll handle (offsets are negative
// when scrolled down).
std::optional<ThumbGeometry> scroll_handle_thumb_geometry(const gui::ScrollHandle &handle,
                                                          float top, float height);

// The offset from the top that a thumb dragged with the pointer at `pointer_y`, grabbed
// `grab` px below its top, asks for.
float dragged_offset(const ThumbGeometry &g, float pointer_y, float grab);

// Whether (x, y) lies on the thumb of a column whose right edge is `right`.
bool on_thumb(const ThumbGeometry &g, float right, float x, float y);

} // namespace selvor::components
