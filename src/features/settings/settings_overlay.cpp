/*
 * Draws the frame of the settings window: a column with the search box, the matching sections and
 * a hint for Escape, beside a page element that the caller has already built. What varies comes
 * from the inputs, the palette and the section table, so the app isn't read while drawing. Presses
 * on the search box and the section entries change the app through `update`, while a press on the
 * dimmed area goes to `close`. Presses inside the window are stopped before they reach that area.
 */
#include "features/settings/settings_overlay.h"

#include "components/modal_backdrop.h"

#include "features/settings/settings_page_view.h"
#include "features/settings/settings_pages.h"
#include "features/settings/settings_sections.h"
#include "gui/element/child_view.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "input/field_id.h"
#include "shell/hosted_fields.h"

#include <algorithm>

namespace selvor::ui {

// The handlers outlive this call, so they hold copies of `update` and of plain values, never
// references into `in` or `c`. `page` is moved into the window and can be used once.
gui::AnyElement render_settings_overlay_view(const SettingsOverlayInputs &in, gui::AnyElement page,
                                             const ShellColors &c,
                                             const shell::ViewUpdate &update) {
  const auto &matches = in.matches;
  const auto &lit = in.lit;
  auto field_box =
      gui::div().grow().shrink().basis(0).h_full().flex_row().items_center().text_size(12.5f);
  // Without an input the box stays empty but still grows, so the search row keeps its shape.
  if (in.search_input)
    field_box.child(gui::child_view(*in.search_input));
  auto search =
      gui::div()
          .id("settings-search")
          .h(28)
          .mb(12)
          .pl(8)
          .flex_none()
          .border(1)
          .rounded(6)
          .border_color(in.search_focused ? c.border_focused : c.border)
          .bg(c.background)
          .flex_row()
          .items_center()
          // The input has no padding of its own: without the gap the typed text touches the icon.
          .gap(6)
          .child(gui::svg("icons/search.svg").size(13).flex_none().color(c.text_placeholder))
          .child(std::move(field_box))
          .on_mouse_down(gui::MouseButton::left,
                         [update](const gui::MouseDownEvent &e, gui::Window &w) {
                           w.stop_propagation();
                           // The press focuses the field in the app's state, as the keymap
                           // search does: the window's own focus events left it where it was.
                           update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) {
                             shell::focus_field_from_click(a, cx, field(FieldKind::SettingsSearch),
                                                           e.position, e.click_count, w);
                           });
                           // The border colour depends on the focus that was just changed, so the
                           // window has to be drawn again.
                           w.refresh();
                         });

  // Takes up the height left between the search box and the footer, which keeps the footer at the
  // bottom even when a search leaves one entry or none.
  auto nav = gui::div()
                 .accessible({.role = gui::AccessRole::page_tab_list, .name = "Settings sections"})
                 .flex_col()
                 .grow()
                 .shrink()
                 .basis(0)
                 .min_h(0);
  const gui::Hsla hover = c.element_hover;
  for (const auto &m : matches) {
    // `lit` may be empty, and then no entry is drawn as selected.
    const bool on = lit && *lit == m.section;
    auto row =
        gui::div()
            .id(gui::ElementId("settings-nav-page", m.section))
            .accessible({.role = gui::AccessRole::page_tab, .selected = on})
            .h(28)
            .flex_none()
            .flex_row()
            .items_center()
            .px(8)
            .rounded(5)
            .cursor_pointer()
            .text_size(13)
            // The settings views act when the button goes down, the entries as every control.
            .on_mouse_down(gui::MouseButton::left,
                           settings_press(update,
                                          [section = m.section](SelvorApp &a, auto &) {
                                            // `section` is an index into the whole section table,
                                            // not a place in the filtered list. If a search keeps
                                            // sections 2 and 5, pressing the second entry selects
                                            // 5. The element id uses the same number, so an entry
                                            // keeps its identity while the list is filtered.
                                            shell::select_settings_section(a, section);
                                          }))
            .child(gui::text(std::string(shell::settings_sections()[m.section].name)));
    // The selected entry gets no hover style, which would otherwise replace its selected fill
    // under the pointer.
    if (on)
      row.bg(c.element_selected).text_color(c.text);
    else
      row.text_color(c.text_muted).hover([=](gui::Style &s) {
        s.background = gui::Fill::solid(hover);
      });
    nav.child(std::move(row));
  }
  auto footer = gui::div()
                    .flex_none()
                    .border(gui::layout::Edges{1, 0, 0, 0})
                    .border_color(c.border_variant)
                    .mt(8)
                    .pt(8)
                    .flex_row()
                    .items_center()
                    .gap(6)
                    .child(gui::div()
                               .px(5)
                               .rounded(4)
                               .border(1)
                               .border_color(c.border_variant)
                               .bg(c.elevated_surface_background)
                               .font_family("JetBrains Mono")
                               .text_size(10)
                               .line_height(gui::LineHeight::px(16))
                               .text_color(c.text_muted)
                               .child(gui::text("esc")))
                    .child(gui::div()
                               .text_size(11)
                               .text_color(c.text_placeholder)
                               .child(gui::text("Close Settings")));
  // The left corners are rounded by 9 because the column sits inside the window's border: the
  // outer radius 10 less the border 1. The right corners stay square where the column meets the
  // page.
  auto column = gui::div()
                    .w(216)
                    .h_full()
                    .flex_none()
                    .p(10)
                    .border(gui::layout::Edges{0, 1, 0, 0})
                    .border_color(c.border)
                    .bg(c.panel_background)
                    .rounded(gui::Corners<float>{9, 0, 0, 9})
                    .flex_col()
                    .child(std::move(search))
                    .child(std::move(nav))
                    .child(std::move(footer));

  // The size is 860 by 540 but at most 92 % of the parent: in a parent 800 wide the window gets
  // 736. The column is `flex_none`, so the page gives up the missing width. The press handler
  // keeps a click on an empty part of the window from counting as one on the backdrop, which would
  // close the settings.
  auto win =
      gui::div()
          .id("settings-window")
          .w(860)
          .h(540)
          .max_w(gui::layout::Length::percent(92))
          .max_h(gui::layout::Length::percent(92))
          .rounded(10)
          .border(1)
          .border_color(c.border)
          .bg(c.background)
          .shadow({{0, 10}, 30, 0, c.shadow})
          .overflow_hidden()
          .flex_row()
          .on_mouse_down(gui::MouseButton::left,
                         [](const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); })
          .child(std::move(column))
          .child(std::move(page));
  // Named as the page, not by its first text (the search field's).
  return components::modal_backdrop("settings-overlay", in.close,
                                    components::BackdropPress::goes_on)
      .access_name("Settings")
      .child(std::move(win));
}

} // namespace selvor::ui
