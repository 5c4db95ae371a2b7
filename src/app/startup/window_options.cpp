#include "app/startup/window_options.h"

namespace selvor {

gui::WindowOptions main_window_options(std::optional<gui::Bounds> primary_display,
                                       ReleaseChannel channel) {
  gui::WindowOptions o;
  gui::Point origin{0, 0};
  if (primary_display)
    origin = {primary_display->origin.x + primary_display->size.width / 2 - 520,
              primary_display->origin.y + primary_display->size.height / 2 - 360};
  o.bounds = gui::Bounds{origin, {1040, 720}};
  o.size = {1040, 720};
  o.min_size = gui::Size{720, 460};
  o.title = "Selvor";
  o.app_id = std::string(app_identity(channel));
  o.client_decorations = true;
  o.window_control_offset = {9, 9};
  return o;
}

} // namespace selvor
