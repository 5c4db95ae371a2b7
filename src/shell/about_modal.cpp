/*
 * Builds the about dialog and the text its Copy button puts on the clipboard. The card is put
 * together from small helpers, with the header and the button row as its two children, and handed
 * to the shared modal layer. Both buttons and the layer receive the same closing function, which
 * clears the open flag in the shell state through the frame's update callback. The card's heading
 * and the copied text draw on the same title, version and commit functions, so they agree.
 */
#include "shell/about_modal.h"

#include "app/build_info.h"
#include "app/startup/logo_image.h"
#include "components/button.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/platform/platform.h"
#include "gui/window/window.h"
#include "shell/modal_layer.h"

namespace selvor::ui {

namespace {

std::string about_title() { return "Selvor " + std::string(version()); }

// The dim line above a value: size 10 in the placeholder colour, where the value's own label takes
// size 12 in the normal text colour.
gui::AnyElement caption(const std::string &text, const ShellColors &c) {
  return gui::div()
      .accessible({.role = gui::AccessRole::label})
      .text_size(10)
      .text_color(c.text_placeholder)
      .child(gui::text(text));
}

gui::AnyElement label(const std::string &text, const ShellColors &c) {
  return gui::div()
      .accessible({.role = gui::AccessRole::label})
      .text_size(12)
      .text_color(c.text)
      .child(gui::text(text));
}

// The two buttons share the card's width.
components::ButtonLook button_look(const ShellColors &c) {
  // Fill, border and hover colours are left unset here; each button adds its own to its copy of
  // this look.
  return {.height = 22,
          .padding_x = 4,
          .gap = 4,
          .text = c.text,
          .text_size = 14,
          .fixed = false,
          .centred = true};
}

// The program's icon, made once and shared; the mascot in the accent colour in a build
// without it.
gui::AnyElement app_icon(const ShellColors &c) {
  // The box is 64 on a side and does not flex, so the header keeps its layout whichever of the two
  // images is drawn.
  auto box = gui::div().id("about-icon").size(64).flex_none();
  if (auto logo = embedded_logo_image())
    return box.child(gui::img(std::move(logo)).size(64).rounded(11.25f));
  return box.child(gui::svg("icons/mascot.svg").size(64).color(c.text_accent));
}

} // namespace

gui::Hsla about_copy_hover_fill(const ShellColors &c, gui::Hsla fill) {
  return fill.towards(gui::hsla(0, 0, 0, 1), c.dark ? 0.2f : 0.05f);
}

std::string about_info_text() {
  return about_title() + "\nCommit: " + std::string(commit_id()) +
         "\nVersion: " + std::string(version());
}

gui::AnyElement render_about_modal(RootFrame &f, gui::Window &) {
  const ShellColors &c = f.colors;
  // Captures a copy of the update callback rather than the frame, because the handlers run on
  // later presses, after this call has returned.
  auto close = [update = f.update](gui::Window &) {
    update([](shell::ShellState &s) { s.overlays.about_open = false; });
  };
  auto header = gui::div()
                    .w_full()
                    .flex_col()
                    .items_center()
                    .gap(8)
                    .child(app_icon(c))
                    .child(gui::div()
                               .accessible({.role = gui::AccessRole::heading})
                               .text_size(20.32f)
                               .line_height(gui::LineHeight::px(25.6f))
                               .font_weight(gui::FontWeight::medium)
                               .text_color(c.text)
                               .child(gui::text(about_title())))
                    .child(caption("Commit", c))
                    .child(label(std::string(commit_id()), c))
                    .child(caption("Version", c))
                    .child(label(std::string(version()), c));
  // OK is drawn as an outline, with a border and no fill at rest; Copy below has a fill and no
  // border.
  auto ok_look = button_look(c);
  ok_look.border = 1;
  ok_look.border_color = c.border_variant;
  ok_look.hover_fill = c.element_hover;
  ok_look.hover_border = c.border;
  auto copy_look = button_look(c);
  copy_look.fill = c.text_accent.with_alpha(0.35f);
  // Derived from the fill set on the line above, which must come first: the fill is optional and
  // is dereferenced here.
  copy_look.hover_fill = about_copy_hover_fill(c, *copy_look.fill);
  // A basis of 0 with equal grow on both buttons splits the row evenly, whatever the length of
  // their labels. The action runs when the left button goes down, not on release.
  auto ok = components::button("about-ok", "OK", ok_look)
                .grow()
                .shrink()
                .basis(0)
                .on_mouse_down(gui::MouseButton::left,
                               [close](const gui::MouseDownEvent &, gui::Window &w) {
                                 w.stop_propagation();
                                 close(w);
                                 w.refresh();
                               });
  auto copy = components::button("about-copy", "Copy", copy_look)
                  .grow()
                  .shrink()
                  .basis(0)
                  .on_mouse_down(gui::MouseButton::left,
                                 [close](const gui::MouseDownEvent &, gui::Window &w) {
                                   w.stop_propagation();
                                   // The text is built at the press, and goes to the clipboard
                                   // before the modal closes.
                                   w.app().platform().write_to_clipboard(about_info_text());
                                   close(w);
                                   // Closing only changes the shell state; the refresh asks the
                                   // window to draw again without the modal.
                                   w.refresh();
                                 });
  auto card =
      render_modal_card(c)
          .id("about-card")
          .w(440)
          .h(300)
          .p(16)
          .flex_col()
          .justify_between()
          .gap(16)
          .text_center()
          .child(std::move(header))
          .child(gui::div().w_full().flex_row().gap(4).child(std::move(ok)).child(std::move(copy)));
  return render_modal_layer("about-modal", std::move(card), close);
}

} // namespace selvor::ui
