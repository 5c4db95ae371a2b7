#include "shell/window_controls.h"

#include "gui/element/div.h"
#include "gui/element/media.h"

namespace selvor::ui {

namespace {
const gui::Hsla close_red = gui::Hsla::from_rgba(0xe81120ff);
const gui::Hsla white = gui::Hsla::from_rgba(0xffffffff);
} // namespace

gui::AnyElement render_window_control(const std::string &name, const std::string &icon,
                                      gui::WindowControlArea area, bool enabled,
                                      const ShellColors &c) {
  const bool close = area == gui::WindowControlArea::close;
  gui::Hsla rest = enabled ? c.text_muted : c.text_placeholder;
  auto control = gui::div()
                     .id(name)
                     .group(name)
                     .flex_row()
                     .items_center()
                     .justify_center()
                     .w(36)
                     .h_full()
                     .window_control_area(area)
                     .text_color(rest)
                     .child(gui::svg(icon).size(10));
  if (!enabled)
    return control;
  gui::Hsla hover_bg = close ? close_red : c.element_hover;
  gui::Hsla pressed_bg = close ? close_red.with_alpha(0.8f) : c.element_selected;
  gui::Hsla lit = close ? white : c.text;
  return control
      .hover([=](gui::Style &s) {
        s.background = gui::Fill::solid(hover_bg);
        s.text.color = lit;
      })
      .active([=](gui::Style &s) {
        s.background = gui::Fill::solid(pressed_bg);
        s.text.color = lit;
      });
}

gui::AnyElement render_window_controls(gui::Window &window, const ShellColors &c) {
  if (window.is_fullscreen())
    return {};
  const bool maximized = window.is_maximized();
  // The platform layer reports no controls it withholds, so all three are live.
  return gui::div()
      .id("windows-window-controls")
      .flex_row()
      .justify_center()
      .flex_none()
      .h(32)
      .min_h(32)
      .max_h(32)
      .child(render_window_control("minimize", "icons/generic_minimize.svg",
                                   gui::WindowControlArea::minimize, true, c))
      .child(maximized ? render_window_control("restore", "icons/generic_restore.svg",
                                               gui::WindowControlArea::maximize, true, c)
                       : render_window_control("maximize", "icons/generic_maximize.svg",
                                               gui::WindowControlArea::maximize, true, c))
      .child(render_window_control("close", "icons/generic_close.svg",
                                   gui::WindowControlArea::close, true, c));
}

} // namespace selvor::ui
