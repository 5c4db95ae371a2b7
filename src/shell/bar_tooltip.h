#pragma once

#include "gui/element/element.h"
#include "shell/shell_colors.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gui {
class Window;
}

namespace selvor::ui {

// The tooltip of the bars' buttons: an optional icon, a title and an optional key label.
std::function<gui::AnyElement(gui::Window &)> bar_tooltip(std::string icon, std::string title,
                                                          std::optional<std::string> keys,
                                                          const ShellColors &c);

// A tooltip of plain lines, the first as its title.
std::function<gui::AnyElement(gui::Window &)> lines_tooltip(std::vector<std::string> lines,
                                                            const ShellColors &c);

} // namespace selvor::ui
