#include "features/request/panels/kv_grid.h"

#include "app/text_input/derived_inputs.h"
#include "components/add_pill.h"
#include "components/button.h"
#include "components/check_box.h"
#include "components/delete_button.h"
#include "features/request/panels/kv_edits.h"
#include "features/request/panels/kv_layout.h"
#include "features/request/panels/panels_state.h"
#include "features/request/panels/response_body_rows.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "input/eased_layout.h"
#include "input/field_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace selvor::ui {
namespace {

std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char b : s)
    n += (b & 0xC0) != 0x80;
  return n;
}

// Below this pane width the rows show no note cells.
constexpr float narrow_notes_width = 300;

float note_width(std::string_view note) {
  return std::clamp((static_cast<float>(char_count(note)) * 7.2f + 22.0f) / 0.95f, 120.0f, 280.0f);
}

// A left press that stops here and runs `change` on the app.
gui::Div::Listener<gui::MouseDownEvent> kv_press(const shell::ViewUpdate &update,
                                                 shell::AppChange change) {
  return [update, change = std::move(change)](const gui::MouseDownEvent &, gui::Window &w) {
    w.stop_propagation();
    update(change);
  };
}

} // namespace

input::FieldTheme editor_theme(const ShellColors &c) {
  input::FieldTheme theme;
  for (std::size_t k = 0; k < theme.syntax.size(); ++k)
    theme.syntax[k] = response_syntax_color(static_cast<std::uint8_t>(k), c);
  theme.field_background = c.background;
  theme.border = c.border;
  theme.focused_border = c.border_focused;
  theme.text = c.text;
  theme.placeholder = c.text_placeholder;
  theme.accent = c.text_accent;
  // The window palette's roles, so fields match every other view: warning falls back to
  // "modified" before "terminal.ansi.yellow", error to "deleted" before "terminal.ansi.red".
  theme.highlight = c.warning;
  theme.error = c.error;
  return theme;
}

input::FieldViewArgs editor_args(FieldId id, const EditorHost &host, const std::string &text,
                                 const input::FieldTheme &theme, const shell::ViewUpdate &update) {
  input::FieldViewArgs args;
  args.field = id;
  args.input = host.input;
  args.focused = host.focused;
  args.theme = &theme;
  args.focus_field = [update](const FieldId &f) {
    update([&](SelvorApp &a, gui::Context<SelvorApp> &) { panels::focus_editor(a, f); });
  };
  // The model is the owner of the text: edits made elsewhere reach the editor.
  if (args.input && !args.focused && args.input->read().text != text)
    (void)args.input->update(
        [&](input::TextInput &in, input::TextInput::Cx &icx) { in.set_text(text, icx); });
  return args;
}

gui::AnyElement render_bulk_edit_toggle(input::BulkTable edited, input::BulkTable table,
                                        const ShellColors &c, const shell::ViewUpdate &update) {
  const bool bulk = edited == table;
  components::ButtonLook look = components::outlined_look(c);
  look.height = 24;
  look.padding_x = 9;
  look.text_size = 11;
  look.hover_border = c.border;
  // The table edited as text keeps its accent fill under the pointer.
  if (bulk) {
    look.fill = c.background.towards(c.text_accent, 0.1f);
    look.text = c.text_accent;
    look.hover_fill.reset();
  }
  return components::button(gui::ElementId("bulk-edit-toggle", static_cast<std::size_t>(table)),
                            bulk ? "Key-Value Edit" : "Bulk Edit", look)
      .on_mouse_down(gui::MouseButton::left,
                     kv_press(update, [table](SelvorApp &a, gui::Context<SelvorApp> &) {
                       toggle_bulk_edit(a, table);
                     }));
}

gui::AnyElement render_kv_section_header(input::BulkTable edited,
                                         std::optional<std::string_view> caption,
                                         std::optional<input::BulkTable> table,
                                         const ShellColors &c, const shell::ViewUpdate &update) {
  auto line = gui::div().flex_row().items_center().gap(8).flex_none();
  if (caption)
    line.justify_between().child(gui::div()
                                     .text_size(11)
                                     .font_weight(gui::FontWeight::semibold)
                                     .text_color(c.text_placeholder)
                                     .child(gui::text(std::string(*caption))));
  else
    line.justify_end();
  if (table)
    line.child(render_bulk_edit_toggle(edited, *table, c, update));
  return line;
}

