#pragma once

#include "gui/geometry/geometry.h"
#include "gui/window/input_event.h"

#include <string>
#include <string_view>
#include <vector>

namespace gui {
class Platform;
class Window;
struct ElementRecord;
} // namespace gui

namespace probe {

// The first visible element of the last frame with this id.
const gui::ElementRecord *find_element(gui::Window &w, std::string_view id);

// A press and release at `at`, after moving the pointer there, with `modifiers` held.
void click_at(gui::Window &w, gui::Point at, gui::MouseButton button = gui::MouseButton::left,
              int count = 1, gui::Modifiers modifiers = {});

// The window as the display shows it, or as its last scene draws when the display gives nothing.
bool save_window_png(gui::Window &w, gui::Platform &platform, const std::string &path);

std::string json_escape(std::string_view s);

// What a user would see wrong in the window's last frame, one sentence each: a word broken
// across two lines, a text cut by an edge that does not scroll, a text over another text, a
// text or panel running past the window's edge, a value cell of a row list left narrower than
// its key or note, a control of a search or tool row cut off by its pane. Empty when the frame
// is sound.
std::vector<std::string> layout_faults(gui::Window &w);

} // namespace probe
