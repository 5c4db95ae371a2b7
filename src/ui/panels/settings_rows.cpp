#include "ui/panels/settings_rows.h"

#include "app/selvor_app.h"
#include "app/shell/animations.h"
#include "gui/element/div.h"
#include "gui/element/text.h"

#include <algorithm>

namespace selvor::ui {

namespace {

gui::Hsla blend(gui::Hsla from, gui::Hsla to, float q, float to_alpha) {
  gui::Hsla mixed = from.towards(to.with_alpha(from.a), q);
  return mixed.with_alpha(from.a + (to_alpha - from.a) * q);
}

} // namespace

std::string switch_animation_key(const SelvorApp &app, const std::string &id) {
  return app.shell.tabs.active_request_tab_id + "/" + id;
}

gui::AnyElement render_field_label(std::string text, const ShellColors &c) {
  return gui::div()
      .w(140)
      .flex_none()
      .text_size(12)
      .text_color(c.text_muted)
      .child(gui::text(std::move(text)));
}

gui::AnyElement render_switch_setting_row(std::string id, std::string label, bool value,
                                          SelvorApp &app, const ShellColors &c, gui::Window &window,
                                          gui::Context<SelvorApp> &cx,
                                          std::function<void(SelvorApp &)> toggle,
                                          std::function<bool(const SelvorApp &)> getter) {
  const std::string key = switch_animation_key(app, id);
  const gui::Instant now = window.now();
  float p = value ? 1.f : 0.f;
  auto it = app.shell.animations.switch_animations.find(key);
  if (it != app.shell.animations.switch_animations.end() && it->second.target[0] == p) {
    p = shell::animated_value(app.shell, key, value, now);
    if (it->second.start && now - *it->second.start < shell::switch_duration)
      window.request_animation_frame();
  }
  const float q = std::clamp(p, 0.f, 1.f);
  auto track =
      gui::div()
          .id(id)
          .w(32)
          .h(20)
          .flex_none()
          .rounded(9999)
          .border(1)
          .pl(2)
          .pr(2)
          .flex_row()
          .items_center()
          .cursor_pointer()
          .bg(blend(c.element_hover, c.text_accent, q, 0.45f))
          .border_color(blend(c.border, c.text_accent, q, 0.3f))
          .on_mouse_down(gui::MouseButton::left,
                         [weak = cx.weak_self(), key, toggle, getter](const gui::MouseDownEvent &,
                                                                      gui::Window &w) {
                           (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &x) {
                             toggle(a);
                             shell::animate_switch(a.shell, key, getter(a), w.now());
                             x.notify();
                           });
                           w.refresh();
                         })
          .child(gui::div()
                     .id(id + "-knob")
                     .size(12)
                     .flex_none()
                     .rounded(9999)
                     .bg(c.text)
                     .ml(14 * p)
                     .opacity(0.5f + 0.5f * q));
  return gui::div()
      .w(224)
      .flex_none()
      .flex_row()
      .items_center()
      .gap(12)
      .child(render_field_label(std::move(label), c))
      .child(std::move(track));
}

gui::AnyElement render_number_setting_row(std::string label, FieldId field, std::string text,
                                          const ShellColors &c, const RowFields *fields) {
  const bool focused = fields && fields->focused == field;
  return gui::div()
      .w(224)
      .flex_none()
      .flex_row()
      .items_center()
      .gap(12)
      .child(render_field_label(std::move(label), c))
      .child(row_field(fields, field, text, "0", {c.text}, c)
                 .w(72)
                 .h(32)
                 .flex_none()
                 .px(10)
                 .rounded(6)
                 .border(1)
                 .border_color(focused ? c.border_focused : c.border)
                 .font_family("JetBrains Mono")
                 .text_size(12.5f));
}

} // namespace selvor::ui
