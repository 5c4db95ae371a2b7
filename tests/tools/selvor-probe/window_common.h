#pragma once

#include "gui/geometry/geometry.h"
#include "gui/window/input_event.h"

#include <string>
#include <string_view>

namespace gui {
class Platform;
class Window;
struct ElementRecord;
} // namespace gui

namespace probe {

// The first visible element of the last frame with this id.
const gui::ElementRecord *find_element(gui::Window &w, std::string_view id);

// A press and release at `at`, after moving the pointer there.
void click_at(gui::Window &w, gui::Point at, gui::MouseButton button = gui::MouseButton::left,
              int count = 1);

// The window as the display shows it, or as its last scene draws when the display gives nothing.
bool save_window_png(gui::Window &w, gui::Platform &platform, const std::string &path);

std::string json_escape(std::string_view s);

} // namespace probe
