#pragma once

#include <string>

namespace gui {
class Window;
}

namespace selvor::shell {
struct ShellState;
}

namespace selvor::ui {

// Where the switch whose animation is under `key` stands, 0 (off) to 1 (on): while that
// animation runs towards `on`, its value (and the window is asked for the next frame); any
// other record shows `on` at once.
float switch_position(const std::string &key, bool on, const shell::ShellState &shell,
                      gui::Window &window);

} // namespace selvor::ui
