#pragma once

#include "gui/element/element.h"
#include "ui/shell/shell_colors.h"

#include <functional>
#include <optional>
#include <string>

namespace gui {
class Window;
}

namespace selvor::ui {

// The tooltip of the bars' buttons: an optional icon, a title and an optional key label.
std::function<gui::AnyElement(gui::Window &)> bar_tooltip(std::string icon, std::string title,
                                                          std::optional<std::string> keys,
                                                          const ShellColors &c);

} // namespace selvor::ui
