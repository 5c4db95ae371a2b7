/*
 * Builds the elements for a range of visible response rows. build_response_body_rows maps each
 * visible index to a row of the shown text, takes its bytes from the plain text or the written
 * view, cuts them to the clip width and adds gutter and fold summary. row_text_element then lays
 * syntax, match and selection styles over those bytes in offsets relative to the line, and
 * with_shimmer covers the finished row while loading. Nothing is kept between calls: a fold press
 * goes out through the update callback.
 */
#include "features/request/panels/response_body_rows.h"

#include "features/request/panels/response_body_ops.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "input/syntax_highlight.h"

#include <algorithm>
#include <string>

namespace selvor::ui {

namespace {

// Taken out of gutter_width to size the line number's cell, so a gutter in use has to be wider
// than this.
constexpr float fold_cell_width = 16;

// `row` is the row in the shown text, not its place among the visible rows, so the toggle keeps
// naming the same region when folds above it open or close.
gui::AnyElement fold_toggle(std::size_t row, bool folded, const ResponseBodyRowInputs &in) {
  const ShellColors &c = in.colors;
  return gui::div()
      .id(gui::ElementId("response-fold", row))
      .size(16)
      .rounded(3)
      .flex_row()
      .items_center()
      .justify_center()
      .cursor_pointer()
      .hover([hover = c.element_hover](gui::Style &s) { s.background = gui::Fill::solid(hover); })
      .on_mouse_down(gui::MouseButton::left,
                     [update = in.update, row](const gui::MouseDownEvent &, gui::Window &w) {
                       // Ends the press here, so that working a fold is not also a press on the
                       // text around it.
                       w.stop_propagation();
                       if (update)
                         update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
                           panels::toggle_response_fold(a, row);
                         });
                       w.refresh();
                     })
      .child(gui::svg(folded ? "icons/chevron-right.svg" : "icons/chevron-down.svg")
                 .size(12)
                 .color(c.text_placeholder));
}

// The row's text as runs: syntax colours, match and selection backgrounds.
gui::AnyElement row_text_element(std::string_view line, std::size_t line_start,
                                 const ResponseBodyRowInputs &in) {
  if (line.empty())
    return gui::text("");
  const ShellColors &c = in.colors;
  const std::size_t line_end = line_start + line.size();
  // Each line is highlighted by itself, so the span offsets count from the line's start, as the
  // marks and the selection below do.
  auto spans = input::highlight_syntax(static_cast<std::uint8_t>(in.language), line);
  std::vector<TextMatch> marks;
  if (in.matches) {
    const auto &m = *in.matches;
    // Skips the matches that end at or before the line, which needs them sorted by end. For a line
    // covering 100 to 120, {90, 97} is skipped, {98, 103} becomes {0, 3} and {118, 125} becomes
    // {18, 20}.
    auto it = std::lower_bound(m.begin(), m.end(), line_start,
                               [](const TextMatch &x, std::size_t v) { return x.end <= v; });
    for (; it != m.end() && it->start < line_end; ++it)
      marks.push_back(
          {std::max(it->start, line_start) - line_start, std::min(it->end, line_end) - line_start});
  }
  // A search step selects its match, so the selection is the current match; a dragged
  // selection takes the same look, and it is drawn over the other matches.
  std::optional<TextMatch> sel;
  if (in.selection && in.selection->start < line_end && in.selection->end > line_start)
    sel = TextMatch{std::max(in.selection->start, line_start) - line_start,
                    std::min(in.selection->end, line_end) - line_start};
  if (spans.empty() && marks.empty() && !sel)
    return gui::text(std::string(line));
  // The order of the pushes is the order of layering: syntax first, then matches, then the
  // selection. Syntax sets only the text colour and the others only the background, so a matched
  // keyword keeps its colour.
  std::vector<gui::Highlight> h;
  for (const auto &s : spans) {
    gui::HighlightStyle st;
    st.color = response_syntax_color(static_cast<std::uint8_t>(s.kind), c);
    h.push_back({static_cast<std::size_t>(s.start), static_cast<std::size_t>(s.end), st});
  }
  for (const auto &m : marks) {
    gui::HighlightStyle st;
    st.background = c.warning.with_alpha(0.3f);
    h.push_back({m.start, m.end, st});
  }
  if (sel) {
    gui::HighlightStyle st;
    st.background = c.text_accent.with_alpha(0.18f);
    h.push_back({sel->start, sel->end, st});
  }
  return gui::styled_text(std::string(line), std::move(h));
}