gui::AnyElement render_bulk_edit_area(const EditorHost &host, const std::string &text,
                                      const ShellColors &c, const shell::ViewUpdate &update) {
  const input::FieldTheme theme = editor_theme(c);
  auto args = editor_args(field(FieldKind::BulkEdit), host, text, theme, update);
  input::EditorDecorations deco;
  deco.language = input::HighlightLanguage::Json;
  deco.scope = host.scope.get();
  return gui::div()
      .id("bulk-edit-area")
      .flex_col()
      .gap(6)
      .flex_none()
      .child(gui::div()
                 .text_size(11.5f)
                 .text_color(c.text_placeholder)
                 .child(gui::text("One per line as key: value. Start a line with // to disable "
                                  "it, and put a note after a // at the end.")))
      .child(
          input::multiline_field(args, input::EditorMode::Plain, "Accept: application/json", deco)
              .h(220));
}

gui::AnyElement render_kv_row(const RowFields &fields, std::size_t i, const KeyValue &row,
                              float enabled_p, bool params, bool show_notes, const ShellColors &c,
                              const shell::ViewUpdate &update) {
  const FieldKind key_kind = params ? FieldKind::ParamKey : FieldKind::HeaderKey;
  const FieldKind value_kind = params ? FieldKind::ParamValue : FieldKind::HeaderValue;
  const FieldKind note_kind = params ? FieldKind::ParamDesc : FieldKind::HeaderDesc;
  const FieldId f = fields.focused;
  const bool active = f.row == i && (f.kind == key_kind || f.kind == value_kind);
  // A cell showing its whole text turns the pill into a box whose items sit at the top. Of the
  // key and the value only the value can: a key never wraps (`kv_cell_needs_expand`).
  const bool expanded = cell_expands(&fields, field(value_kind, i), row.value);
  const float radius = expanded ? 14.f : 999.f;
  auto frame = gui::div()
                   .id(gui::ElementId(params ? "param-row" : "header-row", i))
                   .flex_row()
                   .w_full()
                   .min_w(0)
                   .border(1)
                   .border_color(active ? c.border_focused : c.border)
                   .rounded(radius)
                   .p(3)
                   .gap(2)
                   .min_h(34)
                   .bg(c.background)
                   .accessible(gui::table_row_at(i));
  if (expanded)
    frame.items_start();
  else
    frame.items_center();
  // A disabled row is faint, fading with its check box, but not while its key or value is edited.
  if (enabled_p < 1 && !active)
    frame.opacity(0.45f + 0.55f * std::clamp(enabled_p, 0.f, 1.f));
  frame.child(row_slot(26).ml(4).mr(4).child(
      components::check_box(gui::ElementId(params ? "param-enabled" : "header-enabled", i),
                            enabled_p, c, true, 12)
          .access_name(components::row_box_name(row.key, i))
          .size(15)
          .on_mouse_down(gui::MouseButton::left,
                         [update, i, params](const gui::MouseDownEvent &, gui::Window &w) {
                           w.stop_propagation();
                           const gui::Instant now = w.now();
                           update([=](SelvorApp &a, gui::Context<SelvorApp> &) {
                             if (params)
                               panels::toggle_param_enabled(a, i, now);
                             else
                               panels::toggle_header_enabled(a, i, now);
                           });
                         })));
  // Key and note keep their widths while the row has room; in a narrow row they give way to
  // the value, which starts from the width of both and so keeps the most.
  const float key_w = input::kv_key_width(row.key);
  const float note_w = show_notes ? note_width(row.description) : 0.f;
  // A key longer than 240 px takes its room out of the value's start (down to the value's
  // 170): else the two would shrink alike and cut the name beside an empty value.
  const float value_basis =
      std::max(170.f, std::min(key_w, 240.f) + note_w - std::max(key_w - 240.f, 0.f));
  frame.child(gui::div()
                  .h(26)
                  .w(key_w)
                  .shrink(1)
                  .min_w(std::min(key_w, 56.f))
                  .flex_row()
                  .items_center()
                  .child(row_field(&fields, field(key_kind, i), row.key, "key", {c.text_accent}, c)
                             .w_full()
                             .min_w(0)
                             .min_h(26)
                             .px(10)
                             .rounded(radius)
                             .bg(components::field_fill(c))
                             .font_family("JetBrains Mono")
                             .text_size(12)));
  frame.child(gui::div()
                  .grow()
                  .basis(value_basis)
                  .shrink(1)
                  .min_w(0)
                  .relative()
                  .mr(4)
                  .flex_row()
                  .child(row_field(&fields, field(value_kind, i), row.value, "value", {c.text}, c)
                             .grow()
                             .basis(0)
                             .min_h(26)
                             .px(8)
                             .font_family("JetBrains Mono")
                             .text_size(12)));
  if (show_notes)
    frame.child(
        row_field(&fields, field(note_kind, i), row.description, "note", {c.text_placeholder}, c)
            .w(note_w)
            .shrink(1)
            .min_w(40)
            .min_h(26)
            .px(8)
            .mr(4)
            .text_size(11.5f));
  frame.child(
      components::row_delete_button(gui::ElementId("kv-delete", i), c)
          .on_mouse_down(gui::MouseButton::left,
                         kv_press(update, [i, params](SelvorApp &a, gui::Context<SelvorApp> &) {
                           panels::delete_kv_row(a, params, i);
                         })));
  return frame;
}

