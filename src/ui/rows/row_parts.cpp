/*
 * Supplies the shared pieces from which the row panels are assembled: cells, buttons, frames and
 * the press listener that changes the app. Most builders return an unfinished Div, so the caller
 * can go on chaining styles, handlers and children. Editable cells depend on RowFields, a set of
 * callbacks that row_fields binds to the app for one render; key_field and value_field pass it to
 * row_field, which falls back to static text without it. Colours needed on hover are copied into
 * locals, so the closures hold plain values and not the colour set.
 */
#include "ui/rows/row_parts.h"

#include "app/panels/kv_layout.h"
#include "app/selvor_app.h"
#include "app/shell/focus.h"
#include "app/shell/hosted_fields.h"
#include "gui/element/child_view.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "input/syntax_highlight.h"
#include "ui/panels/completion_popup.h"
#include "ui/panels/response_body_rows.h"

#include <algorithm>

namespace selvor::ui {

// Counts code points, not bytes, then estimates the width. Up to 9 characters stay at 96; 20
// characters give (150 + 22) / 0.95 ≈ 181; from 28 on the width stays at 240.
float key_cell_width(std::string_view key) {
  std::size_t n = 0;
  for (unsigned char b : key)
    n += (b & 0xC0) != 0x80;
  return std::clamp((static_cast<float>(n) * 7.5f + 22.0f) / 0.95f, 96.0f, 240.0f);
}

// Moves the background 8 % of the way towards the text colour, so the fill contrasts with its
// surroundings in light and dark themes alike.
gui::Hsla field_fill(const ShellColors &c) { return c.background.towards(c.text, 0.08f); }

// Wraps a row action as a mouse listener. The listener holds a weak handle, so it does not keep
// the app alive, and the result of the update is deliberately dropped. The action stays in the
// closure, because the same listener can fire more than once.
gui::Div::Listener<gui::MouseDownEvent> row_press(gui::WeakEntity<SelvorApp> weak, RowAction act) {
  return [weak, act = std::move(act)](const gui::MouseDownEvent &, gui::Window &w) {
    // Stopped before the update, so handlers further out do not also act on this press.
    w.stop_propagation();
    (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
      // Runs before notify, so the redraw it asks for sees the changed state.
      act(app, cx, w);
      cx.notify();
    });
  };
}

// Takes a float so that a caller can draw states between off and on: at 0.5 the border and fill
// are halfway to the accent colour and the icon has half opacity. Values outside 0 to 1 are
// clamped.
gui::Div row_check_box(gui::ElementId id, float on, const ShellColors &c, bool icon_always) {
  const gui::Hsla accent_hover = c.text_accent.with_alpha(0.32f);
  const float p = std::clamp(on, 0.f, 1.f);
  auto box = gui::div()
                 .id(std::move(id))
                 .size(16)
                 .rounded(5)
                 .border(1.5f)
                 .border_color(c.border.towards(c.text_accent, p))
                 .bg(field_fill(c).towards(c.text_accent, p))
                 .flex_row()
                 .items_center()
                 .justify_center()
                 .flex_none()
                 .cursor_pointer()
                 .hover([=](gui::Style &s) { s.border_color = accent_hover; });
  // At zero the icon would be invisible, so it is left out unless the caller wants the same
  // children in both states.
  if (p > 0 || icon_always)
    box.child(gui::svg("icons/check.svg").size(11).color(c.background).opacity(p));
  return box;
}

// Applies the box style on top of a cell that is already built, so values set here replace the
// same ones set earlier on the cell.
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

gui::Div icon_button(gui::ElementId id, const char *icon, float icon_size, gui::Hsla icon_color,
                     const ShellColors &c) {
  const gui::Hsla hover = c.element_hover;
  return gui::div()
      .id(std::move(id))
      .size(32)
      .flex_none()
      .flex_row()
      .items_center()
      .justify_center()
      .rounded(6)
      .cursor_pointer()
      .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
      .child(gui::svg(icon).size(icon_size).color(icon_color));
}

