/*
 * Supplies the common parts of modal dialogs: the layer, the card, the button looks and the press
 * listener. A dialog fills the card, hands it to the layer and binds its buttons through
 * `app_press`.
 */
#include "shell/modal_layer.h"

#include "components/modal_backdrop.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "shell/shell_state.h"

namespace selvor::ui {

gui::AnyElement render_modal_layer(const std::string &id, gui::AnyElement card,
                                   std::function<void(gui::Window &)> on_press_outside,
                                   components::BackdropPress press) {
  return components::modal_backdrop(id, std::move(on_press_outside), press).child(std::move(card));
}

// The listener stops a left press at the card, so it does not travel on to the backdrop and count
// as a press outside.
gui::Div render_modal_card(const ShellColors &c) {
  return gui::div()
      .border(1)
      .border_color(c.border_variant)
      .bg(c.elevated_surface_background)
      .rounded(12)
      .shadow({{0, 10}, 30, 0, c.shadow})
      .on_mouse_down(gui::MouseButton::left,
                     [](const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); });
}

components::ButtonLook dialog_look() {
  return {.height = 30,
          .padding_x = 12,
          .radius = 6,
          .border = 1,
          .text_size = 12.5f,
          .weight = gui::FontWeight::medium,
          .fixed = false,
          .centred = true};
}

components::ButtonLook neutral_dialog_look(const ShellColors &c) {
  auto look = dialog_look();
  look.border_color = c.border_variant;
  look.text = c.text;
  look.hover_fill = c.element_hover;
  look.hover_border = c.border;
  return look;
}

// Fill, border and hover are the error colour at 10, 28 and 18 percent opacity, so they follow the
// theme.
components::ButtonLook danger_dialog_look(const ShellColors &c) {
  auto look = dialog_look();
  look.fill = c.error.with_alpha(0.10f);
  look.border_color = c.error.with_alpha(0.28f);
  look.text = c.error;
  look.hover_fill = c.error.with_alpha(0.18f);
  return look;
}

gui::Div::Listener<gui::MouseDownEvent>
app_press(std::function<void(const std::function<void(shell::ShellState &)> &)> update,
          void (*op)(SelvorApp &)) {
  return [update = std::move(update), op](const gui::MouseDownEvent &, gui::Window &w) {
    w.stop_propagation();
    // The inner lambda captures `op` by reference, so `update` has to call it before returning.
    // Without an app `op` is skipped, yet the window still refreshes.
    update([&](shell::ShellState &s) {
      if (s.app)
        op(*s.app);
    });
    w.refresh();
  };
}

} // namespace selvor::ui
