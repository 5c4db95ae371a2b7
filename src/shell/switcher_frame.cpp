/*
 * Builds the shared parts of the switcher overlays. A caller fills the panel with a search row,
 * dividers, a list and a footer, then hands it to the overlay, which puts it on the backdrop. The
 * parts keep no state: the search field comes through the frame's callback, and the scroll
 * position lives in the caller's handle.
 */
#include "shell/switcher_frame.h"

#include "components/modal_backdrop.h"
#include "gui/element/child_view.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/element/uniform_list.h"
#include "gui/window/window.h"

namespace selvor::ui {

// The height stops at 400 px and the overflow is cut, so the list inside has to give way. A left
// press is stopped here: passed on to the backdrop, a click inside the panel would close the
// switcher.
gui::Div switcher_panel(std::string id, const ShellColors &c) {
  return gui::div()
      .id(std::move(id))
      .w(440)
      .max_h(400)
      .mt(120)
      .flex_col()
      .overflow_hidden()
      .rounded(10)
      .border(1)
      .border_color(c.border_variant)
      .bg(c.elevated_surface_background)
      .shadow({{0, 10}, 30, 0, c.shadow})
      .on_mouse_down(gui::MouseButton::left,
                     [](const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); });
}

gui::AnyElement switcher_search_row(RootFrame &f, FieldKind kind, bool icon, float text_size) {
  const ShellColors &c = f.colors;
  auto search = gui::div().flex_none().h(38).pl(10).pr(4).flex_row().items_center().gap(6);
  if (icon)
    search.child(gui::svg("icons/search.svg").size(13).flex_none().color(c.text_placeholder));
  auto field_box =
      gui::div().grow().shrink().basis(0).h_full().flex_row().items_center().text_size(text_size);
  // Both the callback and the input it returns may be missing. The box is added either way, so the
  // row keeps its layout with an empty field.
  if (f.field_input)
    if (auto input = f.field_input(field(kind)))
      field_box.child(gui::child_view(*input));
  search.child(std::move(field_box));
  return search;
}

gui::AnyElement switcher_divider(const ShellColors &c) {
  return gui::div().w_full().h(1).flex_none().bg(c.border_variant);
}

// Ten rows of 34 px ask for 340 + 2 * 4 = 348 px. Twenty ask for 688, more than the panel has, so
// the list shrinks and scrolls.
gui::AnyElement switcher_list(std::string id, std::size_t count, const gui::ScrollHandle &scroll,
                              std::function<gui::AnyElement(std::size_t)> row, float row_height) {
  const float padding = 4;
  return gui::uniform_list(
             std::move(id), count,
             [row = std::move(row), count](std::size_t a, std::size_t b, gui::Window &) {
               std::vector<gui::AnyElement> out;
               // The range is half open, and `count` is the one captured when the list was built:
               // `row` is not called with an index past it.
               for (std::size_t i = a; i < b && i < count; ++i)
                 out.push_back(row(i));
               return out;
             })
      .item_height(row_height)
      .track_scroll(scroll)
      .w_full()
      .h(static_cast<float>(count) * row_height + 2 * padding)
      // Sized by its rows up to the panel's height.
      .shrink()
      .min_h(0)
      .p(padding);
}

gui::AnyElement switcher_footer(std::string text, const ShellColors &c) {
  return gui::div()
      .flex_none()
      .py(7)
      .px(10)
      .text_size(11)
      .text_color(c.text_placeholder)
      .child(gui::text(std::move(text)));
}

gui::AnyElement switcher_overlay(std::string id, std::function<void(gui::Window &)> close,
                                 gui::AnyElement panel) {
  // The panel hangs from the top, not the middle, and the list under it keeps the wheel.
  return components::modal_backdrop(std::move(id), std::move(close))
      .flex_col()
      .justify_start()
      .on_scroll_wheel([](const gui::ScrollWheelEvent &, gui::Window &w) { w.stop_propagation(); })
      .child(std::move(panel));
}

} // namespace selvor::ui