// Sets no height, padding or text size; the caller chains those. On hover both the fill and the
// text colour change, hence the two copied colours.
gui::Div outlined_button(gui::ElementId id, std::string label, const ShellColors &c) {
  const gui::Hsla hover = c.element_hover, hover_text = c.text;
  return gui::div()
      .id(std::move(id))
      .flex_none()
      .flex_row()
      .items_center()
      .rounded(6)
      .border(1)
      .border_color(c.border_variant)
      .bg(c.element_background)
      .text_color(c.text_muted)
      .cursor_pointer()
      .hover([=](gui::Style &s) {
        s.background = gui::Fill::solid(hover);
        s.text.color = hover_text;
      })
      .child(gui::text(std::move(label)));
}

gui::Div segmented_frame(const ShellColors &c) {
  return gui::div()
      .flex_row()
      .items_center()
      .gap(2)
      .p(2)
      .rounded(6)
      .border(1)
      .border_color(c.border.with_alpha(0.6f))
      .bg(c.element_background)
      .flex_none();
}

gui::Div search_bar_frame(const char *id, const ShellColors &c) {
  return gui::div()
      .id(id)
      .flex_row()
      .items_center()
      .gap(8)
      .pb(8)
      .mb(8)
      .border(gui::layout::Edges{0, 0, 1, 0})
      .border_color(c.border_variant)
      .font_family("Inter")
      .text_size(11);
}

// The hover is tied to the group name, which the button itself carries. The icon sets no colour of
// its own; the hover turns the button's text colour red.
gui::Div row_delete_button(gui::ElementId id, const ShellColors &c) {
  const gui::Hsla red_fill = c.error.with_alpha(0.1f);
  const gui::Hsla red = c.error;
  return gui::div()
      .id(std::move(id))
      .group("kv-delete")
      .size(26)
      .rounded(999)
      .flex_row()
      .items_center()
      .justify_center()
      .flex_none()
      .cursor_pointer()
      .text_color(c.text_placeholder)
      .group_hover("kv-delete",
                   [=](gui::Style &s) {
                     s.background = gui::Fill::solid(red_fill);
                     s.text.color = red;
                   })
      .child(gui::svg("icons/x.svg").size(13));
}

// A zero basis with a zero minimum width lets the cell share the free width regardless of its text
// and shrink below it, which the ellipsis needs. The text is copied, so the view need only live
// through the call.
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

// The current tab has a fixed accent tint and no hover effect; only the other tabs react to the
// pointer. The dot follows the same choice of colour and adds to the width of the button.
gui::Div sub_tab_button(gui::ElementId id, std::string_view label, bool current, bool dot,
                        const ShellColors &c) {
  const gui::Hsla hover = c.element_hover;
  auto b = gui::div()
               .id(std::move(id))
               .h(24)
               .px(10)
               .gap(4)
               .rounded(4)
               .flex_row()
               .items_center()
               .text_size(11.5f)
               .cursor_pointer()
               .text_color(current ? c.text_accent : c.text_muted)
               .child(gui::text(std::string(label)));
  if (current)
    b.bg(c.background.towards(c.text_accent, 0.1f));
  else
    b.hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); });
  if (dot)
    b.child(gui::div().id("tab-dot").size(5).rounded(999).bg(current ? c.text_accent
                                                                     : c.text_placeholder));
  return b;
}

// Colours one line as script. The span offsets refer to the line exactly as it was passed in, so
// the text must reach styled_text unchanged; trimming it here would shift the colours.
gui::AnyElement preview_line(std::string_view line, const ShellColors &c) {
  std::vector<gui::Highlight> runs;
  for (const input::SyntaxSpan &s : input::highlight_syntax(input::SyntaxFormat::Script, line)) {
    gui::HighlightStyle st;
    st.color = response_syntax_color(static_cast<std::uint8_t>(s.kind), c);
    runs.push_back({static_cast<std::size_t>(s.start), static_cast<std::size_t>(s.end), st});
  }
  return gui::div().min_h(16).whitespace_nowrap().overflow_hidden().child(
      gui::styled_text(std::string(line), std::move(runs)));
}

// A null icon still yields the empty 12 px slot, so labels beside it line up with those that have
// an icon.
gui::Div icon_slot(const char *icon, const ShellColors &c) {
  auto slot = gui::div().size(12).flex_none().flex_row().items_center().justify_center();
  if (icon)
    slot.child(gui::svg(icon).size(12).color(c.text_accent));
  return slot;
}

