/*
 * Draws the caption buttons as elements tagged with a window control area; they have no click
 * listeners, since the platform acts on the area. `render_window_controls` builds the row from the
 * window's state, and each button picks its colours through `window_control_look`, judging by its
 * area whether it is the close button.
 */
#include "shell/window_controls.h"

#include "gui/element/div.h"
#include "gui/element/media.h"

namespace selvor::ui {

namespace {
const gui::Hsla close_red = gui::Hsla::from_rgba(0xe81120ff);
const gui::Hsla white = gui::Hsla::from_rgba(0xffffffff);
} // namespace

WindowControlLook window_control_look(bool close, const ShellColors &c) {
  // Close turns red with a white icon and drops both to 80% alpha while pressed. The others change
  // only their fill between hover and press.
  if (close)
    return {c.text_muted, close_red, white, close_red.with_alpha(0.8f), white.with_alpha(0.8f)};
  return {c.text_muted, c.element_hover, c.text, c.element_selected, c.text};
}

gui::AnyElement render_window_control(const std::string &name, const std::string &icon,
                                      gui::WindowControlArea area, bool enabled,
                                      const ShellColors &c) {
  const WindowControlLook look = window_control_look(area == gui::WindowControlArea::close, c);
  gui::Hsla rest = enabled ? look.text : c.text_placeholder;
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
  // A disabled button is dimmed and gets no hover or pressed style, but it still carries its
  // control area.
  if (!enabled)
    return control;
  return control
      .hover([look](gui::Style &s) {
        s.background = gui::Fill::solid(look.hover_fill);
        s.text.color = look.hover_text;
      })
      .active([look](gui::Style &s) {
        s.background = gui::Fill::solid(look.pressed_fill);
        s.text.color = look.pressed_text;
      });
}

gui::AnyElement render_window_controls(gui::Window &window, const ShellColors &c) {
  // The title bar tests for this empty element and then adds no child.
  if (window.is_fullscreen())
    return {};
  // Only the name and icon depend on this: both states use the maximize area, so that area also
  // serves for restoring.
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
