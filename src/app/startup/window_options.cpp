#include "app/startup/window_options.h"

#include <algorithm>

namespace selvor {

gui::WindowOptions main_window_options(std::optional<gui::Bounds> primary_display,
                                       ReleaseChannel channel) {
  gui::WindowOptions o;
  // Every start opens at this size: the window-layout document keeps the panels' widths and
  // the split, not the window's own size.
  gui::Size size{1040, 720};
  gui::Point origin{0, 0};
  if (primary_display) {
    // A screen smaller than the window gets a window of its size, never one hanging off it.
    const gui::Bounds &d = *primary_display;
    size = {std::min(size.width, d.size.width), std::min(size.height, d.size.height)};
    origin = {d.origin.x + std::max(0.0f, d.size.width / 2 - size.width / 2),
              d.origin.y + std::max(0.0f, d.size.height / 2 - size.height / 2)};
  }
  o.bounds = gui::Bounds{origin, size};
  o.size = size;
  o.min_size = gui::Size{720, 460};
  o.title = "Selvor";
  o.app_id = std::string(app_identity(channel));
  o.client_decorations = true;
  o.window_control_offset = {9, 9};
  return o;
}

} // namespace selvor
