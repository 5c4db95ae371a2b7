/*
 * Builds one pill-shaped row for a runtime assertion, with a check box, four static text cells and
 * a delete button. The expression, operator and description cells get a width estimated from their
 * text, and the value cell takes what is left. Drawing only reads the app and the row. Changes
 * happen later, when a press goes through row_press and calls a row edit with the index captured
 * at render time.
 */
#include "ui/rows/assertion_row.h"

#include "app/rows/request_row_edits.h"
#include "app/selvor_app.h"
#include "app/shell/focus.h"
#include "gui/element/text.h"
#include "ui/rows/row_parts.h"

#include <algorithm>

namespace selvor::ui {
namespace {

// Counts UTF-8 code points by skipping continuation bytes, which have the form 10xxxxxx: "é" is
// two bytes long but counts as 1.
float characters(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char b : text)
    n += (b & 0xC0) != 0x80;
  return static_cast<float>(n);
}

// The colour argument applies to real text only; an empty text shows the placeholder in the
// placeholder colour. The width is fixed by the caller, and longer text ends in an ellipsis.
gui::Div pill_text(std::string_view text, std::string_view placeholder, float width,
                   gui::Hsla color, const ShellColors &c) {
  return gui::div()
      .w(width)
      .flex_none()
      .min_h(30)
      .px(10)
      .rounded(999)
      .flex_row()
      .items_center()
      .whitespace_nowrap()
      .text_ellipsis()
      .overflow_hidden()
      .text_color(text.empty() ? c.text_placeholder : color)
      .child(gui::text(std::string(text.empty() ? placeholder : text)));
}

} // namespace

// "eq" gives (15 + 22) / 0.95 ≈ 38.9 and is raised to 56; 13 characters give about 125.8 and are
// cut to 120.
float assertion_operator_width(std::string_view text) {
  return std::clamp((7.5f * characters(text) + 22) / 0.95f, 56.0f, 120.0f);
}

// Twenty characters give (144 + 22) / 0.95 ≈ 174.7. An empty description gets the lower bound of
// 120, which is where its placeholder is drawn.
float assertion_description_width(std::string_view text) {
  return std::clamp((7.2f * characters(text) + 22) / 0.95f, 120.0f, 280.0f);
}

gui::AnyElement assertion_row(const SelvorApp &app, gui::WeakEntity<SelvorApp> weak, std::size_t i,
                              const RuntimeAssertion &row, const ShellColors &c) {
  const auto &f = app.shell.focus.focused_field;
  // The row index alone is not enough: a focused field of another kind can have the same index and
  // must not light this frame.
  bool focused =
      f.row == i && (f.kind == FieldKind::AssertExpression || f.kind == FieldKind::AssertOperator ||
                     f.kind == FieldKind::AssertValue || f.kind == FieldKind::AssertDescription);
  auto frame = gui::div()
                   .id(gui::ElementId("assertion-row", i))
                   .flex_row()
                   .items_center()
                   .border(1)
                   .border_color(focused ? c.border_focused : c.border)
                   .rounded(999)
                   .p(4)
                   .gap(2)
                   .min_h(38)
                   .bg(c.background);
  if (row.disabled)
    frame.opacity(0.45f);
  // With icon_always set, a disabled row keeps its check icon in the tree at zero opacity.
  frame.child(row_check_box(gui::ElementId("assertion-enabled", i), !row.disabled, c, true)
                  .ml(6)
                  .mr(4)
                  .on_mouse_down(gui::MouseButton::left,
                                 row_press(weak, [i](SelvorApp &a, auto &, gui::Window &) {
                                   rows::toggle_assertion_enabled(a, i);
                                 })));
  frame.child(gui::div()
                  .id(gui::ElementId("assertion-expression", i))
                  .w(key_cell_width(row.expression))
                  .flex_none()
                  .min_h(26)
                  .px(10)
                  .rounded(999)
                  .flex_row()
                  .items_center()
                  .bg(field_fill(c))
                  .font_family("JetBrains Mono")
                  .text_size(12.5f)
                  .text_color(row.expression.empty() ? c.text_placeholder : c.text_accent)
                  .whitespace_nowrap()
                  .text_ellipsis()
                  .overflow_hidden()
                  .child(gui::text(row.expression.empty() ? "res.status" : row.expression)));
  frame.child(
      pill_text(row.comparison, "eq", assertion_operator_width(row.comparison), c.text_muted, c)
          .id(gui::ElementId("assertion-operator", i))
          .bg(field_fill(c))
          .font_family("JetBrains Mono")
          .text_size(12.5f));
  // A missing value and an empty one look the same here: both show the placeholder. The string
  // from value_or lives until this statement ends, and row_text_cell copies it before then.
  frame.child(
      row_text_cell(row.value.value_or(""), "200", c).id(gui::ElementId("assertion-value", i)));
  frame.child(pill_text(row.description, "name", assertion_description_width(row.description),
                        c.text_placeholder, c)
                  .id(gui::ElementId("assertion-description", i))
                  .mr(4)
                  .text_size(11.5f));
  frame.child(row_delete_button(gui::ElementId("assertion-delete", i), c)
                  .on_mouse_down(gui::MouseButton::left,
                                 row_press(weak, [i](SelvorApp &a, auto &, gui::Window &) {
                                   // Overlays are dismissed first, while the row at this index
                                   // still exists.
                                   shell::dismiss_overlays(a.shell);
                                   rows::remove_assertion_row(a, i);
                                 })));
  return frame;
}

} // namespace selvor::ui
