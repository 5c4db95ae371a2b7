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
  const float zone = 1.5f * client_inset;
  const bool near_left = p.x<zone, near_right = p.x> window.width - zone;
  const bool near_top = p.y<zone, near_bottom = p.y> window.height - zone;
  if (!(near_left || near_right || near_top || near_bottom))
    return std::nullopt;
  if (near_top && near_left && !tiling.top && !tiling.left)
    return gui::ResizeEdge::top_left;
  if (near_top && near_right && !tiling.top && !tiling.right)
    return gui::ResizeEdge::top_right;
  if (near_bottom && near_left && !tiling.bottom && !tiling.left)
    return gui::ResizeEdge::bottom_left;
  if (near_bottom && near_right && !tiling.bottom && !tiling.right)
    return gui::ResizeEdge::bottom_right;
  if (near_top && !tiling.top)
    return gui::ResizeEdge::top;
  if (near_bottom && !tiling.bottom)
    return gui::ResizeEdge::bottom;
  if (near_left && !tiling.left)
    return gui::ResizeEdge::left;
  if (near_right && !tiling.right)
    return gui::ResizeEdge::right;
  return std::nullopt;
}

gui::Corners<float> untiled_corners(gui::Tiling t, float radius) {
  return {!t.top && !t.left ? radius : 0, !t.top && !t.right ? radius : 0,
          !t.bottom && !t.right ? radius : 0, !t.bottom && !t.left ? radius : 0};
}

} // namespace selvor::ui
