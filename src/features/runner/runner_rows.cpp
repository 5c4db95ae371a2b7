/*
 * Turns a slice of the runner tree into the elements of the request list. Each row's selection is
 * first reduced to a check state, which then decides the check box and the color of the name.
 * Nothing is kept here: presses go through `update` to the layout functions, which hand them to
 * the runner service, and the change shows once the rows are built again. The inner controls stop
 * their press so that the row around them does not act on it as well.
 */
#include "features/runner/runner_rows.h"

#include "features/runner/runner_press.h"
#include "features/runner/runner_selection.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "shell/dropdown.h"

#include <fmt/format.h>

namespace selvor::ui {
namespace {

// The box is a control of its own inside the row. Its press has to stop here, since the row's
// press flips a request too and the two together would leave the selection as it was.
gui::AnyElement check_box(layout::RowCheck check, const RunnerTreeRow &row,
                          const shell::ViewUpdate &update, const ShellColors &c) {
  // Only a row picked whole is heard ticked.
  auto box = gui::div()
                 .id("runner-check")
                 .accessible({.role = gui::AccessRole::check_box,
                              .name = row.name,
                              .checked = check == layout::RowCheck::all})
                 .size(16)
                 .flex_none()
                 .rounded(4)
                 .border(1)
                 .flex_row()
                 .items_center()
                 .justify_center()
                 .on_mouse_down(gui::MouseButton::left,
                                runner::on_press(update, [row](SelvorApp &a, auto &) {
                                  // The row is captured by value because the listener runs after
                                  // this call has returned, and nothing here keeps the tree it
                                  // came from alive.
                                  layout::toggle_runner_checkbox(a, row);
                                }));
  switch (check) {
  case layout::RowCheck::all:
    return box.border_color(c.text_accent)
        .bg(c.text_accent)
        .child(gui::svg("icons/check.svg").size(11).color(c.background));
  // row_check gives this state to folders only: two of five requests ticked draws the bar.
  case layout::RowCheck::some:
    return box.border_color(c.text_accent).child(gui::div().w(8).h(2).rounded(1).bg(c.text_accent));
  // Falls through to the plain outlined box below. An empty folder ends up here too, as row_check
  // wants at least one request before it answers all.
  case layout::RowCheck::none:
    break;
  }
  return box.border_color(c.border);
}

// `selected` is the number of ticked requests in the row's range and is read for folders only. A
// request returns early with a name that can be pressed; a folder's name has no listener, so a
// press on it reaches the row and folds the folder.
gui::AnyElement name_area(const RunnerTreeRow &row, layout::RowCheck check, std::size_t selected,
                          const shell::ViewUpdate &update, const ShellColors &c) {
  // Only a row with nothing ticked is dimmed; a partly ticked folder keeps the full text color.
  const gui::Hsla name_color = check == layout::RowCheck::none ? c.text_muted : c.text;
  auto chevron = gui::div().size(14).flex_none().flex_row().items_center().justify_center();
  // An empty folder folds too, as the runner page has every folder row fold.
  if (row.folder)
    chevron.child(gui::svg(row.expanded ? "icons/chevron-down.svg" : "icons/chevron-right.svg")
                      .size(12)
                      .color(c.text_placeholder));
  // Each level indents by 14, so a row at depth 2 starts 28 further in. Requests get the chevron's
  // box too, left empty, so that their name starts where the icon of a folder at the same depth
  // does.
  auto area = gui::div()
                  .flex_row()
                  .items_center()
                  .grow()
                  .min_w(0)
                  .gap(6)
                  .pl(static_cast<float>(row.depth) * 14)
                  .child(std::move(chevron));
  if (!row.folder) {
    // Copied out so that the hover handler, which outlives this call, holds one color and not the
    // whole palette.
    const gui::Hsla accent = c.text_accent;
    return area.child(gui::div()
                          .id("runner-open-" + row.id)
                          .grow()
                          .min_w(0)
                          .overflow_hidden()
                          .whitespace_nowrap()
                          .text_ellipsis()
                          .text_size(12.5f)
                          .text_color(name_color)
                          .hover([=](gui::Style &s) { s.text.color = accent; })
                          .on_mouse_down(gui::MouseButton::left,
                                         runner::on_press(update,
                                                          [row](SelvorApp &a, auto &) {
                                                            layout::open_runner_row(a, row);
                                                          }))
                          .child(gui::text(row.name)));
  }
  // Every folder reads "selected/all", not the total alone unless partly ticked: the runner
  // page relies on that count to show how much of each folder a run sends.
  const std::size_t total = row.range_end > row.range_start ? row.range_end - row.range_start : 0;
  // With a range from 4 to 9 and two requests ticked the count reads "2/5" in the muted color;
  // "0/5" and "5/5" take the placeholder color.
  const bool some = check == layout::RowCheck::some;
  return area
      .child(gui::div().size(14).flex_none().child(
          gui::svg(row.expanded ? "icons/folder_open.svg" : "icons/folder.svg")
              .size(14)
              .color(name_color)))
      .child(gui::div()
                 .grow()
                 .min_w(0)
                 .overflow_hidden()
                 .whitespace_nowrap()
                 .text_ellipsis()
                 .font_weight(gui::FontWeight::medium)
                 .text_size(12.5f)
                 .text_color(name_color)
                 .child(gui::text(row.name)))
      .child(gui::div()
                 .id("runner-count")
                 .font_family("JetBrains Mono")
                 .text_size(11)
                 .text_color(some ? c.text_muted : c.text_placeholder)
                 .child(gui::text(fmt::format("{}/{}", selected, total))));
}

} // namespace

std::vector<gui::AnyElement> build_runner_request_rows(const RunnerTree &tree,
                                                       const std::set<std::string> &selected,
                                                       std::size_t start, std::size_t end,
                                                       const shell::ViewUpdate &update,
                                                       const ShellColors &c) {
  std::vector<gui::AnyElement> rows;
  const gui::Hsla hover = c.element_hover;
  // Asked for 40 to 60 of a tree with 50 rows, this builds rows 40 to 49.
  for (std::size_t i = start; i < end && i < tree.rows.size(); ++i) {
    const RunnerTreeRow &row = tree.rows[i];
    const layout::RowCheck check = layout::row_check(tree, row, selected);
    // Folders keep this column, empty, so that the names after it line up. A request without a
    // method is labelled GET.
    auto method = gui::div().w(46).flex_none().whitespace_nowrap().text_size(11);
    if (!row.folder)
      method.child(method_label(row.method.value_or("GET"), c));
    // run_position counts from zero, so the first request to run shows 1. A row without a position
    // leaves its column blank but keeps the width.
    rows.push_back(
        gui::div()
            .id("runner-row-" + row.id)
            .flex_row()
            .items_center()
            .w_full()
            .h(32)
            .px(16)
            .gap(8)
            .flex_none()
            .cursor_pointer()
            .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
            // The row's press lets the event go on, as the list beneath may want it.
            .on_mouse_down(gui::MouseButton::left,
                           [update, row](const gui::MouseDownEvent &, gui::Window &w) {
                             // Reached by presses outside the check box and a request's name,
                             // which stop theirs. A folder opens or closes here and a request's
                             // tick flips.
                             update(
                                 [&](SelvorApp &a, auto &) { layout::toggle_runner_row(a, row); });
                             w.refresh();
                           })
            .child(gui::div()
                       .w(28)
                       .flex_none()
                       .font_family("JetBrains Mono")
                       .text_size(11.5f)
                       .text_color(c.text_placeholder)
                       .child(gui::text(row.run_position ? std::to_string(*row.run_position + 1)
                                                         : std::string())))
            .child(check_box(check, row, update, c))
            .child(std::move(method))
            .child(name_area(row, check, layout::count_selected_requests(tree, row, selected),
                             update, c)));
  }
  return rows;
}

} // namespace selvor::ui
