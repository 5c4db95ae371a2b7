#pragma once

#include "gui/element/div.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <cstddef>
#include <string>

namespace selvor {
struct SelvorApp;
}

// The drop-down pickers of the sidebar's views: the environment panel's collection and folder
// pickers and the request tab bar's collection picker.
namespace selvor::ui {

// The floating card; a press inside it goes no further. The caller places it.
gui::Div picker_card(std::string id, const ShellColors &c);
// One 32 px option row; `picker_row` takes presses and is lit on hover.
gui::Div picker_row_frame(const ShellColors &c);
gui::Div picker_row(const ShellColors &c);
// A row of a folder tree inside `row`: `content` indented 21 px per level inside the row's
// padding, and one 1 px guide line per level at 21 × level − 7 px from the row's edge.
gui::Div picker_tree_row(gui::Div row, std::size_t depth, gui::Div content, const ShellColors &c);
// The button that opens a picker: folder icon, label, chevron; a left press runs `toggle`.
gui::Div picker_button(const char *id, bool open, const std::string &label, gui::Hsla icon,
                       const ShellColors &c, const shell::ViewUpdate &update,
                       void (*toggle)(SelvorApp &));

} // namespace selvor::ui
