#include "features/request/rows/option_rows.h"

#include "app/selvor_app.h"
#include "components/check_box.h"
#include "components/chip.h"
#include "components/delete_button.h"
#include "components/menu_item.h"
#include "features/request/panels/code_languages.h"
#include "features/request/rows/body_edits.h"
#include "features/request/rows/request_row_edits.h"
#include "features/request/rows/row_cells.h"
#include "features/request/rows/row_press.h"
#include "gui/element/media.h"
#include "gui/element/overlay.h"
#include "gui/element/text.h"
#include "shell/dropdown.h"
#include "shell/focus.h"
#include "shell/request_edits.h"
#include "shell/tabs.h"

namespace selvor::ui {
namespace {

std::function<void(bool, gui::Window &)> hover_listener(const gui::WeakEntity<SelvorApp> &weak,
                                                        std::size_t row) {
  return [weak, row](bool entered, gui::Window &) {
    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) {
      rows::hover_option(a, row, entered);
      cx.notify();
    });
  };
}

// A drop-down list's option: 30 px, the label in the code font.
components::MenuItemLook list_option_look(bool chosen, const ShellColors &c) {
  return {.height = 30,
          .padding_x = 9,
          .weight = gui::FontWeight::semibold,
          .code_font = true,
          .fill = chosen ? std::optional(c.element_selected) : std::nullopt};
}

} // namespace

gui::Hsla method_color(std::string_view method, const ShellColors &c) {
  if (method == "POST")
    return c.warning;
  if (method == "PUT")
    return c.info;
  if (method == "PATCH")
    return c.magenta;
  if (method == "DELETE")
    return c.error;
  return c.success;
}

gui::AnyElement method_option_row(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak,
                                  std::size_t index, std::string_view method,
                                  const ShellColors &c) {
  bool current = shell::active_request_tab(app.shell).request.method == method;
  bool hovered = app.rows.hovered_option == index;
  components::MenuItemLook look = list_option_look(current, c);
  look.text = current || hovered ? method_color(method, c) : c.text_muted;
  return components::menu_item(gui::ElementId("method-option", index), std::string(method), look, c)
      .on_hover(hover_listener(weak, index))
      .on_mouse_down(
          gui::MouseButton::left,
          row_press(weak, [m = std::string(method)](SelvorApp &a, auto &, gui::Window &) {
            shell::set_request_method(a.shell, m);
          }));
}

gui::AnyElement code_language_option(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak,
                                     std::size_t index, const ShellColors &c) {
  const bool lit = app.layout.code_language == index || app.rows.hovered_option == index;
  components::MenuItemLook look = list_option_look(lit, c);
  look.text = lit ? c.text_accent : c.text_muted;
  return components::menu_item(gui::ElementId("lang-option", index),
                               index < layout::code_languages.size()
                                   ? std::string(layout::code_languages[index].label)
                                   : std::string(),
                               look, c)
      .on_hover(hover_listener(weak, index))
      .on_mouse_down(gui::MouseButton::left,
                     row_press(weak, [index](SelvorApp &a, auto &, gui::Window &) {
                       rows::set_code_language(a, index);
                     }));
}

gui::AnyElement raw_format_row(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak,
                               std::size_t position, const ShellColors &c) {
  const auto format = static_cast<RawFormat>(position);
  bool current = shell::active_request_tab(app.shell).request.raw_format == format;
  const components::MenuItemLook look = {
      .height = 24,
      .padding_x = 9,
      .text_size = 11.5f,
      .text = app.rows.hovered_option == position ? c.text_accent : c.text_muted,
      .fill = current ? std::optional(c.element_selected) : std::nullopt};
  return components::menu_item(gui::ElementId("raw-format", position),
                               std::string(rows::raw_format_label(format)), look, c)
      .on_hover(hover_listener(weak, position))
      .on_mouse_down(gui::MouseButton::left,
                     row_press(weak, [format](SelvorApp &a, auto &, gui::Window &) {
                       rows::set_raw_format(a, format);
                     }));
}

