#pragma once

#include "gui/element/div.h"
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

// A tooltip of plain lines, the first as its title; the lines under it are stack lines.
std::function<gui::AnyElement(gui::Window &)> lines_tooltip(std::vector<std::string> lines,
                                                            const ShellColors &c);

// One line under a tooltip's title: 12 px text in the one colour the tooltip gives its lines.
gui::Div stack_tooltip_line(std::string line, gui::Hsla color);
std::vector<gui::AnyElement> stack_tooltip_lines(const std::vector<std::string> &lines,
                                                 gui::Hsla color);

} // namespace selvor::ui
