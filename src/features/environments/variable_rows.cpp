/*
 * Builds the rows for path parameters, captures and pre-request variables as frames holding cells
 * from left to right. Each row function first works out whether it is focused and whether a cell
 * is expanded, since the shared frame takes its border colour, corners and alignment from those
 * two answers, and then appends the cells. The rows keep no state: what they show comes from the
 * arguments, and presses on check boxes, the eye and delete buttons go through row_press to the
 * rows functions with the row's index. With no RowFields the capture and variable rows fall back
 * to plain pills and text.
 */
#include "features/environments/variable_rows.h"

#include "features/request/request.h"

#include "components/check_box.h"
#include "components/delete_button.h"
#include "components/icon_button.h"
#include "domain/text/ascii.h"
#include "features/request/request_views.h"
#include "gui/element/media.h"
#include "gui/element/text.h"

namespace selvor::ui {
namespace {

// Kind and row must both match, because the rows of one table share their field kinds. With the
// focus on RequestVarValue in row 2, row 2 gets true and row 1 gets false, although the kind is
// the same.
bool focused_on(const RowInputs &in, FieldKind a, FieldKind b, std::size_t i) {
  const auto &f = in.focused;
  return (f.kind == a || f.kind == b) && f.row == i;
}

// The pill frame of a key-value row; the border lights while one of its cells is focused. While
// a cell shows its whole text the frame is a box with its items at the top.
gui::Div row_frame(bool focused, const ShellColors &c, float padding, float min_height,
                   bool expanded = false) {
  // A radius of 999 is far beyond half the height of a one-line row, which makes its ends fully
  // round. A box grown to several lines takes 14 instead, as half circles that tall would cut into
  // its text.
  auto frame = gui::div()
                   .flex_row()
                   .border(1)
                   .border_color(focused ? c.border_focused : c.border)
                   .rounded(expanded ? 14.f : 999.f)
                   .p(padding)
                   .gap(2)
                   .min_h(min_height)
                   .bg(c.background);
  // Top alignment keeps the check box, key and buttons beside the first line of a long value;
  // centred, they would drift down as the value grows.
  if (expanded)
    frame.items_start();
  else
    frame.items_center();
  return frame;
}

// Takes the place of key_field when a row has no RowFields. The width is measured from the key
// itself, also when it is empty and the placeholder is drawn instead, and text that does not fit
// stays on one line and ends in an ellipsis.
gui::Div key_pill(std::string_view key, std::string_view placeholder, const ShellColors &c) {
  return gui::div()
      .w(key_cell_width(key))
      .flex_none()
      .min_h(26)
      .rounded(999)
      .px(10)
      .flex_row()
      .items_center()
      .bg(components::field_fill(c))
      .font_family("JetBrains Mono")
      .text_size(12)
      .text_color(key.empty() ? c.text_placeholder : c.text_accent)
      .whitespace_nowrap()
      .text_ellipsis()
      .overflow_hidden()
      .child(gui::text(std::string(key.empty() ? placeholder : key)));
}

} // namespace

// Bytes are counted, not characters: "abc" gives "***", while a single "é" in UTF-8 gives "**". An
// empty value stays empty.
std::string masked_text(std::string_view value) { return std::string(value.size(), '*'); }

// The name is a plain label here and only the value and the note are fields, so the row needs no
// ViewUpdate, check box or delete button. A null `fields` is handed on to the helpers unchanged.
gui::AnyElement path_param_row(const RowInputs &in, std::size_t i, const KeyValue &row,
                               const ShellColors &c, const RowFields *fields) {
  bool focused = focused_on(in, FieldKind::PathParamValue, FieldKind::PathParamDesc, i);
  // Trimmed first, so a value of only spaces turns the name to the warning colour just as an empty
  // one does.
  bool blank = trim_ascii(row.value).empty();
  const FieldId value = field(FieldKind::PathParamValue, i);
  const FieldId note = field(FieldKind::PathParamDesc, i);
  // The note counts only while notes are shown; otherwise a long hidden note would turn the row
  // into a box with nothing visible to explain it.
  const bool expanded = cell_expands(fields, value, row.value) ||
                        (in.show_notes && cell_expands(fields, note, row.description));
  // Kept in a local because it is used twice. The chained calls below run in order, so the width
  // is measured before the text is moved out.
  std::string label = ":" + row.key;
  auto frame = row_frame(focused, c, 3, 34, expanded)
                   .id(gui::ElementId("path-param-row", i))
                   .accessible(gui::table_row_at(i));
  frame
      .child(row_slot(26).child(gui::div()
                                    .id(gui::ElementId("path-param-name", i))
                                    .accessible({.role = gui::AccessRole::table_cell})
                                    // Measured with its ":", so that the whole label fits.
                                    .w(key_cell_width(label))
                                    .flex_none()
                                    .ml(10)
                                    .mr(4)
                                    .font_family("JetBrains Mono")
                                    .text_size(12.5f)
                                    .text_color(blank ? c.warning : c.text_accent)
                                    .whitespace_nowrap()
                                    .text_ellipsis()
                                    .overflow_hidden()
                                    .child(gui::text(std::move(label)))))
      .child(kv_value_field(fields, gui::ElementId("path-param-value", i), value, row.value,
                            "value", c));
  // Appended last, which puts the note at the right end, after the value.
  if (in.show_notes)
    frame.child(note_field(fields, note, row.description, c));
  return frame;
}

// The press handlers run after this function has returned, so they capture the index by value and
// never the `row` reference. Without `fields` the name and expression become a pill and a text
// cell, while the check box and delete button still work.
gui::AnyElement capture_row(const RowInputs &in, const shell::ViewUpdate &update, std::size_t i,
                            const PostResponseVar &row, const ShellColors &c,
                            const RowFields *fields) {
  bool focused = focused_on(in, FieldKind::EnvCaptureName, FieldKind::EnvCaptureExpression, i);
  // Only the expression can expand the row. The name cell follows it in its corner radius, so that
  // pill and frame change shape together.
  const bool expanded =
      cell_expands(fields, field(FieldKind::EnvCaptureExpression, i), row.expression);
  auto frame = row_frame(focused, c, 3, 34, expanded)
                   .id(gui::ElementId("env-capture-row", i))
                   .accessible(gui::table_row_at(i));
  // A disabled row is dimmed, but not while one of its cells is being edited, when its text has to
  // be readable.
  if (!row.enabled && !focused)
    frame.opacity(0.45f);
  frame
      .child(row_slot(26).ml(6).mr(4).child(
          components::check_box("env-capture-enabled-" + std::to_string(i), row.enabled, c)
              .access_name(components::row_box_name(row.name, i))
              .on_mouse_down(
                  gui::MouseButton::left,
                  row_press(update, [i](SelvorApp &a, auto &,
                                        gui::Window &) { rows::toggle_capture_enabled(a, i); }))))
      .child(row_slot(26).child(
          fields ? key_field(fields, field(FieldKind::EnvCaptureName, i), row.name, c)
                       .min_h(26)
                       .text_size(12)
                       .rounded(expanded ? 14.f : 999.f)
                 : key_pill(row.name, "key", c)))
      .child(fields ? kv_value_field(fields, gui::ElementId("env-capture-expression", i),
                                     field(FieldKind::EnvCaptureExpression, i), row.expression,
                                     "res.body.token", c)
                    : row_text_cell(row.expression, "res.body.token", c))
      .child(components::row_delete_button("env-capture-delete-" + std::to_string(i), c)
                 .on_mouse_down(gui::MouseButton::left,
                                row_press(update, [i](SelvorApp &a, auto &, gui::Window &) {
                                  // Menus are dismissed first, while the row still exists.
                                  rows::dismiss_menus(a);
                                  rows::remove_capture(a, i);
                                })));
  return frame;
}

// Built like the capture row, with an added eye button that toggles the secret flag. `row` is only
// read: the check box, eye and delete button change the app by index.
gui::AnyElement request_var_row(const RowInputs &in, const shell::ViewUpdate &update, std::size_t i,
                                const EnvVar &row, const ShellColors &c, const RowFields *fields) {
  bool focused = focused_on(in, FieldKind::RequestVarKey, FieldKind::RequestVarValue, i);
  // Narrower than `focused`: with the key focused the border lights up, but a secret value stays
  // masked.
  bool value_focused = in.focused == field(FieldKind::RequestVarValue, i);
  const gui::Hsla hover = c.element_hover;
  // The key never shows its whole text (`kv_cell_needs_expand`): the value alone rounds the row.
  const bool expanded = cell_expands(fields, field(FieldKind::RequestVarValue, i), row.value);
  auto frame = row_frame(focused, c, 3, 34, expanded)
                   .id(gui::ElementId("request-var-row", i))
                   .accessible(gui::table_row_at(i));
  if (!row.enabled && !focused)
    frame.opacity(0.45f);
  // Used only where there are no fields; the editable cell gets the raw value together with the
  // secret flag. A secret "abc" reads "***" here until its value cell has the focus, then "abc".
  std::string shown = row.secret && !value_focused ? masked_text(row.value) : row.value;
  frame
      .child(row_slot(26).child(
          components::check_box("request-var-enabled-" + std::to_string(i), row.enabled, c)
              .access_name(components::row_box_name(row.key, i))
              .on_mouse_down(gui::MouseButton::left,
                             row_press(update,
                                       [i](SelvorApp &a, auto &, gui::Window &) {
                                         rows::toggle_request_var_enabled(a, i);
                                       }))))
      // The key cell shows the variable suggestion of a pressed unknown placeholder as the
      // value cell does: without it, that press would ask with nothing shown.
      .child(row_slot(26).child(
          fields ? key_field(fields, field(FieldKind::RequestVarKey, i), row.key, c)
                       .min_h(26)
                       .text_size(12)
                       .rounded(expanded ? 14.f : 999.f)
                 : key_pill(row.key, "key", c)))
      .child(fields ? gui::div()
                          .id(gui::ElementId("request-var-value", i))
                          .grow()
                          .basis(0)
                          .min_w(0)
                          .mr(4)
                          .flex_row()
                          .child(row_field(fields, field(FieldKind::RequestVarValue, i), row.value,
                                           "value", {c.text, row.secret}, c)
                                     .grow()
                                     .basis(0)
                                     .min_h(26)
                                     .px(8)
                                     .font_family("JetBrains Mono")
                                     .text_size(12))
                    : row_text_cell(shown, "value", c).id(gui::ElementId("request-var-value", i)))
      .child(row_slot(26).child(
          components::icon_button("request-var-secret-" + std::to_string(i),
                                  row.secret ? "icons/eye-off.svg" : "icons/eye.svg",
                                  row.secret ? c.text_accent : c.text_placeholder, hover,
                                  {20, 13, 4})
              .accessible(components::icon_toggle("Secret", row.secret))
              .on_mouse_down(gui::MouseButton::left,
                             row_press(update,
                                       [i](SelvorApp &a, auto &, gui::Window &) {
                                         rows::toggle_request_var_secret(a, i);
                                       }))))
      .child(components::row_delete_button("request-var-delete-" + std::to_string(i), c)
                 .on_mouse_down(gui::MouseButton::left,
                                row_press(update, [i](SelvorApp &a, auto &, gui::Window &) {
                                  rows::dismiss_menus(a);
                                  rows::remove_request_var(a, i);
                                })));
  return frame;
}

} // namespace selvor::ui
