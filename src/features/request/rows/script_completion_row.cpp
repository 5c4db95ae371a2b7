/*
 * Builds one row of the script completion popup as a chain of nested boxes: glyph, name, detail
 * text and signature. The row is made afresh from the candidate it is given and keeps no state
 * here; selection and availability arrive as flags on that candidate. The glyph and the name come
 * from two local helpers, and a press goes back to the app through `row_press` with nothing but
 * the row's position.
 */
#include "features/request/rows/script_completion_row.h"

#include "features/request/rows/completion_picks.h"
#include "features/request/rows/row_press.h"
#include "gui/element/div.h"
#include "gui/element/text.h"

#include <array>

namespace selvor::ui {

namespace {

// The kind's numeric value indexes the table, so the order of the glyphs must follow the order of
// `HelpKind`. A value past the end gets the bullet at index 1.
const char *kind_glyph(input::HelpKind kind) {
  static constexpr std::array<const char *, 4> glyphs = {"\u0192", "\u2022", "=", "\u2022"};
  const auto i = static_cast<std::size_t>(kind);
  return i < glyphs.size() ? glyphs[i] : glyphs[1];
}

gui::AnyElement label_of(const input::ScriptCompletionRow &row, const ShellColors &c) {
  const input::ScriptCompletionItem &item = row.item;
  const std::string &name = item.entry.name;
  auto label = gui::div()
                   .flex_row()
                   .items_baseline()
                   .flex_none()
                   .font_family("JetBrains Mono")
                   .text_size(11.5f)
                   .whitespace_nowrap()
                   .text_color(row.selected ? c.text_accent : c.text);
  // The offsets count bytes of the name. This check keeps the `substr` calls below in range, since
  // a start past the end would throw; an empty or reversed range, or another match kind, leaves
  // the name plain.
  const bool ranged =
      item.match_kind == 1 && item.match_start < item.match_end && item.match_end <= name.size();
  if (!ranged)
    return label.child(gui::text(name));
  // Three pieces that join up to the whole name: for "response" with a match of 0 to 4 they are
  // "", "resp" in bold and "onse". The outer pieces may be empty.
  return label.child(gui::text(name.substr(0, item.match_start)))
      .child(
          gui::div()
              .font_weight(gui::FontWeight::bold)
              .text_color(c.text_accent)
              .child(gui::text(name.substr(item.match_start, item.match_end - item.match_start))))
      .child(gui::text(name.substr(item.match_end)));
}

} // namespace

gui::AnyElement script_completion_row(const shell::ViewUpdate &update, std::size_t position,
                                      const input::ScriptCompletionRow &row, const ShellColors &c) {
  const input::HelpEntry &entry = row.item.entry;
  const bool response_field = entry.kind == input::HelpKind::ResponsePath;
  std::string detail = response_field ? std::string("From the last response") : entry.description;
  // Prefixed after the detail is chosen, so the reason comes first and survives when a narrow
  // popup cuts the text off with an ellipsis.
  if (!row.available)
    detail = "Not supported in Selvor \u2014 " + detail;
  // Copied out so that the hover callback, which outlives this call, holds one colour rather than
  // the whole palette.
  const gui::Hsla hover = c.element_hover;
  auto element = gui::div()
                     .id(gui::ElementId("script-completion", position))
                     .flex_row()
                     .items_center()
                     .py(3)
                     .px(7)
                     .gap(8)
                     .rounded(4)
                     .cursor_pointer()
                     .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
                     // Stops here: the popup sits inside its field, which would take the press too.
                     .on_mouse_down(gui::MouseButton::left,
                                    row_press(update,
                                              [position](SelvorApp &a, auto &, gui::Window &) {
                                                // Only the position is captured, not the candidate,
                                                // so the caller must number the rows as the list the
                                                // pick reads.
                                                rows::pick_script_completion(a, position);
                                              }))
                     .child(gui::div()
                                .w(14)
                                .flex_none()
                                .text_size(11)
                                .text_color(row.selected ? c.text_accent : c.text_placeholder)
                                .child(gui::text(kind_glyph(entry.kind))))
                     .child(label_of(row, c))
                     .child(gui::div()
                                .grow()
                                .min_w(0)
                                .text_size(10.5f)
                                .text_color(c.text_placeholder)
                                .whitespace_nowrap()
                                .text_ellipsis()
                                .overflow_hidden()
                                .child(gui::text(std::move(detail))))
                     .child(gui::div()
                                .flex_none()
                                .font_family("JetBrains Mono")
                                .text_size(10)
                                .text_color(c.text_muted)
                                .whitespace_nowrap()
                                .child(gui::text(entry.signature)));
  if (row.selected)
    element.bg(c.element_selected);
  // Only the look changes: the press handler above is attached either way.
  if (!row.available)
    element.opacity(0.45f);
  return element;
}

} // namespace selvor::ui
