/*
 * Builds two small list pieces: the labels that spell out a key sequence, and the chip that stands
 * for an attached screenshot. Both are rebuilt from the caller's data and keep no state of their
 * own. A chip knows its screenshot only by index, which it hands to the caller's callback before
 * asking the window to refresh, so the list itself is the caller's to change.
 */
#include "features/git/panel/git_list_chips.h"

#include "components/icon_button.h"
#include "domain/text/path_names.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"

#include <algorithm>

namespace selvor::ui {

std::vector<gui::AnyElement> keystroke_labels(const std::vector<std::string> &keystrokes,
                                              gui::Hsla color) {
  std::vector<gui::AnyElement> out;
  for (const auto &k : keystrokes) {
    std::string label = git::key_hint_text(k);
    auto row = gui::div()
                   .flex_row()
                   .items_center()
                   .h(14)
                   .text_size(14)
                   .line_height(gui::LineHeight::px(14))
                   .text_color(color);
    // One character, not one byte: a key such as "é" also gets the square box.
    const auto characters = std::count_if(label.begin(), label.end(), [](char b) {
      // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 leaves 0x80 for them
      // and they are not counted. "é" is C3 A9: C3 leaves C0 and counts, A9 leaves 80 and does
      // not, which makes one character.
      return (static_cast<unsigned char>(b) & 0xC0) != 0x80;
    });
    // An empty label counts zero characters and so takes the padded form, as longer labels do.
    if (characters == 1)
      row.w(14).flex_none().justify_center();
    else
      row.px(2);
    out.push_back(
        gui::div().flex_none().py(2).rounded(2).child(row.child(gui::text(std::move(label)))));
  }
  return out;
}

gui::AnyElement feedback_screenshot_chip(std::size_t index, const std::filesystem::path &path,
                                         const ShellColors &c,
                                         std::function<void(std::size_t)> remove) {
  const gui::Hsla hover = c.element_hover;
  return gui::div()
      .id(gui::ElementId("feedback-screenshot", index))
      .flex_row()
      .items_center()
      .gap(8)
      .pt(5)
      .pb(5)
      .pl(10)
      .pr(6)
      .border(1)
      .border_color(c.border_variant)
      .rounded(6)
      .bg(c.elevated_surface_background)
      .child(gui::svg("icons/file-text.svg").size(13).color(c.text_placeholder))
      .child(gui::div()
                 .max_w(240)
                 .flex_none()
                 .text_size(12)
                 .text_color(c.text)
                 .whitespace_nowrap()
                 .overflow_hidden()
                 .text_ellipsis()
                 .child(gui::text(path_display_name(path))))
      .child(gui::div()
                 .grow()
                 .min_w(0)
                 .text_size(11)
                 .text_color(c.text_placeholder)
                 .whitespace_nowrap()
                 .overflow_hidden()
                 .text_ellipsis()
                 .child(gui::text(path_file_name(path).value_or(""))))
      .child(components::icon_button(gui::ElementId("feedback-screenshot-remove", index),
                                     "icons/x.svg", c.text_placeholder, hover, {20, 12, 5})
                 .on_mouse_down(gui::MouseButton::left,
                                [remove = std::move(remove), index](const gui::MouseDownEvent &,
                                                                    gui::Window &w) {
                                  // The press must not reach what lies under the button. The index
                                  // is the one captured when the chip was built, so chips have to
                                  // be rebuilt after a removal shifts the later ones. An empty
                                  // callback is allowed and leaves only the refresh.
                                  w.stop_propagation();
                                  if (remove)
                                    remove(index);
                                  w.refresh();
                                }));
}

} // namespace selvor::ui
