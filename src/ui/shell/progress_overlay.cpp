/*
 * Supplies the backdrop, card and two text rows of a progress window, leaving the caller to nest
 * them. They hold no state: a new stage shows when the caller renders again with another label.
 */
#include "ui/shell/progress_overlay.h"

#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"

namespace selvor::ui {

// Scales the alpha the colour already has: 1.0 becomes 0.8, and 0.5 becomes 0.4. Presses are
// swallowed with no callback, so pressing outside the card does not dismiss it.
gui::Div progress_backdrop(const std::string &id, const ShellColors &c) {
  gui::Hsla bg = c.elevated_surface_background;
  return gui::div()
      .id(id)
      .absolute()
      .top(0)
      .left(0)
      .size_full()
      .bg(bg.with_alpha(bg.a * 0.8f))
      .occlude()
      .on_mouse_down(gui::MouseButton::left,
                     [](const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); });
}

// The card is 34 * 16 = 544 px wide. It has no press handler and leaves stopping presses to the
// backdrop.
gui::Div progress_card(const std::string &id, const ShellColors &c) {
  return gui::div()
      .id(id)
      .w(34 * 16)
      .flex_col()
      .gap(10)
      .p(16)
      .rounded(10)
      .border(1)
      .border_color(c.border_variant)
      .bg(c.elevated_surface_background)
      .shadow({{0, 10}, 30, 0, gui::hsla(0, 0, 0, 0.35f)});
}

gui::AnyElement progress_caption_row(const std::string &caption, const ShellColors &c) {
  return gui::div()
      .flex_row()
      .items_center()
      .gap(8)
      .child(gui::svg("icons/folder.svg").size(16).flex_none().color(c.text_muted))
      .child(gui::div().text_size(13).text_color(c.text).child(gui::text(caption)));
}

// Adds the ellipsis itself, so pass the label without one: "Reading file" is drawn as "Reading
// file…".
gui::AnyElement progress_loader_row(const std::string &label, const ShellColors &c) {
  return gui::div()
      .flex_row()
      .items_center()
      .gap(8)
      .child(gui::svg("icons/loader-circle.svg").size(14).flex_none().color(c.text_accent))
      .child(gui::div().text_size(12).text_color(c.text_muted).child(gui::text(label + "…")));
}

} // namespace selvor::ui
