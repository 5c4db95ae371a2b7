#include "features/request/rows/option_rows.h"

#include "components/check_box.h"
#include "components/chip.h"
#include "components/delete_button.h"
#include "components/menu_item.h"
#include "domain/themes/contrast.h"
#include "features/request/panels/code_languages.h"
#include "features/request/rows/body_edits.h"
#include "features/request/rows/request_row_edits.h"
#include "features/request/rows/row_cells.h"
#include "features/request/rows/row_press.h"
#include "features/themes/themes.h"
#include "gui/element/media.h"
#include "gui/element/overlay.h"
#include "gui/element/text.h"
#include "shell/dropdown.h"
#include "shell/focus.h"

#include <algorithm>
#include <array>

namespace selvor::ui {
namespace {

std::function<void(bool, gui::Window &)> hover_listener(const shell::ViewUpdate &update,
                                                        std::size_t row) {
  return [update, row](bool entered, gui::Window &) {
    update([&](SelvorApp &a, gui::Context<SelvorApp> &) { rows::hover_option(a, row, entered); });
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

namespace {

// The theme's status colour of a method, darkened (on a light theme; lightened on a dark one)
// only as far as it takes to read at 4.5:1 on each background a method label sits on, its hue
// kept so that the methods stay apart: the light themes' yellows and greens read at under 2:1
// as they are (Ayu Light's POST 1.9:1 on its editor).
gui::Hsla readable_method_color(gui::Hsla colour, const ShellColors &c) {
  // A little over 4.5: the colour drawn is rounded to 8 bits a channel.
  constexpr float readable = 4.6f;
  auto rgba = [](gui::Hsla h) { return theme_rgba(h.to_rgba()); };
  const std::array unders{rgba(c.background.with_alpha(1)), rgba(c.panel_background.with_alpha(1)),
                          rgba(c.title_bar_background.with_alpha(1)),
                          rgba(c.element_hover.with_alpha(1))};
  const ThemeRgba sidebar = rgba(c.panel_background.with_alpha(1));
  // The worst of the label on each background and on the sidebar badge's tint of it (16 %).
  auto worst = [&](const ThemeRgba &x) {
    float w = contrast_ratio(x, composite_over({x.red, x.green, x.blue, 0.16f}, sidebar));
    for (const ThemeRgba &u : unders)
      w = std::min(w, contrast_ratio(x, u));
    return w;
  };
  const ThemeRgba from = rgba(colour);
  if (worst(from) >= readable)
    return colour;
  const ThemeRgba end = c.dark ? ThemeRgba{1, 1, 1, 1} : ThemeRgba{0, 0, 0, 1};
  ThemeRgba best = from;
  float best_worst = worst(from);
  for (int step = 1; step <= 20; ++step) {
    const float t = static_cast<float>(step) / 20;
    const ThemeRgba x{from.red + (end.red - from.red) * t,
                      from.green + (end.green - from.green) * t,
                      from.blue + (end.blue - from.blue) * t, 1};
    const float w = worst(x);
    if (w >= readable)
      return theme_hsla(x);
    if (w > best_worst) {
      best = x;
      best_worst = w;
    }
  }
  return theme_hsla(best);
}

} // namespace

// PATCH takes the theme's magenta: a theme has no hint colour of its own ("hint" is only read
// where "info" is missing), so the hint colour would draw PATCH exactly like PUT.
gui::Hsla method_color(std::string_view method, const ShellColors &c) {
  if (method == "POST")
    return readable_method_color(c.warning, c);
  if (method == "PUT")
    return readable_method_color(c.info, c);
  if (method == "PATCH")
    return readable_method_color(c.magenta, c);
  if (method == "DELETE")
    return readable_method_color(c.error, c);
  return readable_method_color(c.success, c);
}

gui::AnyElement method_option_row(const rows::RowsState &rows, std::string_view current_method,
                                  const shell::ViewUpdate &update, std::size_t index,
                                  std::string_view method, const ShellColors &c) {
  bool current = current_method == method;
  bool hovered = rows.hovered_option == index;
  components::MenuItemLook look = list_option_look(current, c);
  look.text = current || hovered ? method_color(method, c) : c.text_muted;
  return components::menu_item(gui::ElementId("method-option", index), std::string(method), look, c)
      .on_hover(hover_listener(update, index))
      .on_mouse_down(
          gui::MouseButton::left,
          row_press(update, [m = std::string(method)](SelvorApp &a, auto &, gui::Window &) {
            rows::choose_method(a, m);
          }));
}

gui::AnyElement code_language_option(const rows::RowsState &rows, std::size_t current,
                                     const shell::ViewUpdate &update, std::size_t index,
                                     const ShellColors &c) {
  const bool lit = current == index || rows.hovered_option == index;
  components::MenuItemLook look = list_option_look(lit, c);
  look.text = lit ? c.text_accent : c.text_muted;
  // The row under the pointer is the hovered one: it keeps the emphasised fill.
  look.hover_fill = !lit;
  return components::menu_item(gui::ElementId("lang-option", index),
                               index < layout::code_languages.size()
                                   ? std::string(layout::code_languages[index].label)
                                   : std::string(),
                               look, c)
      .on_hover(hover_listener(update, index))
      // Stops here, as the list's card does: the list hangs inside the language selector, whose
      // press would open it again right after the choice closed it.
      .on_mouse_down(gui::MouseButton::left,
                     row_press(update, [index](SelvorApp &a, auto &, gui::Window &) {
                       rows::set_code_language(a, index);
                     }));
}

gui::AnyElement raw_format_row(const rows::RowsState &rows, RawFormat current_format,
                               const shell::ViewUpdate &update, std::size_t position,
                               const ShellColors &c) {
  const auto format = static_cast<RawFormat>(position);
  bool current = current_format == format;
  const components::MenuItemLook look = {
      .height = 24,
      .padding_x = 9,
      .text_size = 11.5f,
      .text = rows.hovered_option == position ? c.text_accent : c.text_muted,
      .fill = current ? std::optional(c.element_selected) : std::nullopt};
  return components::menu_item(gui::ElementId("raw-format", position),
                               std::string(rows::raw_format_label(format)), look, c)
      .on_hover(hover_listener(update, position))
      .on_mouse_down(gui::MouseButton::left,
                     row_press(update, [format](SelvorApp &a, auto &, gui::Window &) {
                       rows::set_raw_format(a, format);
                     }));
}

gui::AnyElement body_mode_option(const rows::RowsState &rows, const BodyModeInputs &in,
                                 const shell::ViewUpdate &update, std::size_t position,
                                 const ShellColors &c) {
  const BodyMode mode = body_mode_order[position];
  bool selected = in.mode == mode;
  bool raw = mode == BodyMode::raw;
  bool menu_open = in.menu_open;
  components::ChipLook look = components::choice_chip_look(selected, c);
  look.gap = 4;
  // A label keeps its words whole: a narrow selector wraps whole options instead.
  look.fixed = true;
  // The chosen mode reads selected, as it is drawn.
  auto option = components::chip(gui::ElementId("body-mode", position),
                                 std::string(rows::body_mode_label(mode)), look)
                    .accessible({.role = gui::AccessRole::push_button, .selected = selected})
                    .whitespace_nowrap();
  if (!raw) {
    // The press goes on to the elements behind, as the selector's other presses do.
    option.on_mouse_down(
        gui::MouseButton::left, [update, mode](const gui::MouseDownEvent &, gui::Window &) {
          update([&](SelvorApp &a, gui::Context<SelvorApp> &) { rows::set_body_mode(a, mode); });
        });
    return option;
  }
  option.on_mouse_down(
      gui::MouseButton::left,
      row_press(update, [](SelvorApp &a, auto &, gui::Window &) { rows::press_raw_option(a); }));
  if (!selected)
    return option;
  // The chosen Text option opens the raw formats' menu.
  option.accessible(
      {.role = gui::AccessRole::push_button, .expanded = menu_open, .selected = true});
  const gui::Hsla tone = menu_open ? c.text_accent : c.text_placeholder;
  option.child(gui::div()
                   .id("raw-format-label")
                   .text_size(11)
                   .text_color(tone)
                   .child(gui::text(std::string(rows::raw_format_label(in.raw_format)))));
  option.child(chevron_down_icon(menu_open, tone));
  auto box = gui::div().relative().child(std::move(option));
  if (menu_open) {
    auto menu =
        gui::div()
            .id("raw-format-menu")
            .accessible({.role = gui::AccessRole::menu, .name = "Text format"})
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
      menu.child(raw_format_row(rows, in.raw_format, update, k, c));
    // Drawn after the panel below, so that its rows take the presses over it.
    box.child(gui::deferred(std::move(menu)));
  }
  return box;
}

gui::AnyElement form_row(const RowInputs &in, const shell::ViewUpdate &update, std::size_t i,
                         const KeyValue &row, const ShellColors &c, const RowFields *fields) {
  const auto &f = in.focused;
  bool focused = (f.kind == FieldKind::FormKey || f.kind == FieldKind::FormValue) && f.row == i;
  auto frame = panel_row_frame(gui::ElementId("form-row", i), focused,
                               cell_expands(fields, field(FieldKind::FormValue, i), row.value), c);
  frame.accessible(gui::table_row_at(i));
  if (!row.enabled)
    frame.opacity(0.45f);
  frame.child(row_slot(30).mr(4).child(
      components::check_box(gui::ElementId("form-enabled", i), row.enabled, c, true, 12)
          .access_name(components::row_box_name(row.key, i))
          .on_mouse_down(gui::MouseButton::left,
                         row_press(update, [i](SelvorApp &a, auto &, gui::Window &) {
                           rows::toggle_form_param_enabled(a, i);
                         }))));
  frame.child(row_slot(30).child(key_field(fields, field(FieldKind::FormKey, i), row.key, c)));
  frame.child(value_field(fields, gui::ElementId("form-value", i), field(FieldKind::FormValue, i),
                          row.value, "value", c));
  if (in.show_notes)
    frame.child(
        row_slot(30).child(note_field(fields, field(FieldKind::FormDesc, i), row.description, c)));
  frame.child(row_slot(30).child(
      components::row_delete_button(gui::ElementId("form-delete", i), c)
          .on_mouse_down(gui::MouseButton::left,
                         row_press(update, [i](SelvorApp &a, auto &, gui::Window &) {
                           rows::dismiss_menus(a);
                           rows::remove_form_param(a, i);
                         }))));
  return frame;
}

} // namespace selvor::ui
