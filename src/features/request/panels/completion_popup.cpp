/*
 * Builds the card that hangs under a field and lists completions or the places a variable can go.
 * The inputs decide which of three lists is drawn, and the rows get `update` so that they can act
 * on the app. The template and script lists share scroll handling: a handle kept in the panel
 * state is tracked by the card, and a selection that moved scrolls its row into view. Each card is
 * then wrapped in a zero-size anchor below the field.
 */
#include "features/request/panels/completion_popup.h"

#include <utility>

#include "features/request/panels/panels_state.h"
#include "features/request/rows/script_completion_row.h"
#include "features/request/rows/template_suggestion_row.h"
#include "features/request/rows/var_suggestion_row.h"
#include "gui/element/div.h"
#include "gui/element/overlay.h"
#include "gui/element/text.h"

namespace selvor::ui {

namespace {

// The card; presses inside stop there.
gui::Div popup_frame(const ShellColors &c) {
  return gui::div()
      .flex_col()
      .gap(1)
      .p(3)
      .rounded(7)
      .border(1)
      .border_color(c.border_variant)
      .bg(c.elevated_surface_background)
      .shadow(gui::BoxShadow{{0, 10}, 30, 0, c.shadow})
      .occlude()
      .on_mouse_down(gui::MouseButton::left,
                     [](const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); });
}

// The list follows a selection that moved: to the row at `position` of what it shows.
void follow_selection(const panels::PanelsState::CompletionList &list, std::size_t position) {
  // Scrolling only when the position differs from the last one leaves the user free to scroll the
  // list by hand between selection moves. The list is const here, yet its last position is written
  // during drawing.
  if (list.scrolled_to == position)
    return;
  list.scrolled_to = position;
  list.scroll.scroll_to_item(position);
}

// Hangs 4 px below the box that holds the field, from its left edge, shifted left where it
// would run off the window (a script editor on the right of a narrow window).
gui::AnyElement below_field(gui::Div card) {
  // The box is absolute and has no size, so opening the popup does not push the field's
  // neighbours; the anchored child does the drawing.
  return gui::AnyElement(
      gui::div()
          .absolute()
          .top(gui::layout::Length::percent(100))
          .left(0)
          .size(0)
          .child(gui::anchored_here({0, 4}, gui::AnchorCorner::top_left, 8, std::move(card))));
}

} // namespace

std::optional<gui::AnyElement> completions_popup(const panels::PanelsState &panels,
                                                 const CompletionPopupInputs &in,
                                                 const ShellColors &c,
                                                 const shell::ViewUpdate &update) {
  // The first list present wins, in the order templates, scripts, variable.
  if (in.templates) {
    auto popup = popup_frame(c)
                     .id("template-completions")
                     .min_w(260)
                     .max_h(240)
                     .overflow_y_scroll()
                     .track_scroll(panels.template_completions.scroll);
    const auto &rows = *in.templates;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // The position is the index among the rows passed in, which are the children of this card,
      // and not an index into a longer list they may be a page of.
      if (rows[i].selected)
        follow_selection(panels.template_completions, i);
      popup.child(template_suggestion_row(update, rows[i], c));
    }
    return below_field(std::move(popup));
  }
  if (in.scripts) {
    auto popup = popup_frame(c)
                     .id("script-completions")
                     .min_w(380)
                     .max_h(240)
                     .overflow_y_scroll()
                     .track_scroll(panels.script_completions.scroll);
    const auto &rows = *in.scripts;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].selected)
        follow_selection(panels.script_completions, i);
      popup.child(script_completion_row(update, i, rows[i], c));
    }
    return below_field(std::move(popup));
  }
  if (in.variable) {
    // This list has no height limit and no tracked scroll, so it grows with its targets.
    auto popup = popup_frame(c).min_w(200).child(
        gui::div()
            .pt(3)
            .pr(9)
            .pb(5)
            .pl(9)
            .text_size(10.5f)
            .text_color(c.text_placeholder)
            .child(gui::text("Add \u201c" + *in.variable + "\u201d to\u2026")));
    for (std::size_t i = 0; i < in.targets.size(); ++i)
      popup.child(var_suggestion_row(update, i, in.targets[i], *in.variable, c));
    return below_field(std::move(popup));
  }
  return std::nullopt;
}

} // namespace selvor::ui
