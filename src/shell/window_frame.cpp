#include "shell/window_frame.h"

#include <cmath>

namespace selvor::ui {

FrameMetrics frame_metrics(float scale) {
  if (!std::isnormal(scale) || scale < 0)
    return {};
  FrameMetrics m;
  // Halves round down so that 1.5 gives 15 device pixels, not 16.
  m.client_inset = std::ceil(10 * scale - 0.5f) / scale;
  m.border_width = std::max(std::ceil(scale - 0.5f) / scale, 1 / scale);
  return m;
}

std::optional<gui::ResizeEdge> resize_edge(gui::Point p, gui::Size window, float client_inset,
                                           gui::Tiling tiling) {
  // Corners reach half as far again into the window as the edges.
  const float edge = client_inset, corner = 1.5f * client_inset;
  const bool corner_left = p.x < corner, corner_right = p.x >= window.width - corner;
  const bool corner_top = p.y < corner, corner_bottom = p.y >= window.height - corner;
  if (!(corner_left || corner_right || corner_top || corner_bottom))
    return std::nullopt;
  // A corner also needs its left or right side free: resizing from it would move a docked side.
  if (corner_top && corner_left && !tiling.top && !tiling.left)
    return gui::ResizeEdge::top_left;
  if (corner_top && corner_right && !tiling.top && !tiling.right)
    return gui::ResizeEdge::top_right;
  if (corner_bottom && corner_left && !tiling.bottom && !tiling.left)
    return gui::ResizeEdge::bottom_left;
  if (corner_bottom && corner_right && !tiling.bottom && !tiling.right)
    return gui::ResizeEdge::bottom_right;
  if (p.y < edge && !tiling.top)
    return gui::ResizeEdge::top;
  if (p.y > window.height - edge && !tiling.bottom)
    return gui::ResizeEdge::bottom;
  if (p.x < edge && !tiling.left)
    return gui::ResizeEdge::left;
  if (p.x > window.width - edge && !tiling.right)
    return gui::ResizeEdge::right;
  return std::nullopt;
}

gui::Corners<float> untiled_corners(gui::Tiling t, float radius) {
  return {!t.top && !t.left ? radius : 0, !t.top && !t.right ? radius : 0,
          !t.bottom && !t.right ? radius : 0, !t.bottom && !t.left ? radius : 0};
}

} // namespace selvor::ui