gui::Div row_slot(float height) {
  return gui::div().h(height).flex_row().items_center().justify_center().flex_none();
}

// Binds the callbacks that make cells editable. They capture the app and the context by reference,
// so the result must not outlive the render call that supplied both; the popup gets a weak handle
// for what it does later.
RowFields row_fields(SelvorApp &app, gui::Context<SelvorApp> &cx) {
  RowFields f;
  f.focused = app.shell.focus.focused_field;
  f.popup = [&app, weak = cx.weak_self()](FieldId id, const ShellColors &c) {
    return render_completions_popup(app, weak, id, c);
  };
  f.template_field = [&app, &cx](FieldId id, std::string_view text, std::string_view placeholder,
                                 const TemplateFieldOptions &o, const ShellColors &c) {
    return render_template_field(app, cx, id, text, placeholder, o, c);
  };
  f.expands = [&app](FieldId id, std::string_view text) {
    return panels::cell_needs_expand(app, id, text);
  };
  return f;
}

// Draws a cell either as static text or as a hosted template field. The static branch runs when
// there are no callbacks or template_field is unset, and it needs nothing from the app.
gui::Div row_field(const RowFields *fields, FieldId id, std::string_view text,
                   std::string_view placeholder, const CellLook &look, const ShellColors &c) {
  if (!fields || !fields->template_field) {
    const bool empty = text.empty();
    // The placeholder wins over masking, so an empty secret still shows its hint. A masked text
    // becomes one asterisk per byte: "abc" is drawn as "***".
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
  // The layout depends on the current text, so it is worked out anew on each call.
  options.layout = cell_expands(fields, id, text) ? TemplateFieldLayout::CellExpanded
                                                  : TemplateFieldLayout::Cell;
  options.secret = look.masked;
  options.text_color = look.text;
  auto cell = fields->template_field(id, text, placeholder, options, c);
  // The popup is a child of the cell it belongs to. An unset callback or an empty result adds
  // nothing.
  if (fields->popup)
    if (auto popup = fields->popup(id, c))
      cell.child(std::move(*popup));
  return cell;
}

// Tests from left to right, so a null pointer or an unset callback means not expanded. Use the
// same answer for the frame around the cell, or its shape will not match the field.
bool cell_expands(const RowFields *fields, FieldId id, std::string_view text) {
  return fields && fields->expands && fields->expands(id, text);
}

// A one-line row is a full pill with centred cells. An expanded one gets a 14 px radius, since a
// pill radius would cut deep into a tall row, and its cells align to the top so the buttons stay
// by the first line.
gui::Div panel_row_frame(gui::ElementId id, bool active, bool expanded, const ShellColors &c) {
  auto frame = gui::div()
                   .id(std::move(id))
                   .flex_row()
                   .border(1)
                   .border_color(active ? c.border_focused : c.border)
                   .rounded(expanded ? 14.f : 999.f)
                   .p(4)
                   .gap(2)
                   .min_h(38)
                   .bg(c.background);
  if (expanded)
    frame.items_start();
  else
    frame.items_center();
  return frame;
}

// The width follows the key on each render, so the cell grows as the key gets longer, between the
// bounds of key_cell_width. These styles come after row_field and apply to both its static and its
// hosted form.
gui::Div key_field(const RowFields *fields, FieldId id, std::string_view key,
                   const ShellColors &c) {
  return row_field(fields, id, key, "key", {c.text_accent}, c)
      .w(key_cell_width(key))
      .flex_none()
      .min_h(30)
      .px(10)
      .rounded(999)
      .bg(field_fill(c))
      .font_family("JetBrains Mono")
      .text_size(12.5f);
}

// Takes two ids: one for the outer box, which fills the rest of the row, and one naming the field
// inside it. Both levels grow from a zero basis, so the field fills the box.
gui::Div value_field(const RowFields *fields, gui::ElementId id, FieldId field_id,
                     std::string_view value, std::string_view placeholder, const ShellColors &c) {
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
                 .min_h(30)
                 .px(8)
                 .font_family("JetBrains Mono")
                 .text_size(12.5f));
}

} // namespace selvor::ui
