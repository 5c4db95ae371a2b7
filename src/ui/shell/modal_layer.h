#pragma once

#include "gui/element/div.h"
#include "ui/shell/shell_colors.h"

#include <functional>
#include <string>

namespace selvor::ui {

// The full-window scrim of a modal (black at 42 %), its child centred. It takes every press;
// one that the card did not consume runs `on_press_outside`.
gui::AnyElement render_modal_layer(const std::string &id, gui::AnyElement card,
                                   std::function<void(gui::Window &)> on_press_outside);
// The card of a modal: 1 px border, large radius and the modal shadow; presses stop on it.
gui::Div render_modal_card(const ShellColors &colors);

} // namespace selvor::ui
