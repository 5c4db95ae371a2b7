#include "features/request/rows/assertion_row.h"

#include "components/check_box.h"
#include "components/delete_button.h"
#include "domain/records/assertion_operators.h"
#include "domain/text/ascii.h"
#include "features/request/rows/request_row_edits.h"
#include "features/request/rows/row_cells.h"
#include "features/request/rows/row_press.h"
#include "gui/element/text.h"

#include <algorithm>

namespace selvor::ui {
namespace {

float characters(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char b : text)
    n += (b & 0xC0) != 0x80;
  return static_cast<float>(n);
}

constexpr std::string_view expression_placeholder = "res.status";

} // namespace

float assertion_operator_width(std::string_view text) {
  return std::clamp((7.5f * characters(text) + 22) / 0.95f, 56.0f, 120.0f);
}

float assertion_description_width(std::string_view text) {
  return std::clamp((7.2f * characters(text) + 22) / 0.95f, 120.0f, 280.0f);
}

// An empty expression is measured by its placeholder: at the key pill's 96 px minimum the
// "res.status" hint showed cut off as "res.statu".
float assertion_expression_width(std::string_view text) {
  return key_cell_width(text.empty() ? std::string_view(expression_placeholder) : text);
}

gui::AnyElement assertion_row(const RowInputs &in, const shell::ViewUpdate &update, std::size_t i,
                              const RuntimeAssertion &row, const ShellColors &c,
                              const RowFields *fields) {
  const auto &f = in.focused;
  bool focused =
      f.row == i && (f.kind == FieldKind::AssertExpression || f.kind == FieldKind::AssertOperator ||
                     f.kind == FieldKind::AssertValue || f.kind == FieldKind::AssertDescription);
  // Only the value and the description may need more than one line.
  const bool expanded =
      cell_expands(fields, field(FieldKind::AssertValue, i), row.value.value_or("")) ||
      cell_expands(fields, field(FieldKind::AssertDescription, i), row.description);
  auto frame = panel_row_frame(gui::ElementId("assertion-row", i), focused, expanded, c)
                   .accessible(gui::table_row_at(i));
  if (row.disabled)
    frame.opacity(0.45f);
  frame.child(components::check_box(gui::ElementId("assertion-enabled", i), !row.disabled, c, true,
                                    12, true)
                  .access_name(components::row_box_name(row.expression, i))
                  .ml(6)
                  .mr(4)
                  .on_mouse_down(gui::MouseButton::left,
                                 row_press(update, [i](SelvorApp &a, auto &, gui::Window &) {
                                   rows::toggle_assertion_enabled(a, i);
                                 })));
  // Each fixed cell sits in a wrapper of the row's own id; the field inside is the cell's.
  auto cell = [&](const char *id, FieldKind kind, std::string_view text,
                  std::string_view placeholder, gui::Hsla color) {
    return gui::div()
        .id(gui::ElementId(id, i))
        .flex_row()
        .items_center()
        .flex_none()
        .min_h(30)
        .rounded(999)
        .overflow_hidden()
        // The pill's 10 px inset is the field's own, as a key pill's is: a second one around it
        // left the text 20 px less than its width was measured for.
        .child(row_field(fields, field(kind, i), text, placeholder, {color}, c).w_full().px(10));
  };
  frame.child(cell("assertion-expression", FieldKind::AssertExpression, row.expression,
                   expression_placeholder, c.text_accent)
                  .w(assertion_expression_width(row.expression))
                  .bg(components::field_fill(c))
                  .font_family("JetBrains Mono")
                  .text_size(12.5f));
  // An operator outside the catalogue is said at once, in the words a run of the row fails
  // with: "eq" with "201" typed after it is no operator, and would otherwise be saved unsaid.
  // An empty cell shows its placeholder while another name is typed.
  const bool unknown =
      !trim_ascii(row.comparison).empty() && !is_assertion_operator(row.comparison);
  frame.child(cell("assertion-operator", FieldKind::AssertOperator, row.comparison, "eq",
                   unknown ? c.error : c.text_muted)
                  .w(assertion_operator_width(row.comparison))
                  .bg(components::field_fill(c))
                  .font_family("JetBrains Mono")
                  .text_size(12.5f));
  frame.child(value_field(fields, gui::ElementId("assertion-value", i),
                          field(FieldKind::AssertValue, i), row.value.value_or(""), "200", c));
  frame.child(cell("assertion-description", FieldKind::AssertDescription, row.description, "name",
                   c.text_placeholder)
                  .w(assertion_description_width(row.description))
                  .mr(4)
                  .text_size(11.5f));
  if (unknown)
    frame.child(
        gui::div()
            .id(gui::ElementId("assertion-operator-note", i))
            // After the row's cells, taking only a share of the room they leave: as a fixed
            // cell it squeezed the value to nothing, and a press meant for the value reached
            // the description.
            .grow(0.5f)
            .basis(0)
            .min_w(0)
            .max_w(220)
            .px(4)
            .overflow_hidden()
            .whitespace_nowrap()
            .text_ellipsis()
            .text_size(11.5f)
            .text_color(c.error)
            .child(gui::text("unsupported operator: " + std::string(trim_ascii(row.comparison)))));
  frame.child(components::row_delete_button(gui::ElementId("assertion-delete", i), c)
                  .on_mouse_down(gui::MouseButton::left,
                                 row_press(update, [i](SelvorApp &a, auto &, gui::Window &) {
                                   rows::dismiss_menus(a);
                                   rows::remove_assertion_row(a, i);
                                 })));
  return frame;
}

} // namespace selvor::ui
