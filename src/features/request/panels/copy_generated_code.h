#pragma once

#include "shell/root_frame.h"

#include <functional>
#include <string>

namespace gui {
class Window;
}

namespace selvor::ui {

// Puts the snippet on the clipboard, shows "Copied" and starts the task that turns the label
// back 2.05 s later, unless a newer copy came meanwhile.
void copy_generated_code(gui::Window &window, const ShellUpdate &update,
                         const std::function<void(std::string)> &set_status,
                         const std::string &code);

} // namespace selvor::ui
