/*
 * Supplies a plain tab strip, body and status bar for the root's slots, so the root view can be
 * tested without the application's own layout views. All three build their elements from the
 * RootFrame they are given, and presses on a tab go back into the shell state through the frame's
 * update function.
 */
#pragma once

#include "gui/element/div.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "shell/root_frame.h"
#include "shell/tabs.h"

#include <string>

// The shell's tests place these simple tab strip, body and status bar in the root's slots;
// the application places the layout views there.
namespace selvor::ui::testing {

inline gui::AnyElement render_tab_strip(RootFrame &f, gui::Window &) {
  const ShellColors &c = f.colors;
  // Stays empty when the tab in front is not a request, so that no request tab is highlighted by
  // an id that is merely remembered.
  const std::string active = shell::active_tab_key(f.shell).kind == shell::TabKind::request
                                 ? f.shell.tabs.active_request_tab_id
                                 : std::string();
  auto strip = gui::div().id("request-tabs").flex_row().items_end().gap(1).h(32);
  for (const shell::RequestTab &tab : f.shell.tabs.request_tabs) {
    const bool is_active = tab.id == active;
    // The hover closure takes its captures by value, so it gets this one colour and holds no
    // reference to the frame.
    gui::Hsla hover = c.element_hover;
    strip.child(
        gui::div()
            .id(tab.id)
            .flex_row()
            .items_center()
            .gap(6)
            .h(28)
            .px(10)
            .flex_none()
            .rounded(gui::Corners<float>{6, 6, 0, 0})
            .bg(is_active ? c.background : c.title_bar_background)
            .text_color(is_active ? c.text : c.text_muted)
            .text_size(12.5f)
            .whitespace_nowrap()
            .hover([=](gui::Style &s) {
              if (!is_active)
                s.background = gui::Fill::solid(hover);
            })
            .on_mouse_down(
                gui::MouseButton::left,
                [update = f.update, id = tab.id](const gui::MouseDownEvent &, gui::Window &w) {
                  // The press must end at the tab; passed on, it would also reach the handlers of
                  // the elements around it.
                  w.stop_propagation();
                  // The handler runs after this frame is built, so it holds its own copies of the
                  // update function and the tab id. The refresh that follows draws the new
                  // highlight.
                  update([&](shell::ShellState &s) { shell::activate_request_tab(s, id); });
                  w.refresh();
                })
            .child(gui::div()
                       .font_family("JetBrains Mono")
                       .text_size(11)
                       .text_color(c.success)
                       .child(gui::text(tab.request.method)))
            .child(gui::text(tab.request.url.empty() ? "Untitled" : tab.request.url)));
  }
  return strip;
}

// Takes the height left between the bars, and min_h(0) lets it shrink in a low window. The id
// gives tests a place to press outside the title bar.
inline gui::AnyElement render_main_layout(RootFrame &f, gui::Window &) {
  return gui::div().id("main-layout").grow().min_h(0).bg(f.colors.background);
}

// An error changes the colour of the message and nothing else. The bar keeps its 24 px because
// flex_none stops it from giving up height to the body.
inline gui::AnyElement render_status_bar_left(RootFrame &f, gui::Window &,
                                              const std::string &status_message, bool is_error) {
  const ShellColors &c = f.colors;
  return gui::div()
      .id("status-bar")
      .h(24)
      .flex_none()
      .px(12)
      .flex_row()
      .items_center()
      .bg(c.status_bar_background)
      .border(gui::layout::Edges{1, 0, 0, 0})
      .border_color(c.border)
      .text_size(12)
      .text_color(is_error ? c.error : c.text_muted)
      .child(gui::div().id("status-message").child(gui::text(status_message)));
}

} // namespace selvor::ui::testing
