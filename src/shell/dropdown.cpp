/*
 * Supplies the parts of a drop-down: the button with its label and chevron, the empty card for the
 * options, and the coloured method texts. Whether a menu is open is passed in and not kept here,
 * so the caller changes its own state in `on_press` and the refresh that follows draws the result.
 * The button is positioned relative and the card absolute, so a card added as the button's child
 * is placed against the button.
 */
#include "shell/dropdown.h"

#include "features/request/request_views.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"

#include <numbers>

namespace selvor::ui {

gui::Div dropdown_button(std::string id, bool open, const DropdownPalette &p, std::string label,
                         const ShellColors &c, std::function<void(gui::Window &)> on_press) {
  auto button =
      gui::div()
          .id(std::move(id))
          .accessible({.role = gui::AccessRole::push_button, .name = label, .expanded = open})
          .flex_row()
          .items_center()
          .relative()
          .border(1)
          .rounded(6)
          .h(p.height)
          .min_w(p.min_width)
          .cursor_pointer()
          .bg(c.element_background)
          .border_color(open ? p.border_open : p.border_closed);
  // Hover colours are set only on a closed button; on an open one they would replace the open
  // border under the pointer.
  if (!open) {
    // Copied out of the palette because the hover function can run after the reference `p` has
    // gone.
    gui::Hsla bg = p.hover_background, border = p.hover_border;
    button.hover([=](gui::Style &s) {
      s.background = gui::Fill::solid(bg);
      s.border_color = border;
    });
  }
  button.on_mouse_down(gui::MouseButton::left, [on_press = std::move(on_press)](
                                                   const gui::MouseDownEvent &, gui::Window &w) {
    w.stop_propagation();
    // An empty `on_press` is allowed: the press is still stopped and the window still redrawn.
    if (on_press)
      on_press(w);
    // Comes after `on_press`, so the new frame shows the state it set.
    w.refresh();
  });
  // `label` was copied for the accessible name above and is moved only here; moving it earlier
  // would leave that name empty.
  button.child(gui::div()
                   .flex_row()
                   .items_center()
                   .justify_between()
                   .w_full()
                   .pl(12)
                   .pr(10)
                   .font_family("JetBrains Mono")
                   .font_weight(gui::FontWeight::semibold)
                   .text_size(p.font_size)
                   .text_color(p.label)
                   .whitespace_nowrap()
                   .child(gui::text(std::move(label)))
                   .child(chevron_down_icon(open, open ? p.chevron_open : c.text_placeholder)));
  return button;
}

// With left 0 and full width the card is as wide as the positioned parent it is added to. Its own
// press listener stops presses that land between the options, which would otherwise reach the
// button around it and run its `on_press`.
gui::Div dropdown_menu_card(const ShellColors &c, float top) {
  return gui::div()
      .id("dropdown-menu-card")
      .accessible({.role = gui::AccessRole::menu})
      .absolute()
      .top(top)
      .left(0)
      .w_full()
      .flex_col()
      .gap(2)
      .p(4)
      .rounded(8)
      .border(1)
      .border_color(c.border_variant)
      .bg(c.elevated_surface_background)
      .shadow(gui::BoxShadow{{0, 10}, 30, 0, c.shadow})
      .on_mouse_down(gui::MouseButton::left,
                     [](const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); });
}

// A half turn makes the same down-pointing image point up, so no second icon is needed.
gui::AnyElement chevron_down_icon(bool turned, gui::Hsla color) {
  auto icon = gui::svg("icons/chevron-down.svg").color(color).size(12).flex_none();
  if (turned)
    icon.transform(gui::Transform::rotate(std::numbers::pi_v<float>));
  return icon;
}

// The faint shade is derived from the readable method colour (30 % of its alpha), so that both
// shades keep one hue.
gui::Hsla method_faint_color(std::string_view m, const ShellColors &c) {
  // Only the copy's alpha changes: 1.0 becomes 0.3, and 0.5 becomes 0.15.
  gui::Hsla h = method_color(m, c);
  h.a *= 0.3f;
  return h;
}

gui::AnyElement method_label(std::string method, const ShellColors &c) {
  // Read before `method` is moved into the text below.
  gui::Hsla color = method_color(method, c);
  return gui::div()
      .font_family("JetBrains Mono")
      .font_weight(gui::FontWeight::bold)
      .text_color(color)
      .whitespace_nowrap()
      .child(gui::text(std::move(method)));
}

} // namespace selvor::ui
