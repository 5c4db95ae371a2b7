/*
 * Builds one row of the multipart form table: enabled box, key, Text or File switch, value, an
 * optional file button and note, and the delete button. The row is drawn from the values passed
 * in, and nothing here edits them directly: each press goes through `row_press` to a function in
 * `rows` that takes the row's index. The closures therefore hold the index and not the
 * `MultipartParam`, whose storage may change before the press.
 */
#include "features/request/rows/multipart_row.h"

#include <utility>

#include "components/button.h"
#include "components/check_box.h"
#include "components/delete_button.h"
#include "features/request/rows/request_row_edits.h"
#include "features/request/rows/row_cells.h"
#include "features/request/rows/row_press.h"
#include "gui/element/text.h"

namespace selvor::ui {

gui::AnyElement multipart_kind_option(const shell::ViewUpdate &update, std::size_t i, std::size_t k,
                                      MultipartKind current, const ShellColors &c) {
  // `k` is the option's place in the switch: 0 is Text and anything else is File. The label below
  // is chosen by the same test, so the two must change together.
  const MultipartKind kind = k == 0 ? MultipartKind::text : MultipartKind::file;
  bool selected = kind == current;
  const components::ButtonLook look{
      .height = 24,
      .padding_x = 8,
      .border = selected ? 1.f : 0.f,
      .border_color = selected ? c.border_variant : gui::transparent_black(),
      .fill = selected ? c.elevated_surface_background : c.element_background,
      .text = selected ? c.text_accent : c.text_placeholder,
      .text_size = 11,
      .fixed = false,
      .hover_fill = c.element_hover};
  // Two ids per row: row 3 uses 6 and 7, row 4 uses 8 and 9. This stays unique only while `k` is 0
  // or 1, so a third option would need a wider step.
  return components::button(gui::ElementId("multipart-kind", 2 * i + k), k == 0 ? "Text" : "File",
                            look)
      .on_mouse_down(gui::MouseButton::left,
                     row_press(update, [i, kind](SelvorApp &a, auto &, gui::Window &) {
                       rows::set_multipart_kind(a, i, kind);
                     }));
}

gui::AnyElement multipart_row(const RowInputs &in, const shell::ViewUpdate &update, std::size_t i,
                              const MultipartParam &row, const ShellColors &c,
                              const RowFields *fields) {
  // Only the key and value fields count as focus here; editing the row's note does not mark the
  // row as focused.
  const auto &f = in.focused;
  bool focused =
      (f.kind == FieldKind::MultipartKey || f.kind == FieldKind::MultipartValue) && f.row == i;
  bool file = row.kind == MultipartKind::file;
  // Starts from the shared outlined look and overrides only the size settings for the smaller
  // button in the row.
  components::ButtonLook pick_look = components::outlined_look(c);
  pick_look.height = 24;
  pick_look.padding_x = 9;
  pick_look.text_size = 11;
  pick_look.fixed = false;
  // The value's text alone decides whether the frame is told to expand; a long key or note has no
  // say in it.
  auto frame =
      panel_row_frame(gui::ElementId("multipart-row", i), focused,
                      cell_expands(fields, field(FieldKind::MultipartValue, i), row.value), c);
  frame.accessible(gui::table_row_at(i));
  // A disabled row is faded, but returns to full strength while its key or value is being edited,
  // so the text stays readable.
  if (!row.enabled && !focused)
    frame.opacity(0.45f);
  // Text or file: one cell of the row.
  auto kinds = gui::div()
                   .accessible({.role = gui::AccessRole::table_cell, .name = "Kind"})
                   .flex_row()
                   .flex_none()
                   .items_center()
                   .gap(2);
  for (std::size_t k = 0; k < 2; ++k)
    kinds.child(multipart_kind_option(update, i, k, row.kind, c));
  // The order of the `child` calls is the order of the columns. The value is added without a
  // `row_slot`, unlike the other cells, as it is the one the frame may expand for.
  frame
      .child(row_slot(30).child(
          components::check_box(gui::ElementId("multipart-enabled", i), row.enabled, c, true, 12)
              .access_name(components::row_box_name(row.key, i))
              .on_mouse_down(
                  gui::MouseButton::left,
                  row_press(update, [i](SelvorApp &a, auto &,
                                        gui::Window &) { rows::toggle_multipart_enabled(a, i); }))))
      .child(row_slot(30).child(key_field(fields, field(FieldKind::MultipartKey, i), row.key, c)))
      .child(row_slot(30).child(std::move(kinds)))
      .child(value_field(fields, gui::ElementId("multipart-value", i),
                         field(FieldKind::MultipartValue, i), row.value,
                         file ? "no file selected" : "value", c));
  // Text rows have no such button, so switching the kind adds or removes this cell. The value
  // field stays in both kinds and only its placeholder differs.
  if (file)
    frame.child(row_slot(30).child(
        components::button(gui::ElementId("multipart-pick-file", i), "Choose\u2026", pick_look)
            .on_mouse_down(
                gui::MouseButton::left,
                row_press(update, [i](SelvorApp &a, gui::Context<SelvorApp> &cx, gui::Window &) {
                  // Open menus are closed before the picker is started, which also needs the
                  // context `cx` that the other handlers ignore.
                  rows::dismiss_menus(a);
                  rows::pick_multipart_file(a, cx, i);
                }))));
  // The note cell depends on a setting of the whole table and not on this row, so an empty note
  // still gets its cell and the columns line up.
  if (in.show_notes)
    frame.child(row_slot(30).child(
        note_field(fields, field(FieldKind::MultipartDesc, i), row.description, c)));
  frame.child(row_slot(30).child(
      components::row_delete_button(gui::ElementId("multipart-delete", i), c)
          .on_mouse_down(gui::MouseButton::left,
                         row_press(update, [i](SelvorApp &a, auto &, gui::Window &) {
                           // Menus are closed first, so none stays open over a list that is about
                           // to lose a row.
                           rows::dismiss_menus(a);
                           rows::remove_multipart_param(a, i);
                         }))));
  return frame;
}

} // namespace selvor::ui
