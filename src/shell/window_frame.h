#pragma once

#include "gui/geometry/geometry.h"
#include "gui/platform/cursor.h"
#include "gui/platform/platform.h"

#include <optional>

namespace selvor::ui {

// The client-drawn frame at one scale factor: the resize band and the border, both whole
// device pixels.
struct FrameMetrics {
  float client_inset = 10;
  float border_width = 1;
};
FrameMetrics frame_metrics(float scale);

// The edge or corner of the window under `p`; none inside the content.
std::optional<gui::ResizeEdge> resize_edge(gui::Point p, gui::Size window, float client_inset,
                                           gui::Tiling tiling);

// Corner radii of 10 px on each corner whose two edges are untiled.
gui::Corners<float> untiled_corners(gui::Tiling tiling, float radius = 10);

} // namespace selvor::ui
