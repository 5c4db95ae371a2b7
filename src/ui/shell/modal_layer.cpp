/*
 * Provides the modal scrim, its card, two styles of dialog button and a listener that runs an
 * operation on the app. Card and scrim work as a pair: the card stops left presses, so those that
 * reach the scrim's handler came from outside it. The buttons share one base for size and shape,
 * and differ in colour.
 */
#include "ui/shell/modal_layer.h"

#include "app/shell/shell_state.h"
#include "gui/element/text.h"
#include "gui/window/window.h"

namespace selvor::ui {

// The card must stop presses itself, as render_modal_card does; with a card that lets them
// through, a press inside it would also run on_press_outside.
gui::AnyElement render_modal_layer(const std::string &id, gui::AnyElement card,
                                   std::function<void(gui::Window &)> on_press_outside) {
  return gui::div()
      .id(id)
      .absolute()
      .top(0)
      .left(0)
      .size_full()
      .bg(gui::hsla(0, 0, 0, 0.42f))
      .flex_row()
      .items_center()
      .justify_center()
      .occlude()
      .on_mouse_down(gui::MouseButton::left,
                     [on_press_outside = std::move(on_press_outside)](const gui::MouseDownEvent &,
                                                                      gui::Window &w) {
                       w.stop_propagation();
                       // With an empty callback the press is swallowed and the modal stays open.
                       if (on_press_outside)
                         on_press_outside(w);
                       w.refresh();
                     })
      .child(std::move(card));
}

gui::Div render_modal_card(const ShellColors &c) {
  return gui::div()
      .border(1)
      .border_color(c.border_variant)
      .bg(c.elevated_surface_background)
      .rounded(12)
      .shadow({{0, 10}, 30, 0, gui::hsla(0, 0, 0, 0.35f)})
      .on_mouse_down(gui::MouseButton::left,
                     [](const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); });
}

// Sets the border width but no colours, so the variants keep the same size and each adds its own
// palette.
gui::Div dialog_button(std::string id, std::string label) {
  return gui::div()
      .id(std::move(id))
      .h(30)
      .px(12)
      .flex_row()
      .items_center()
      .justify_center()
      .rounded(6)
      .border(1)
      .text_size(12.5f)
      .font_weight(gui::FontWeight::medium)
      .cursor_pointer()
      .child(gui::text(std::move(label)));
}

gui::Div neutral_dialog_button(std::string id, std::string label, const ShellColors &c) {
  const gui::Hsla hover = c.element_hover, border = c.border;
  return dialog_button(std::move(id), std::move(label))
      .border_color(c.border_variant)
      .text_color(c.text)
      .hover([=](gui::Style &s) {
        s.background = gui::Fill::solid(hover);
        s.border_color = border;
      });
}

// All shades come from the error colour. Hover raises the fill from 10 % to 18 %; the border stays
// at 28 %.
gui::Div danger_dialog_button(std::string id, std::string label, const ShellColors &c) {
  const gui::Hsla hover = c.error.with_alpha(0.18f);
  return dialog_button(std::move(id), std::move(label))
      .bg(c.error.with_alpha(0.10f))
      .border_color(c.error.with_alpha(0.28f))
      .text_color(c.error)
      .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); });
}

// Turns a plain function on the app into a listener. It owns the update function, so the caller's
// copy need not live on.
gui::Div::Listener<gui::MouseDownEvent>
app_press(std::function<void(const std::function<void(shell::ShellState &)> &)> update,
          void (*op)(SelvorApp &)) {
  return [update = std::move(update), op](const gui::MouseDownEvent &, gui::Window &w) {
    w.stop_propagation();
    // Borrows the operation by reference from the enclosing listener, so update must run this
    // callback before it returns. Without an app it does nothing.
    update([&](shell::ShellState &s) {
      if (s.app)
        op(*s.app);
    });
    w.refresh();
  };
}

} // namespace selvor::ui