gui::AnyElement body_mode_option(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak,
                                 std::size_t position, const ShellColors &c) {
  const BodyMode mode = body_mode_order[position];
  const auto &request = shell::active_request_tab(app.shell).request;
  bool selected = request.body_mode == mode;
  bool raw = mode == BodyMode::raw;
  bool menu_open = app.shell.menus.body_mode_menu_open;
  components::ChipLook look = components::choice_chip_look(selected, c);
  look.gap = 4;
  // A label keeps its words whole: a narrow selector wraps whole options instead.
  look.fixed = true;
  auto option = components::chip(gui::ElementId("body-mode", position),
                                 std::string(rows::body_mode_label(mode)), look)
                    .whitespace_nowrap();
  if (!raw) {
    // The press goes on to the elements behind, as the selector's other presses do.
    option.on_mouse_down(gui::MouseButton::left,
                         [weak, mode](const gui::MouseDownEvent &, gui::Window &) {
                           (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) {
                             rows::set_body_mode(a, mode);
                             cx.notify();
                           });
                         });
    return option;
  }
  option.on_mouse_down(
      gui::MouseButton::left,
      row_press(weak, [](SelvorApp &a, auto &, gui::Window &) { rows::press_raw_option(a); }));
  if (!selected)
    return option;
  const gui::Hsla tone = menu_open ? c.text_accent : c.text_placeholder;
  option.child(gui::div()
                   .id("raw-format-label")
                   .text_size(11)
                   .text_color(tone)
                   .child(gui::text(std::string(rows::raw_format_label(request.raw_format)))));
  option.child(chevron_down_icon(menu_open, tone));
  auto box = gui::div().relative().child(std::move(option));
  if (menu_open) {
    auto menu =
        gui::div()
            .id("raw-format-menu")
            .absolute()
            .top(32)
            .left(0)
            .w_full()
            .p(4)
            .flex_col()
            .gap(2)
            .rounded(8)
            .border(1)
            .border_color(c.border_variant)
            .bg(c.elevated_surface_background)
            .shadow(gui::BoxShadow{{0, 10}, 30, 0, c.shadow})
            .on_mouse_down(gui::MouseButton::left, [](const gui::MouseDownEvent &, gui::Window &w) {
              w.stop_propagation();
            });
    for (std::size_t k = 0; k < 4; ++k)
      menu.child(raw_format_row(app, weak, k, c));
    // Drawn after the panel below, so that its rows take the presses over it.
    box.child(gui::deferred(std::move(menu)));
  }
  return box;
}

gui::AnyElement form_row(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak,
                         std::size_t i, const KeyValue &row, const ShellColors &c,
                         const RowFields *fields) {
  const auto &f = app.shell.focus.focused_field;
  bool focused = (f.kind == FieldKind::FormKey || f.kind == FieldKind::FormValue) && f.row == i;
  auto frame = panel_row_frame(gui::ElementId("form-row", i), focused,
                               cell_expands(fields, field(FieldKind::FormValue, i), row.value), c);
  if (!row.enabled)
    frame.opacity(0.45f);
  frame.child(row_slot(30).mr(4).child(
      components::check_box(gui::ElementId("form-enabled", i), row.enabled, c, true, 12)
          .on_mouse_down(gui::MouseButton::left,
                         row_press(weak, [i](SelvorApp &a, auto &, gui::Window &) {
                           rows::toggle_form_param_enabled(a, i);
                         }))));
  frame.child(row_slot(30).child(key_field(fields, field(FieldKind::FormKey, i), row.key, c)));
  frame.child(value_field(fields, gui::ElementId("form-value", i), field(FieldKind::FormValue, i),
                          row.value, "value", c));
  if (app.settings.show_kv_notes)
    frame.child(
        row_slot(30).child(note_field(fields, field(FieldKind::FormDesc, i), row.description, c)));
  frame.child(row_slot(30).child(
      components::row_delete_button(gui::ElementId("form-delete", i), c)
          .on_mouse_down(gui::MouseButton::left,
                         row_press(weak, [i](SelvorApp &a, auto &, gui::Window &) {
                           shell::dismiss_overlays(a.shell);
                           rows::remove_form_param(a, i);
                         }))));
  return frame;
}

} // namespace selvor::ui
