#pragma once

#include "gui/element/div.h"
#include "ui/shell/shell_colors.h"

#include <string>

// The drop-down pickers of the sidebar's views: the environment panel's collection and folder
// pickers and the request bar's collection picker.
namespace selvor::ui {

// The floating card; a press inside it goes no further. The caller places it.
gui::Div picker_card(std::string id, const ShellColors &c);
// One 32 px option row, lit on hover.
gui::Div picker_row(const ShellColors &c);

} // namespace selvor::ui
