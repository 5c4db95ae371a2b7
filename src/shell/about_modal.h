#pragma once

#include "gui/element/element.h"
#include "shell/root_frame.h"

#include <string>

namespace selvor::ui {

// "Selvor 1.2.3", a line feed, "Commit: " and the commit id, a line feed, "Version: " and the
// version.
std::string about_info_text();
// The Copy button's fill under the pointer: darker by a fifth on a dark theme, by a twentieth
// on a light one.
gui::Hsla about_copy_hover_fill(const ShellColors &colors, gui::Hsla fill);
// The modal with the icon, name, commit and version, and its OK and Copy buttons.
gui::AnyElement render_about_modal(RootFrame &frame, gui::Window &window);

} // namespace selvor::ui
