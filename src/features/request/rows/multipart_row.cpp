#include "features/request/rows/multipart_row.h"

#include <utility>

#include "components/check_box.h"
#include "components/delete_button.h"
#include "features/request/rows/request_row_edits.h"
#include "features/request/rows/row_cells.h"
#include "features/request/rows/row_press.h"
#include "gui/element/text.h"

namespace selvor::ui {

gui::AnyElement multipart_kind_option(const shell::ViewUpdate &update, std::size_t i, std::size_t k,
                                      MultipartKind current, const ShellColors &c) {
  const MultipartKind kind = k == 0 ? MultipartKind::text : MultipartKind::file;
  bool selected = kind == current;
  const gui::Hsla hover = c.element_hover;
  auto option = gui::div()
                    .id(gui::ElementId("multipart-kind", 2 * i + k))
                    .h(24)
                    .px(8)
                    .rounded(4)
                    .text_size(11)
                    .flex_row()
                    .items_center()
                    .cursor_pointer()
                    .bg(selected ? c.elevated_surface_background : c.element_background)
                    .text_color(selected ? c.text_accent : c.text_placeholder)
                    .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
                    .on_mouse_down(gui::MouseButton::left,
                                   row_press(update,
                                             [i, kind](SelvorApp &a, auto &, gui::Window &) {
                                               rows::set_multipart_kind(a, i, kind);
                                             }))
                    .child(gui::text(k == 0 ? "Text" : "File"));
  if (selected)
    option.border(1).border_color(c.border_variant);
  return option;
}

gui::AnyElement multipart_row(const RowInputs &in, const shell::ViewUpdate &update, std::size_t i,
                              const MultipartParam &row, const ShellColors &c,
                              const RowFields *fields) {
  const auto &f = in.focused;
  bool focused =
      (f.kind == FieldKind::MultipartKey || f.kind == FieldKind::MultipartValue) && f.row == i;
  bool file = row.kind == MultipartKind::file;
  const gui::Hsla hover = c.element_hover, hover_text = c.text;
  auto frame =
      panel_row_frame(gui::ElementId("multipart-row", i), focused,
                      cell_expands(fields, field(FieldKind::MultipartValue, i), row.value), c);
  if (!row.enabled && !focused)
    frame.opacity(0.45f);
  auto kinds = gui::div().flex_row().flex_none().items_center().gap(2);
  for (std::size_t k = 0; k < 2; ++k)
    kinds.child(multipart_kind_option(update, i, k, row.kind, c));
  frame
      .child(row_slot(30).child(
          components::check_box(gui::ElementId("multipart-enabled", i), row.enabled, c, true, 12)
              .on_mouse_down(
                  gui::MouseButton::left,
                  row_press(update, [i](SelvorApp &a, auto &,
                                        gui::Window &) { rows::toggle_multipart_enabled(a, i); }))))
      .child(row_slot(30).child(key_field(fields, field(FieldKind::MultipartKey, i), row.key, c)))
      .child(row_slot(30).child(std::move(kinds)))
      .child(value_field(fields, gui::ElementId("multipart-value", i),
                         field(FieldKind::MultipartValue, i), row.value,
                         file ? "no file selected" : "value", c));
  if (file)
    frame.child(row_slot(30).child(
        gui::div()
            .id(gui::ElementId("multipart-pick-file", i))
            .h(24)
            .px(9)
            .rounded(6)
            .border(1)
            .border_color(c.border_variant)
            .bg(c.element_background)
            .text_size(11)
            .text_color(c.text_muted)
            .flex_row()
            .items_center()
            .cursor_pointer()
            .hover([=](gui::Style &s) {
              s.background = gui::Fill::solid(hover);
              s.text.color = hover_text;
            })
            .on_mouse_down(gui::MouseButton::left,
                           row_press(update,
                                     [i](SelvorApp &a, gui::Context<SelvorApp> &cx, gui::Window &) {
                                       rows::dismiss_menus(a);
                                       rows::pick_multipart_file(a, cx, i);
                                     }))
            .child(gui::text("Choose\u2026"))));
  if (in.show_notes)
    frame.child(row_slot(30).child(
        note_field(fields, field(FieldKind::MultipartDesc, i), row.description, c)));
  frame.child(row_slot(30).child(
      components::row_delete_button(gui::ElementId("multipart-delete", i), c)
          .on_mouse_down(gui::MouseButton::left,
                         row_press(update, [i](SelvorApp &a, auto &, gui::Window &) {
                           rows::dismiss_menus(a);
                           rows::remove_multipart_param(a, i);
                         }))));
  return frame;
}

} // namespace selvor::ui
