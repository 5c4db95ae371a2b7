/*
 * Builds one pressable row of the variable popup from a suggestion target. The press handler
 * carries the target and the variable name into panels::apply_variable_suggestion, while
 * `position` serves only the element id. The badge has no handler of its own; the press is handled
 * by the row.
 */
#include "features/request/rows/var_suggestion_row.h"

#include "features/request/rows/row_press.h"
#include "gui/element/div.h"
#include "gui/element/text.h"

namespace selvor::ui {

gui::AnyElement var_suggestion_row(const shell::ViewUpdate &update, std::size_t position,
                                   const panels::VariableSuggestion &target,
                                   const std::string &name, const ShellColors &c) {
  const gui::Hsla hover = c.element_hover;
  auto row = gui::div()
                 .id(gui::ElementId("var-suggestion", position))
                 .flex_row()
                 .items_center()
                 .py(5)
                 .px(9)
                 .rounded(4)
                 .text_size(12)
                 .text_color(c.text)
                 .cursor_pointer()
                 .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
                 // Stops here: the popup sits inside its field, which would take the press too.
                 .on_mouse_down(gui::MouseButton::left,
                                row_press(update,
                                          [target, name](SelvorApp &a, auto &, gui::Window &) {
                                            // Both were captured by value, because the references
                                            // passed in may no longer be valid when the press
                                            // comes.
                                            panels::apply_variable_suggestion(a, target, name);
                                          }))
                 .child(gui::div().grow().min_w(0).child(gui::text(target.label)));
  // Added after the label, whose grow() takes the free width, so the badge ends up at the right
  // edge. Other kinds show the label alone.
  if (target.kind == panels::SuggestionKind::defining_environment)
    row.child(gui::div()
                  .py(2)
                  .px(7)
                  .rounded(4)
                  .text_size(10.5f)
                  .font_weight(gui::FontWeight::semibold)
                  .text_color(c.created)
                  .bg(c.created.with_alpha(0.15f))
                  .child(gui::text("Activate")));
  return row;
}

} // namespace selvor::ui
