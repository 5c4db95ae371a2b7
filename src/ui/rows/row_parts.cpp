#include "ui/rows/row_parts.h"

#include "app/selvor_app.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"

#include <algorithm>

namespace selvor::ui {

float key_cell_width(std::string_view key) {
  std::size_t n = 0;
  for (unsigned char b : key)
    n += (b & 0xC0) != 0x80;
  return std::clamp((static_cast<float>(n) * 7.5f + 22.0f) / 0.95f, 96.0f, 240.0f);
}

gui::Hsla field_fill(const ShellColors &c) { return c.background.towards(c.text, 0.08f); }

gui::Div::Listener<gui::MouseDownEvent> row_press(gui::WeakEntity<SelvorApp> weak, RowAction act) {
  return [weak, act = std::move(act)](const gui::MouseDownEvent &, gui::Window &w) {
    w.stop_propagation();
    (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
      act(app, cx, w);
      cx.notify();
    });
  };
}

gui::Div row_check_box(gui::ElementId id, bool on, const ShellColors &c, bool icon_always) {
  const gui::Hsla accent_hover = c.text_accent.with_alpha(0.32f);
  auto box = gui::div()
                 .id(std::move(id))
                 .size(16)
                 .rounded(5)
                 .border(1.5f)
                 .border_color(on ? c.text_accent : c.border)
                 .bg(on ? c.text_accent : field_fill(c))
                 .flex_row()
                 .items_center()
                 .justify_center()
                 .flex_none()
                 .cursor_pointer()
                 .hover([=](gui::Style &s) { s.border_color = accent_hover; });
  if (on || icon_always)
    box.child(gui::svg("icons/check.svg").size(11).color(c.background).opacity(on ? 1.0f : 0.0f));
  return box;
}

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

} // namespace selvor::ui
