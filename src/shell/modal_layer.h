#pragma once

#include "components/button.h"
#include "components/modal_backdrop.h"
#include "gui/element/div.h"
#include "shell/shell_colors.h"

#include <functional>
#include <string>

namespace selvor {
struct SelvorApp;
}
namespace selvor::shell {
struct ShellState;
}

namespace selvor::ui {

// The full-window scrim of a modal (black at 42 %), its child centred. It takes every press;
// one that the card did not consume runs `on_press_outside` and goes on as `press` says.
gui::AnyElement
render_modal_layer(const std::string &id, gui::AnyElement card,
                   std::function<void(gui::Window &)> on_press_outside,
                   components::BackdropPress press = components::BackdropPress::stops);
// The card of a modal: 1 px border, large radius and the modal shadow; presses stop on it.
gui::Div render_modal_card(const ShellColors &colors);
// The 30 px button of a dialog, its colours left to the caller.
components::ButtonLook dialog_look();
// The neutral one: a variant border that hovers; and the error-coloured one for what destroys.
components::ButtonLook neutral_dialog_look(const ShellColors &colors);
components::ButtonLook danger_dialog_look(const ShellColors &colors);
// A dialog button's press: it stops there, runs `op` on the open app (none: nothing) and redraws.
gui::Div::Listener<gui::MouseDownEvent>
app_press(std::function<void(const std::function<void(shell::ShellState &)> &)> update,
          void (*op)(SelvorApp &));

} // namespace selvor::ui
