/*
 * Builds the row for one completion candidate, with the name and detail on the left and the value
 * on the right. Its fill, text colour and masking are fixed from the candidate's state while it is
 * built, so a changed selection shows only once the row is built again. A left press goes through
 * row_press to rows::select_template_suggestion.
 */
#include "features/request/rows/template_suggestion_row.h"

#include "features/environments/environments_views.h"
#include "features/request/rows/completion_picks.h"
#include "features/request/rows/row_press.h"
#include "gui/element/div.h"
#include "gui/element/text.h"

namespace selvor::ui {

gui::AnyElement template_suggestion_row(const shell::ViewUpdate &update,
                                        const input::TemplateCompletionRow &row,
                                        const ShellColors &c) {
  // Copied out so that the hover handler captures just this colour by value and does not depend on
  // `c` staying alive.
  const gui::Hsla hover = c.element_hover;
  // The left group is flex_none and keeps its width, while the value has min_w(0) and an ellipsis:
  // in a narrow popup the value is cut, not the name.
  auto element =
      gui::div()
          .id(gui::ElementId("template-suggestion", row.index))
          .flex_row()
          .items_center()
          .justify_between()
          .gap(12)
          .py(3)
          .px(7)
          .rounded(4)
          .cursor_pointer()
          // The selected row keeps its own fill under the pointer.
          .when(!row.selected,
                [&](gui::Div &d) {
                  d.hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); });
                })
          // The press stops here: the popup sits inside its field, which would otherwise take
          // the press and move the caret off the inserted name.
          .on_mouse_down(gui::MouseButton::left,
                         row_press(update,
                                   [index = row.index](SelvorApp &a, auto &, gui::Window &) {
                                     // Only the index travels into the handler, since `row` is a
                                     // reference that may be gone when the press comes.
                                     rows::select_template_suggestion(a, index);
                                   }))
          .child(gui::div()
                     .flex_row()
                     .items_baseline()
                     .gap(6)
                     .flex_none()
                     .child(gui::div()
                                .id(gui::ElementId("template-suggestion-name", row.index))
                                .font_family("JetBrains Mono")
                                .text_size(11.5f)
                                .text_color(row.selected ? c.text_accent : c.text)
                                .whitespace_nowrap()
                                .child(gui::text(row.label)))
                     .child(gui::div()
                                .text_size(9.5f)
                                .text_color(c.text_placeholder)
                                .whitespace_nowrap()
                                .child(gui::text(row.detail))))
          .child(gui::div()
                     .id(gui::ElementId("template-suggestion-value", row.index))
                     .min_w(0)
                     .font_family("JetBrains Mono")
                     .text_size(10.5f)
                     .text_color(c.text_muted)
                     .whitespace_nowrap()
                     .text_ellipsis()
                     .overflow_hidden()
                     .child(gui::text(row.secret ? masked_text(row.preview) : row.preview)));
  // A row gets either this fill or the hover handler, not both: the chain above skips the handler
  // when `selected` is true.
  if (row.selected)
    element.bg(c.element_selected);
  return element;
}

} // namespace selvor::ui
