#pragma once

#include "gui/element/div.h"
#include "ui/shell/shell_colors.h"

#include <string>

namespace gui {
class Window;
}

namespace selvor::shell {
struct ShellState;
}

namespace selvor::ui {

// The 32 × 20 on/off switch of the settings rows. While the switch animation under `key` runs
// towards `on`, the knob and colours follow it; any other record shows `on` at once.
gui::Div switch_track(std::string id, const std::string &key, bool on,
                      const shell::ShellState &shell, gui::Window &window, const ShellColors &c);

} // namespace selvor::ui
