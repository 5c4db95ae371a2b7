#pragma once

#include "gui/element/element.h"
#include "shell/shell_colors.h"

#include <string_view>

namespace selvor::ui {

// One line of a script preview in the editors' syntax colours, at least 16 px high.
gui::AnyElement preview_line(std::string_view line, const ShellColors &c);

} // namespace selvor::ui