gui::AnyElement render_kv_rows(const panels::PanelsState &panels, const KvRowsInputs &in,
                               gui::Window &window, const RowFields &fields,
                               const std::vector<KeyValue> &rows, const ShellColors &c,
                               const shell::ViewUpdate &update) {
  const gui::Instant now = window.now();
  const bool params = in.params;
  auto row_at = [&](std::size_t i) {
    bool running = false;
    const float p =
        panels::kv_enabled_progress(panels, in.tab_id, params, i, rows[i].enabled, now, &running);
    if (running)
      window.request_animation_frame();
    // A pane too narrow for three readable cells leaves the notes out, so that the value keeps
    // its room; a note being edited stays.
    const FieldKind note_kind = params ? FieldKind::ParamDesc : FieldKind::HeaderDesc;
    const bool narrow = panels.panel_width > 0 && panels.panel_width < narrow_notes_width;
    const bool notes = in.show_notes && (!narrow || fields.focused == field(note_kind, i));
    return render_kv_row(fields, i, rows[i], p, params, notes, c, update);
  };
  // A grid to a reader: each row's box, key, value, note and delete button in their columns.
  const bool narrow = panels.panel_width > 0 && panels.panel_width < narrow_notes_width;
  std::vector<std::string> columns{"Enabled", "Key", "Value"};
  if (in.show_notes && !narrow)
    columns.emplace_back("Note");
  columns.emplace_back("Delete");
  auto list = gui::div()
                  .id(params ? "param-rows" : "header-rows")
                  .accessible({.role = gui::AccessRole::table,
                               .name = params ? "Query parameters" : "Headers",
                               .columns = std::move(columns)})
                  .flex_col()
                  .gap(8)
                  .w_full()
                  .flex_none();
  const input::KvGridLayout &grid = params ? panels.param_grid : panels.header_grid;
  const bool packed = panels.panel_width - 40 > 0 && grid.targets.size() == rows.size();
  if (!packed) {
    for (std::size_t i = 0; i < rows.size(); ++i)
      list.child(gui::div().w_full().min_w(0).child(row_at(i)));
    return list;
  }
  if (panels::kv_grids_animating(panels, now))
    window.request_animation_frame();
  for (const auto &line : grid.rows) {
    auto packed_line = gui::div().flex_row().items_start().gap(16).flex_none();
    for (std::size_t i : line) {
      if (i >= rows.size())
        continue;
      const auto [dx, dy, dw] = input::kv_item_offset(grid, i, now);
      // Each row reports its height: the lines below start under the tallest of a line. Only a
      // height that changed since this frame was built is handed on, which redraws.
      const float built = i < grid.heights.size() ? grid.heights[i] : -1.f;
      auto measure = gui::canvas(
                         [update, params, i, built](gui::Bounds b, gui::Window &w) {
                           if (built < 0 || std::abs(built - b.size.height) < 0.5f)
                             return;
                           const float height = b.size.height;
                           update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
                             panels::set_kv_row_height(a, params, i, height);
                           });
                           w.refresh();
                         },
                         {})
                         .absolute()
                         .top(0)
                         .left(0)
                         .size_full();
      packed_line.child(gui::div()
                            .id(gui::ElementId(params ? "param-cell" : "header-cell", i))
                            .relative()
                            .flex_none()
                            .w(std::max(grid.targets[i].width + dw, 0.f))
                            .left(dx)
                            .top(dy)
                            .child(row_at(i))
                            .child(std::move(measure)));
    }
    list.child(std::move(packed_line));
  }
  return list;
}

gui::AnyElement render_add_row_button(const char *id, const char *label, AppHandler handler,
                                      const ShellColors &c, const shell::ViewUpdate &update) {
  // The press goes on to the window, which closes an open menu as for any press outside it.
  return components::add_pill(id, label, c)
      .on_mouse_down(gui::MouseButton::left,
                     [update, handler](const gui::MouseDownEvent &, gui::Window &) {
                       update([handler](SelvorApp &a, gui::Context<SelvorApp> &) { handler(a); });
                     });
}

gui::AnyElement render_panel_hint(std::string_view text, const ShellColors &c) {
  return gui::div()
      .accessible({.role = gui::AccessRole::label})
      .py(10)
      .text_size(13)
      .text_color(c.text_placeholder)
      .child(gui::text(std::string(text)));
}

} // namespace selvor::ui
