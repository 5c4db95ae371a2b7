#include "shell/title_bar.h"

#include "components/button.h"
#include "components/click.h"
#include "components/icon_button.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "shell/bar_tooltip.h"
#include "shell/focus.h"
#include "shell/tabs.h"
#include "shell/window_controls.h"

#include <algorithm>

namespace selvor::ui {

namespace {

using gui::div;

gui::AnyElement segment_button(std::string id, std::string label, const ShellColors &c,
                               std::function<void(gui::Window &)> on_click) {
  const components::ButtonLook look{.height = 26,
                                    .padding_x = 8,
                                    .radius = 6,
                                    .text = c.text_muted,
                                    .text_size = 12.5f,
                                    .fixed = false,
                                    .hover_fill = c.element_hover,
                                    .hover_text = c.text};
  // A long workspace or collection name is cut at 180 px.
  return components::button(std::move(id), std::move(label), look)
      .min_w(0)
      .max_w(180)
      .whitespace_nowrap()
      .text_ellipsis()
      .overflow_hidden()
      .on_mouse_down(gui::MouseButton::left, components::stop_press)
      .on_click(components::as_click(
          [on_click = std::move(on_click)](const gui::MouseDownEvent &, gui::Window &w) {
            w.stop_propagation();
            if (on_click)
              on_click(w);
            w.refresh();
          }));
}

// At an end of a strip too narrow for its tabs: how many lie beyond it, and a press brings
// the nearest of them into view. At an end with none beyond it, the arrow alone, dimmed: a
// "0" there read as a count of something.
gui::AnyElement hidden_tabs_sign(const char *id, std::size_t count, bool before,
                                 const ShellColors &c, ShellUpdate update) {
  const std::string number = std::to_string(count);
  auto sign = div()
                  .id(id)
                  .flex_row()
                  .items_center()
                  .justify_center()
                  .flex_none()
                  .w(shell::strip_sign_width)
                  .h(24)
                  .mb(4)
                  .rounded(6)
                  .whitespace_nowrap()
                  .text_size(12)
                  .text_color(count > 0 ? c.text_muted : c.text_placeholder)
                  .child(gui::text(count == 0 ? std::string(before ? "\u2039" : "\u203a")
                                   : before   ? "\u2039 " + number
                                              : number + " \u203a"));
  if (count == 0)
    return sign;
  gui::Hsla lit = c.text;
  return sign.cursor_pointer()
      .hover([=, hover = c.element_hover](gui::Style &s) {
        s.text.color = lit;
        s.background = gui::Fill::solid(hover);
      })
      .tooltip(lines_tooltip({number + (count == 1 ? " more tab" : " more tabs")}, c))
      .on_mouse_down(gui::MouseButton::left, [update = std::move(update),
                                              before](const gui::MouseDownEvent &, gui::Window &w) {
        w.stop_propagation();
        update([before](shell::ShellState &s) {
          const auto fit = shell::fit_tab_strip(s);
          const auto order = shell::tab_strip_order(s);
          if (before && fit.hidden_before > 0)
            shell::activate_tab(s, order[fit.hidden_before - 1]);
          else if (!before && fit.hidden_after > 0)
            shell::activate_tab(s, order[order.size() - fit.hidden_after]);
        });
        w.refresh();
      });
}

} // namespace

gui::AnyElement render_title_bar(RootFrame &f, gui::Window &window) {
  const ShellColors &c = f.colors;
  const bool fullscreen = window.is_fullscreen();
  const bool normal = !fullscreen && !window.is_maximized();
  const bool client = window.decorations() == gui::Decorations::client;
  const gui::Tiling tiling = window.tiling();
  const float brand_width = std::max(0.f, f.title.sidebar_width - (client ? 1.f : 0.f));
  const bool collapsed = f.title.sidebar_collapsed;

  auto bar = div()
                 .id("titlebar")
                 .relative()
                 .w_full()
                 .h(32)
                 .flex_row()
                 .flex_none()
                 .bg(c.title_bar_background)
                 .window_control_area(gui::WindowControlArea::drag);
  if (fullscreen)
    bar.pl(8);
  if (client) {
    bar.rounded(gui::Corners<float>{!tiling.top && !tiling.left ? 10.f : 0.f,
                                    !tiling.top && !tiling.right ? 10.f : 0.f, 0, 0});
    bar.border(1);
    bar.border_color(c.title_bar_background);
    bar.mt(-1);
    bar.mb(-1);
  }

  bar.child(
      div().absolute().right(0).bottom(0).left(collapsed ? 0 : brand_width).h(1).bg(c.border));

  const bool menu_open = f.shell.menus.app_menu_open;
  gui::Hsla hover_bg = c.element_hover, hover_text = c.text;
  auto brand_button =
      components::button("titlebar-brand", "Selvor",
                         {.height = 26,
                          .padding_x = 8,
                          .radius = 6,
                          .fill = menu_open ? std::optional(c.element_selected) : std::nullopt,
                          .text = menu_open ? c.text : c.text_muted,
                          .text_size = 13,
                          .weight = gui::FontWeight::semibold,
                          .fixed = false,
                          .hover_fill = hover_bg,
                          .hover_text = hover_text})
          .ml(fullscreen ? 0 : 8)
          .whitespace_nowrap()
          .on_mouse_down(gui::MouseButton::left,
                         [update = f.update](const gui::MouseDownEvent &, gui::Window &w) {
                           w.stop_propagation();
                           update([](shell::ShellState &s) { shell::toggle_app_menu(s); });
                           w.refresh();
                         });
  auto brand = div().flex_row().items_center().flex_none().overflow_hidden();
  if (!collapsed)
    brand.w(brand_width);
  brand.child(std::move(brand_button));
  bar.child(std::move(brand));

  // Each name is cut at 180 px. Long names gave the tabs room for one beside them: the names
  // are cut further so that the strip keeps room for three tabs at their narrowest (and its
  // signs when more are open); past that, tabs scroll rather than squeeze the names. A window
  // too narrow for that still leaves each name a few letters.
  const std::size_t open_tabs = shell::tab_strip_order(f.shell).size();
  const std::size_t kept = std::min<std::size_t>(open_tabs, 3);
  const float tabs_room = static_cast<float>(kept) * (shell::strip_tab_min_width + 1) +
                          (kept > 0 ? shell::active_strip_tab_extra : 0.f) +
                          (open_tabs > kept ? 2 * shell::strip_sign_width : 0.f) + 6;
  // The add button's block, the three window controls and the bar's edges and gaps.
  constexpr float add_button_room = 41, controls_room = 3 * 36, edges = 16, names_floor = 96;
  const float segment_room = window.viewport_size().width - brand_width - 1 - add_button_room -
                             (fullscreen ? 8.f : controls_room) - edges - tabs_room;
  auto segment = div()
                     .flex_row()
                     .items_center()
                     .shrink(0)
                     .min_w(0)
                     .max_w(std::max(names_floor, segment_room))
                     .gap(2)
                     .ml(2)
                     .pr(8)
                     .child(segment_button("titlebar-workspace", f.title.workspace_name, c,
                                           f.title.open_workspace_switcher));
  if (f.title.project_name) {
    segment.child(
        div().flex_none().text_size(12).text_color(c.text_placeholder).child(gui::text("/")));
    segment.child(segment_button("titlebar-project", *f.title.project_name, c,
                                 f.title.toggle_project_picker));
  }
  bar.child(std::move(segment));

  bar.child(div().id("titlebar-tabs-hairline").w(1).h(32).flex_none().bg(c.border));

  // The strip rests on a tab's edge: the leftmost tab is whole, never a sliver of its method.
  gui::ScrollHandle strip_scroll = f.shell.tabs.tab_strip_scroll;
  strip_scroll.set_snap_x(true);
  auto tabs_scroll =
      div()
          .id("titlebar-tabs-scroll")
          .flex_row()
          .items_end()
          .gap(1)
          .grow()
          .min_w(0)
          .overflow_x_scroll()
          .track_scroll(strip_scroll)
          .on_scroll_wheel([update = f.update](const gui::ScrollWheelEvent &, gui::Window &) {
            update([](shell::ShellState &s) { s.tabs.tab_strip_scrolled_by_user = true; });
          });
  // The active tab stays whole in view when the tabs were given new widths, unless the user
  // turned the strip away from it.
  shell::TabStripFit fit = shell::fit_tab_strip(f.shell);
  if (fit.active_cut && !f.shell.tabs.tab_strip_scrolled_by_user) {
    shell::scroll_to_active_tab(f.shell);
    fit = shell::fit_tab_strip(f.shell);
  }
  if (f.slots.tab_strip)
    tabs_scroll.child(f.slots.tab_strip(window));
  f.shell.tabs.tab_strip_signs_shown = fit.signs;
  // Tabs out of view at either end are counted there, so none passes for closed.
  auto tab_area = div().flex_row().items_end().grow().min_w(0);
  if (fit.signs)
    tab_area.child(hidden_tabs_sign("tab-strip-before", fit.hidden_before, true, c, f.update));
  tab_area.child(std::move(tabs_scroll));
  if (fit.signs)
    tab_area.child(hidden_tabs_sign("tab-strip-after", fit.hidden_after, false, c, f.update));
  if (normal)
    tab_area.max_w(760);
  tab_area.child(div().id("titlebar-tab-drop-target").grow().h(32).min_w(6));
  bar.child(std::move(tab_area));

  gui::Hsla icon_lit = c.text;
  gui::Hsla pressed_bg = c.element_selected;
  bar.child(
      div()
          .flex_row()
          .items_center()
          .flex_none()
          .h(32)
          .pl(8)
          .mr(8)
          .border(gui::layout::Edges{0, 0, 0, 1})
          .border_color(c.border)
          .child(
              // The icon takes the box's text colour, which the group's hover lights.
              components::icon_button("request-tab-add-button", gui::svg("icons/plus.svg").size(14),
                                      hover_bg, components::IconButtonSize{24, 14, 999})
                  // No tooltip to name it: a reader hears what it does.
                  .accessible({.role = gui::AccessRole::push_button, .name = "New request"})
                  .group("request-tab-add")
                  .text_color(c.text_placeholder)
                  .active([=](gui::Style &s) { s.background = gui::Fill::solid(pressed_bg); })
                  .group_hover("request-tab-add", [=](gui::Style &s) { s.text.color = icon_lit; })
                  .on_mouse_down(gui::MouseButton::left,
                                 [update = f.update](const gui::MouseDownEvent &, gui::Window &w) {
                                   w.stop_propagation();
                                   update([](shell::ShellState &s) { shell::new_request_tab(s); });
                                   w.refresh();
                                 })));

  // A restored window's tab area stops at its maximum; the controls still stand at the right.
  if (normal)
    bar.child(div().grow());
  if (auto controls = render_window_controls(window, c))
    bar.child(std::move(controls));
  return bar;
}

} // namespace selvor::ui
