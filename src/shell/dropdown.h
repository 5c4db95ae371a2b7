#pragma once

#include "gui/element/div.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"

#include <functional>
#include <string>
#include <string_view>

namespace selvor::ui {

// The colours and size of one dropdown button.
struct DropdownPalette {
  gui::Hsla label;
  gui::Hsla border_closed;
  gui::Hsla border_open;
  gui::Hsla chevron_open;
  gui::Hsla hover_border;
  gui::Hsla hover_background;
  float min_width = 0;
  float height = 30;
  float font_size = 13;
};

// A select button; `on_press` runs on a left press (the press goes no further), then the
// window redraws. The caller adds the open menu's card as a child.
gui::Div dropdown_button(std::string id, bool open, const DropdownPalette &palette,
                         std::string label, const ShellColors &c,
                         std::function<void(gui::Window &)> on_press);

// The empty card of a dropdown's options, hung `top` px below its button.
gui::Div dropdown_menu_card(const ShellColors &c, float top);

gui::AnyElement chevron_down_icon(bool turned, gui::Hsla color);

// The faint shade of the method's colour.
gui::Hsla method_faint_color(std::string_view method, const ShellColors &c);
gui::AnyElement method_label(std::string method, const ShellColors &c);

} // namespace selvor::ui