// The band is 45% of the row wide and moves with the phase: its left edge is at -45% for phase 0,
// 27.5% for 0.5 and 100% for 1, so it enters and leaves fully outside the row, where
// overflow_hidden clips it.
gui::AnyElement with_shimmer(gui::AnyElement row, const ResponseBodyRowInputs &in) {
  if (!in.loading)
    return row;
  const gui::Hsla bg = in.colors.background;
  // The two halves rise to 0.75 of the background colour and fall back to 0, so the text fades
  // most at the band's centre.
  auto half = [&](float from, float to) {
    return gui::div()
        .w(gui::layout::Length::percent(50))
        .h_full()
        .bg(gui::Fill::linear_gradient(90, {{0, bg.with_alpha(from)}, {1, bg.with_alpha(to)}}));
  };
  return gui::div()
      .relative()
      .h(panels::response_row_height)
      .overflow_hidden()
      .child(std::move(row))
      .child(gui::div()
                 .absolute()
                 .top(0)
                 .bottom(0)
                 .left(gui::layout::Length::percent((in.phase * 1.45f - 0.45f) * 100))
                 .w(gui::layout::Length::percent(45))
                 .flex_row()
                 .child(half(0, 0.75f))
                 .child(half(0.75f, 0)));
}

} // namespace

gui::Hsla response_syntax_color(std::uint8_t kind, const ShellColors &c) {
  // Kinds past the seventh take the title colour.
  return c.syntax[std::min<std::size_t>(kind, c.syntax.size() - 1)];
}

std::vector<gui::AnyElement> build_response_body_rows(std::size_t start, std::size_t end,
                                                      const ResponseBodyRowInputs &in) {
  std::vector<gui::AnyElement> out;
  if (!in.visible || !in.row_starts)
    return out;
  const ShellColors &c = in.colors;
  const auto &starts = *in.row_starts;
  const bool written = in.view && in.view->lines;
  // Handed to shown_row to write into, so `whole` may point at it and holds good only until the
  // next pass; row_text_element copies the bytes it draws.
  std::string scratch;
  for (std::size_t k = start; k < end && k < in.visible->size(); ++k) {
    const std::size_t row = in.visible->row_at(k);
    if (row >= starts.size())
      continue;
    std::size_t a = starts[row];
    std::string_view whole;
    if (written) {
      whole = shown_row(*in.view, row, scratch);
    } else {
      auto [from, to] = row_range(in.text, starts, row);
      // Row starts that do not fit the text could cut a UTF-8 character in two. An offset that
      // rounding down would move is inside a character, and such a row is left out.
      if (floor_char_boundary(in.text, from) != from || floor_char_boundary(in.text, to) != to)
        continue;
      a = from;
      whole = in.text.substr(from, to - from);
    }
    const BodyFold *fold = in.loading || !in.folds ? nullptr : fold_starting_at(*in.folds, row);
    const bool folded = fold && in.folded && in.folded->contains(row);
    auto line = gui::div()
                    .id(gui::ElementId("response-row", row))
                    .flex_row()
                    .items_center()
                    .h(panels::response_row_height)
                    .whitespace_nowrap();
    // Numbers come from the row in the shown text, so they jump over a folded region: with rows 3
    // to 6 hidden, number 3 is followed by 8.
    if (in.gutter_width > 0) {
      auto fold_cell = gui::div()
                           .w(fold_cell_width)
                           .h(panels::response_row_height)
                           .flex_none()
                           .flex_row()
                           .items_center()
                           .justify_center();
      if (fold)
        fold_cell.child(fold_toggle(row, folded, in));
      line.child(gui::div()
                     .flex_row()
                     .flex_none()
                     .items_center()
                     .h(panels::response_row_height)
                     .child(std::move(fold_cell))
                     .child(gui::div()
                                .w(in.gutter_width - fold_cell_width)
                                .pr(14)
                                .text_right()
                                .text_color(c.text_placeholder)
                                .child(gui::text(std::to_string(row + 1)))));
    }
    // Cutting happens before highlighting, so a very long row costs only what fits the width. The
    // cut keeps the front of the row, so `a` is still the offset of its first byte.
    std::string_view shown = whole;
    if (in.text_system)
      shown =
          shown.substr(0, panels::response_row_shown_bytes(*in.text_system, shown, in.clip_width));
    auto content = gui::div()
                       .flex_row()
                       .items_center()
                       .h(panels::response_row_height)
                       .whitespace_nowrap()
                       .child(row_text_element(shown, a, in));
    if (folded)
      content.child(gui::div()
                        .flex_row()
                        .items_center()
                        .text_color(c.text_placeholder)
                        .child(gui::text(fold_summary(*fold))));
    line.child(std::move(content));
    out.push_back(with_shimmer(std::move(line), in));
  }
  return out;
}

} // namespace selvor::ui
