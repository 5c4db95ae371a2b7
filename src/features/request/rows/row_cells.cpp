/*
 * Builds the cells and frames that rows are assembled from, plus the callbacks that make those
 * cells editable. row_fields turns the window's inputs into a RowFields bundle; row_field then
 * uses it for a template field, or draws read-only text when there is none. The key, note and
 * value cells all go through row_field and add only their size and look, so a change there reaches
 * each of them.
 */
#include "features/request/rows/row_cells.h"

#include "components/check_box.h"
#include "gui/element/text.h"
#include "input/field_colouring.h"
#include "shell/focus.h"

#include <algorithm>
#include <memory>

namespace selvor::ui {

// Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are skipped,
// so "é" counts once. Ten characters give (75 + 22) / 0.95, about 102 px; nine or fewer stay at
// 96, and 28 or more stop at 240.
float key_cell_width(std::string_view key) {
  std::size_t n = 0;
  for (unsigned char b : key)
    n += (b & 0xC0) != 0x80;
  return std::clamp((static_cast<float>(n) * 7.5f + 22.0f) / 0.95f, 96.0f, 240.0f);
}

gui::Div boxed_field(gui::Div cell, bool focused, const ShellColors &c) {
  return cell.h(32)
      .px(10)
      .rounded(6)
      .border(1)
      .border_color(focused ? c.border_focused : c.border)
      .bg(c.background)
      .font_family("JetBrains Mono")
      .text_size(12.5f);
}

// A zero basis with grow shares the width without regard to the text's length, and the zero
// minimum lets a long text shrink to an ellipsis.
gui::Div row_text_cell(std::string_view text, std::string_view placeholder, const ShellColors &c) {
  bool empty = text.empty();
  return gui::div()
      .grow()
      .basis(0)
      .min_w(0)
      .min_h(26)
      .px(8)
      .flex_row()
      .items_center()
      .font_family("JetBrains Mono")
      .text_size(12)
      .text_color(empty ? c.text_placeholder : c.text)
      .whitespace_nowrap()
      .text_ellipsis()
      .overflow_hidden()
      .child(gui::text(std::string(empty ? placeholder : text)));
}

gui::Div row_slot(float height) {
  return gui::div().h(height).flex_row().items_center().justify_center().flex_none();
}

RowFields row_fields(RowFieldInputs in, const shell::ViewUpdate &update) {
  // The callbacks outlive this call, so they own the inputs together; one shared constant copy
  // spares each closure its own width map.
  auto shared = std::make_shared<const RowFieldInputs>(std::move(in));
  RowFields f;
  f.focused = shared->fields.focused;
  f.popup = shared->popup;
  f.tab_stop = shared->tab_stop;
  f.template_field = [shared, update](FieldId id, std::string_view text,
                                      std::string_view placeholder, const TemplateFieldOptions &o,
                                      const ShellColors &c) {
    // The shared inputs are constant and serve many fields, so each draw works on a copy. The host
    // fills that copy for this one field, and nothing carries over to the next.
    TemplateFieldInputs field = shared->fields;
    if (shared->host)
      shared->host(id, field);
    return render_template_field(field, update, id, text, placeholder, o, c);
  };
  f.expands = [shared](FieldId id, std::string_view text) {
    // A field with no recorded width passes an empty optional on, rather than a width of zero.
    std::optional<float> width;
    if (auto it = shared->widths.find(id); it != shared->widths.end())
      width = it->second;
    return input::kv_cell_needs_expand(id, shared->fields.focused == id, shared->always_show_full,
                                       text, width);
  };
  return f;
}

gui::Div row_field(const RowFields *fields, FieldId id, std::string_view text,
                   std::string_view placeholder, const CellLook &look, const ShellColors &c) {
  if (!fields || !fields->template_field) {
    // Emptiness is tested before masking, so an empty secret still shows its placeholder in clear
    // text.
    const bool empty = text.empty();
    std::string shown = empty         ? std::string(placeholder)
                        : look.masked ? std::string(text.size(), '*')
                                      : std::string(text);
    return gui::div()
        .id(field_element_id(id))
        .flex_row()
        .items_center()
        .min_w(0)
        .overflow_hidden()
        .whitespace_nowrap()
        .text_color(empty ? c.text_placeholder : look.text)
        .text_ellipsis()
        .child(gui::text(std::move(shown)));
  }
  TemplateFieldOptions options;
  // Standalone is tested first, so such a field never takes the expanded cell layout, however long
  // its text.
  options.layout = look.standalone                  ? TemplateFieldLayout::Standalone
                   : cell_expands(fields, id, text) ? TemplateFieldLayout::CellExpanded
                                                    : TemplateFieldLayout::Cell;
  options.secret = look.masked;
  options.text_color = look.text;
  auto cell = fields->template_field(id, text, placeholder, options, c);
  // The popup becomes a child of the field's own cell; when the callback returns nothing, the cell
  // stays as it was.
  if (fields->popup)
    if (auto popup = fields->popup(id, c))
      cell.child(std::move(*popup));
  return cell;
}

bool cell_expands(const RowFields *fields, FieldId id, std::string_view text) {
  return fields && fields->expands && fields->expands(id, text);
}

// The 38 px is a minimum, so an expanded row can grow with its text. The radius drops from 999 to
// 14 then, as a tall box would otherwise keep the pill's round ends.
gui::Div panel_row_frame(gui::ElementId id, bool active, bool expanded, const ShellColors &c) {
  return gui::div()
      .id(std::move(id))
      .flex_row()
      .border(1)
      .border_color(active ? c.border_focused : c.border)
      .rounded(expanded ? 14.f : 999.f)
      .p(4)
      .gap(2)
      .min_h(38)
      .flex_none()
      .bg(c.background)
      .when(expanded, [](gui::Div &d) { d.items_start(); })
      .when(!expanded, [](gui::Div &d) { d.items_center(); });
}

// The width follows the key itself, not the "key" placeholder, so an empty key gets the 96 px
// minimum.
gui::Div key_field(const RowFields *fields, FieldId id, std::string_view key,
                   const ShellColors &c) {
  return row_field(fields, id, key, "key", {c.text_accent}, c)
      .w(key_cell_width(key))
      .flex_none()
      .min_h(30)
      .px(10)
      .rounded(999)
      .bg(components::field_fill(c))
      .font_family("JetBrains Mono")
      .text_size(12.5f);
}

gui::Div note_field(const RowFields *fields, FieldId id, std::string_view note,
                    const ShellColors &c) {
  // Counted by characters as for keys, but at 7.2 px each: 20 characters give (144 + 22) / 0.95,
  // about 175 px, and an empty note gets 120.
  std::size_t n = 0;
  for (unsigned char b : note)
    n += (b & 0xC0) != 0x80;
  return row_field(fields, id, note, "note", {c.text_placeholder}, c)
      .w(std::clamp((static_cast<float>(n) * 7.2f + 22.0f) / 0.95f, 120.0f, 280.0f))
      .flex_none()
      .min_h(26)
      .px(8)
      .mr(4)
      .text_size(11.5f);
}

namespace {

// Two ids are in play: `id` names the wrapper, while field_id picks the input inside it. Both
// levels grow from a zero basis, so the field fills the wrapper and the wrapper takes the space
// that fixed-width neighbours leave.
gui::Div value_cell(const RowFields *fields, gui::ElementId id, FieldId field_id,
                    std::string_view value, std::string_view placeholder, float min_height,
                    float text_size, const ShellColors &c) {
  return gui::div()
      .id(std::move(id))
      .grow()
      .basis(0)
      .min_w(0)
      .relative()
      .mr(4)
      .flex_row()
      .child(row_field(fields, field_id, value, placeholder, {c.text}, c)
                 .grow()
                 .basis(0)
                 .min_h(min_height)
                 .px(8)
                 .font_family("JetBrains Mono")
                 .text_size(text_size));
}

} // namespace

gui::Div value_field(const RowFields *fields, gui::ElementId id, FieldId field_id,
                     std::string_view value, std::string_view placeholder, const ShellColors &c) {
  return value_cell(fields, std::move(id), field_id, value, placeholder, 30, 12.5f, c);
}

gui::Div kv_value_field(const RowFields *fields, gui::ElementId id, FieldId field_id,
                        std::string_view value, std::string_view placeholder,
                        const ShellColors &c) {
  return value_cell(fields, std::move(id), field_id, value, placeholder, 26, 12, c);
}

} // namespace selvor::ui
