/*
 * Builds the small text, icon and notice elements that components share, each returned as a fresh
 * element for the caller to place or extend. The two line splitters walk a view of the caller's
 * text and copy each line they draw into its own string; they differ in what they do with blank
 * lines. The caption row is the caption frame with a text child, so a change to the frame reaches
 * both.
 */
#include "components/text_lines.h"

#include "gui/element/media.h"
#include "gui/element/text.h"

namespace selvor::components {

gui::AnyElement svg_icon(std::string path, gui::Hsla color, float size) {
  return gui::svg(std::move(path)).size(size).flex_none().color(color);
}

gui::Div sized_text(std::string text, gui::Hsla color, float size) {
  return gui::div()
      .text_size(size)
      .line_height(gui::LineHeight::px(25.6f))
      .text_color(color)
      .child(gui::text(std::move(text)));
}

gui::Div muted_note_text(std::string text, const ShellColors &c) {
  return gui::div()
      .text_size(11.5f)
      .line_height(gui::LineHeight::px(16))
      .text_color(c.text_muted)
      .child(gui::text(std::move(text)));
}

gui::Div text_lines(std::string_view text) {
  auto col = gui::div().flex_col().min_w(0);
  while (!text.empty()) {
    // Without a further line feed `end` is npos, and substr(0, npos) takes the whole rest as the
    // last line.
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    // Spaces and tabs alone count as blank: "a\n \t\nb\r\n" gives two children, "a" and "b", and
    // an empty text gives none.
    if (line.find_first_not_of(" \t") != std::string_view::npos)
      col.child(gui::text(std::string(line)));
    if (end == std::string_view::npos)
      break;
    text.remove_prefix(end + 1);
  }
  return col;
}

gui::Div message_lines(std::string_view text) {
  auto col = gui::div().flex_col().min_w(0);
  // Runs at least once, so an empty text still gives one row, and "a\n" gives two: "a" and a blank
  // one.
  while (true) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    // An empty line is drawn as a single space, so that its row has text to take its height from.
    col.child(
        gui::div().min_w(0).child(gui::text(line.empty() ? std::string(" ") : std::string(line))));
    if (end == std::string_view::npos)
      break;
    text.remove_prefix(end + 1);
  }
  return col;
}

// Scales the alpha the colour already has rather than setting one: 0.8 becomes 0.4.
gui::Div separator_bullet(gui::Hsla color) {
  return gui::div()
      .flex_none()
      .text_size(12)
      .text_color(color.with_alpha(color.a * 0.5f))
      .child(gui::text("\u2022"));
}

gui::Div caption_frame(gui::Hsla color) {
  return gui::div()
      .w_full()
      .pt(4)
      .pr(8)
      .pb(4)
      .pl(10)
      .text_size(11)
      .line_height(gui::LineHeight::px(15))
      .text_color(color);
}

gui::Div caption_row(std::string text, gui::Hsla color) {
  return caption_frame(color).child(gui::text(std::move(text)));
}

gui::Div hint_text(std::string text, gui::Hsla color) {
  return gui::div()
      .text_size(11)
      .line_height(gui::LineHeight::px(15))
      .text_color(color)
      .child(gui::text(std::move(text)));
}

gui::Div warning_notice_box(const ShellColors &c) {
  return gui::div()
      .flex_col()
      .flex_none()
      .p(8)
      .gap(8)
      .border(gui::layout::Edges{1, 0, 0, 0})
      .border_color(c.warning.with_alpha(0.35f))
      .bg(c.warning.with_alpha(0.08f));
}

} // namespace selvor::components
