/*
 * Wraps application callbacks as mouse handlers for the diff views and builds their small text
 * button. A press or click brings only the window and event data, so the wrappers go through the
 * ViewUpdate to reach the SelvorApp and run the callback on it. The button takes no callback
 * itself: its caller says whether it is live and attaches the press separately.
 */
#include "features/git/diff/diff_row_context.h"

#include "gui/element/text.h"
#include "gui/window/window.h"

namespace selvor::ui::git_diff {

gui::Div::Listener<gui::MouseDownEvent> left_press(shell::ViewUpdate update,
                                                   std::function<void(SelvorApp &)> fn) {
  return [update = std::move(update), fn = std::move(fn)](const gui::MouseDownEvent &,
                                                          gui::Window &w) {
    // Without this the press would go on to the elements around it, such as a file header that
    // folds on a left press.
    w.stop_propagation();
    update([&](SelvorApp &a, gui::Context<SelvorApp> &) { fn(a); });
  };
}

gui::Div::Listener<gui::MouseDownEvent>
left_press_alt(shell::ViewUpdate update, std::function<void(SelvorApp &, bool alt)> fn) {
  return [update = std::move(update), fn = std::move(fn)](const gui::MouseDownEvent &e,
                                                          gui::Window &w) {
    w.stop_propagation();
    // The lambda holds e by reference, so update has to run it before this listener returns.
    update([&](SelvorApp &a, gui::Context<SelvorApp> &) { fn(a, e.modifiers.alt); });
  };
}

std::function<void(gui::Window &)> left_click(shell::ViewUpdate update,
                                              std::function<void(SelvorApp &)> fn) {
  return [update = std::move(update), fn = std::move(fn)](gui::Window &) {
    update([&](SelvorApp &a, gui::Context<SelvorApp> &) { fn(a); });
  };
}

gui::Div diff_text_button(gui::ElementId id, std::string label, bool live, const DiffColors &c) {
  auto b = gui::div()
               .id(std::move(id))
               .flex_row()
               .flex_none()
               .items_center()
               .justify_center()
               .h(22)
               .px(4)
               .rounded(4)
               .text_size(14)
               .whitespace_nowrap()
               .text_color(live ? c.git.text : c.git.text_placeholder)
               .child(gui::text(std::move(label)));
  // live changes only the looks; a handler added by the caller is not held back here.
  if (live)
    b.cursor(gui::CursorStyle::pointing_hand).hover([h = c.git.element_hover](gui::Style &s) {
      s.background = gui::Fill::solid(h);
    });
  else
    b.cursor(gui::CursorStyle::not_allowed);
  return b;
}

} // namespace selvor::ui::git_diff
