#include "window_common.h"

#include "gui/platform/platform.h"
#include "gui/qt/qt_renderer.h"
#include "gui/window/window.h"

#include <cstdio>

namespace probe {

const gui::ElementRecord *find_element(gui::Window &w, std::string_view id) {
  for (auto &r : w.elements())
    if (r.id == id && r.visible)
      return &r;
  return nullptr;
}

void click_at(gui::Window &w, gui::Point at, gui::MouseButton button, int count) {
  w.dispatch(gui::MouseMoveEvent{at, std::nullopt, {}});
  for (int i = 1; i <= count; ++i) {
    w.dispatch(gui::MouseDownEvent{button, at, {}, i});
    w.dispatch(gui::MouseUpEvent{button, at, {}, i});
  }
}

bool save_window_png(gui::Window &w, gui::Platform &platform, const std::string &path) {
  if (w.platform_window().capture_to_png(path))
    return true;
  auto size = w.viewport_size();
  return gui::render_scene_to_png(w.scene(), static_cast<int>(size.width),
                                  static_cast<int>(size.height), w.scale_factor(),
                                  platform.asset_source(), path);
}

std::string json_escape(std::string_view s) {
  std::string out;
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  return out;
}

} // namespace probe
