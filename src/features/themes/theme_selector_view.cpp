/*
 * Draws the theme selector: the search row, the list of matching themes or "No matches", and a
 * footer with the install button. The list asks for its rows by range while it lays out, so
 * theme_row runs later than render_theme_selector_view and works from copies. Callbacks change the
 * app only through `update` and then refresh the window, so the next frame shows the new highlight
 * and theme. Pointing at a row previews its theme, pressing keeps it, and cancelling or leaving
 * for the gallery puts the opening theme back.
 */
#include "features/themes/theme_selector_view.h"

#include "components/button.h"
#include "features/themes/theme_selector.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/element/uniform_list.h"
#include "gui/window/window.h"
#include "shell/switcher_frame.h"

#include <algorithm>

namespace selvor::ui {
namespace {

// Used for the row itself, for the list's item height and for the list's total height; the three
// must agree, or rows and scroll positions drift apart.
constexpr float row_height = 28;

// Built while the list lays out, after the frame is gone: it holds copies, not the frame.
gui::AnyElement theme_row(const ShellColors &c, const shell::ViewUpdate &update,
                          const ListedTheme &entry, bool lit, bool kept) {
  // Copied out because the callbacks below outlive this call, while `entry` and `c` are only
  // references.
  const std::size_t theme = entry.index;
  const gui::Hsla hover = c.element_hover;
  auto box = gui::div()
                 .w_full()
                 .h_full()
                 .flex_row()
                 .items_center()
                 .justify_between()
                 .cursor_pointer()
                 .py(4)
                 .px(6)
                 .gap(4)
                 .rounded(4)
                 .child(gui::div()
                            .text_size(14)
                            .text_color(c.text)
                            .min_w(0)
                            .shrink()
                            .whitespace_nowrap()
                            .overflow_hidden()
                            .text_ellipsis()
                            .child(gui::text(entry.name)));
  // The highlighted row has a fixed background and no hover style, so the pointer does not change
  // its colour.
  if (lit)
    box.bg(c.element_selected);
  else
    box.hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); });
  if (kept)
    box.child(gui::svg("icons/check.svg").size(16).flex_none().color(c.text_muted));
  // Makes the handler for both pointer events: run(false) only previews, run(true) also keeps the
  // theme. The highlight is set first in either case, because confirm_theme_selection reads it and
  // a press may arrive without a move before it. The inner lambda captures by reference, so
  // `update` has to call it before returning.
  auto run = [update, theme](bool confirm) {
    return [update, theme, confirm](gui::Window &w) {
      update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
        shell::hover_theme_row(a, theme);
        if (confirm)
          shell::confirm_theme_selection(a);
      });
      w.refresh();
    };
  };
  // Named by the theme's index in the whole list, not its row: a row keeps its id while the
  // filter changes which rows show.
  return gui::div()
      .id("theme-row-" + std::to_string(theme))
      .w_full()
      .h(row_height)
      .px(4)
      // The highlighted row changes nothing, so a move inside it asks for no frame.
      .on_mouse_move([lit, hover_row = run(false)](const gui::MouseMoveEvent &, gui::Window &w) {
        if (!lit)
          hover_row(w);
      })
      // The press keeps the theme the pointer already previews, without waiting for the
      // release; it never reaches the backdrop behind.
      .on_mouse_down(gui::MouseButton::left,
                     [click = run(true)](const gui::MouseDownEvent &, gui::Window &w) {
                       w.stop_propagation();
                       click(w);
                     })
      .child(std::move(box));
}

} // namespace

gui::AnyElement render_theme_selector_view(const shell::ThemeSelectorState &state,
                                           const std::vector<ListedTheme> &listed,
                                           gui::AnyElement search_row, const ShellColors &c,
                                           const shell::ViewUpdate &update) {
  // Goes to the overlay below. Moving through the list has already changed the theme in use, so
  // closing the panel alone would leave the previewed one in place.
  auto cancel = [update](gui::Window &w) {
    update([](SelvorApp &a, gui::Context<SelvorApp> &) { shell::cancel_theme_selection(a); });
    w.refresh();
  };
  auto panel = switcher_panel("theme-selector-panel", c);
  panel.w(544);
  panel.child(std::move(search_row)).child(switcher_divider(c));
  if (listed.empty()) {
    panel.child(gui::div().flex_none().p(4).child(gui::div()
                                                      .text_size(14)
                                                      .text_color(c.text_muted)
                                                      .py(4)
                                                      .px(6)
                                                      .child(gui::text("No matches"))));
  } else {
    // The 8 is the list's padding of 4 above and below. 3 rows give 3 * 28 + 8 = 92 and 11 give
    // 316; 12 would give 344, so the height stops at 322 and the list scrolls.
    const float height = std::min(static_cast<float>(listed.size()) * row_height + 8, 400.f - 78);
    // state.scroll is the handle that opening, moving and filtering scroll, which is how the
    // highlighted row comes into view.
    panel.child(gui::uniform_list(
                    "theme-selector-list", listed.size(),
                    [c, update, listed, highlight = state.highlight,
                     before = state.before](std::size_t a, std::size_t b, gui::Window &) {
                      std::vector<gui::AnyElement> rows;
                      // The range is checked against the copied list as well as `b`. The check
                      // mark compares with `before`, the theme in use at the opening, so it stays
                      // on its row while the highlight moves; when `before` is unset no row has
                      // it.
                      for (std::size_t i = a; i < b && i < listed.size(); ++i)
                        rows.push_back(theme_row(c, update, listed[i], listed[i].index == highlight,
                                                 before == listed[i].name));
                      return rows;
                    })
                    .item_height(row_height)
                    .track_scroll(state.scroll)
                    .w_full()
                    .h(height)
                    .flex_none()
                    .py(4));
  }
  auto install = components::button("theme-selector-install", "Install Themes",
                                    components::footer_look(c.text, c.element_hover))
                     .on_mouse_down(gui::MouseButton::left,
                                    [update](const gui::MouseDownEvent &, gui::Window &w) {
                                      // Keeps the press from also reaching the elements behind the
                                      // button.
                                      w.stop_propagation();
                                      update([](SelvorApp &a, gui::Context<SelvorApp> &) {
                                        // Goes through cancelling, so a theme that was only
                                        // previewed is not kept when the user leaves for the
                                        // gallery.
                                        shell::leave_selector_for_gallery(a);
                                      });
                                      w.refresh();
                                    });
  panel.child(gui::div()
                  .w_full()
                  .flex_none()
                  .flex_row()
                  .items_center()
                  .justify_end()
                  .p(8)
                  .gap(8)
                  .border(gui::layout::Edges{1, 0, 0, 0})
                  .border_color(c.border_variant)
                  .child(std::move(install)));
  return switcher_overlay("theme-selector-overlay", cancel, std::move(panel));
}

} // namespace selvor::ui
