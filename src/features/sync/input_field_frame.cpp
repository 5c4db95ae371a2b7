#include "features/sync/input_field_frame.h"

#include "features/request/request_views.h"

namespace selvor::ui {

gui::Div input_field_frame(SelvorApp &app, gui::Context<SelvorApp> &cx, FieldId field,
                           std::string_view text, std::string_view placeholder,
                           const ShellColors &c, float text_size) {
  const bool focused = app.shell.focus.focused_field == field;
  return gui::div()
      .id(gui::ElementId("field-frame", std::uint64_t(field.kind)))
      .w_full()
      .h(28)
      .min_w(0)
      .flex_row()
      .items_center()
      .border(1)
      .rounded(6)
      .bg(c.background)
      .border_color(focused ? c.border_focused : c.border)
      .child(render_template_field(app, cx, field, text, placeholder, {}, c)
                 .grow()
                 .shrink()
                 .basis(0)
                 .h_full()
                 .min_w(0)
                 .font_family("JetBrains Mono")
                 .text_size(text_size)
                 .border(0)
                 .bg(gui::transparent_black()));
}

} // namespace selvor::ui
