#pragma once

#include "gui/element/element.h"
#include "gui/window/window.h"
#include "shell/shell_colors.h"

#include <string>

namespace selvor::ui {

// The colours of a caption button at rest, under the pointer and pressed.
struct WindowControlLook {
  gui::Hsla text;
  gui::Hsla hover_fill, hover_text;
  gui::Hsla pressed_fill, pressed_text;
};
WindowControlLook window_control_look(bool close, const ShellColors &colors);

// One caption button: minimize, maximize, restore or close. The platform acts on its area.
gui::AnyElement render_window_control(const std::string &name, const std::string &icon,
                                      gui::WindowControlArea area, bool enabled,
                                      const ShellColors &colors);
// The three controls, `windows-window-controls`; nothing in full-screen.
gui::AnyElement render_window_controls(gui::Window &window, const ShellColors &colors);

} // namespace selvor::ui
