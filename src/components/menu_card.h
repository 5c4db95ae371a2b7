#pragma once

#include "components/palette.h"
#include "gui/element/div.h"

#include <functional>
#include <optional>
#include <string>

namespace selvor::components {

// A floating 180 px menu card with the theme's shadow. The caller positions it and adds the
// entries; a press on the card between entries stops there and closes nothing.
gui::Div menu_card(const ShellColors &c);

// One 28 px row of a pop-up menu: its label, and the key binding's text when it has one.
// A label is cut with an ellipsis unless told not to. The row acts on the press of the left button
// and stops the press there.
gui::Div menu_row(const std::string &id, const std::string &label,
                  const std::optional<std::string> &shortcut, const ShellColors &colors,
                  std::function<void(gui::Window &)> on_press, bool cut_label = true);
gui::AnyElement menu_separator(const ShellColors &colors);
// The floating card of a pop-up menu; presses on it never reach what lies beneath.
gui::Div placed_menu_card(const std::string &id, float width, gui::Point at,
                          const ShellColors &colors);

} // namespace selvor::components
