/*
 * Converts between scroll offsets and thumb positions. `thumb_geometry` and `dragged_offset` are
 * inverses and must keep the same 4 px inset and travel.
 */
#include "components/scrollbars/thumb_geometry.h"

#include <algorithm>

namespace selvor::components {

std::optional<ThumbGeometry> thumb_geometry(float track_origin, float viewport, float max_offset,
                                            float offset) {
  if (viewport <= 0 || max_offset <= 0)
    return std::nullopt;
  float track = std::max(viewport - 8, 0.0f);
  if (track < 1)
    return std::nullopt;
  // The thumb's share of the track is the visible share of the content. Viewport 208 with 208 more
  // to scroll gives track 200, length 100 and travel 100; offset 52 then puts the thumb's top at
  // 29.
  float length = track * viewport / (viewport + max_offset);
  length = std::min(std::max(length, scrollbar_min_thumb), track);
  float travel = std::max(track - length, 0.0f);
  float clamped = std::min(std::max(offset, 0.0f), max_offset);
  float q = std::clamp(clamped / max_offset, 0.0f, 1.0f);
  return ThumbGeometry{track_origin, viewport, max_offset, q * travel + 4, length};
}

std::optional<ThumbGeometry> scroll_handle_thumb_geometry(const gui::ScrollHandle &handle,
                                                          float top, float height) {
  return thumb_geometry(top, height, std::max(handle.max_offset().height, 0.0f),
                        std::max(-handle.offset().y, 0.0f));
}

float dragged_offset(const ThumbGeometry &g, float pointer_y, float grab) {
  float track = std::max(g.viewport - 8, 0.0f);
  float travel = std::max(track - g.thumb_length, 0.0f);
  // A thumb that fills its track cannot move; returning here also avoids dividing by zero.
  if (travel <= 0)
    return 0;
  // With those numbers, a thumb top dragged to 29 gives 25 / 100 of 208, which is 52 again.
  float t = std::clamp(pointer_y - g.track_origin - grab, 4.0f, travel + 4);
  float q = std::clamp((t - 4) / travel, 0.0f, 1.0f);
  return q * g.max_offset;
}

bool on_thumb(const ThumbGeometry &g, float right, float x, float y) {
  float top = g.track_origin + g.thumb_top;
  return x >= right - 10 && x < right - 4 && y >= top && y < top + g.thumb_length;
}

} // namespace selvor::components
