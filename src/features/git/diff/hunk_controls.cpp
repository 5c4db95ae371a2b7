/*
 * Makes each changed diff line a press and hover target for its hunk, and lays the Stage or
 * Unstage and Restore buttons over the hunk's first changed line. Presses and hovers write the
 * selected and hovered hunk to the page, and a later render reads them to decide whether the
 * buttons show. The handlers keep only indexes and look the page up again when they run, as it may
 * have closed since the row was drawn.
 */
#include "features/git/diff/hunk_controls.h"

#include "features/git/diff/project_diff_ops.h"
#include "features/git/git_panel_state.h"
#include "gui/element/text.h"
#include "gui/window/window.h"

namespace selvor::ui::git_diff {
namespace {

namespace cg = collection_git;
using ::selvor::git::HunkState;
using ::selvor::git::LineKey;

constexpr std::uint64_t hunks_per_file = 10'000;

std::function<void(bool, gui::Window &)> hover_marks(const shell::ViewUpdate &update,
                                                     LineKey hunk) {
  // Both captures are copies, because the callback outlives the references passed in here.
  return [update, hunk](bool inside, gui::Window &) {
    update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
      auto &p = cg::panel(a).project_diff;
      if (!p)
        return;
      // Leaving clears the mark only while it still names this hunk: if the next hunk's enter
      // comes first, a late leave must not wipe the new mark.
      if (inside)
        p->hovered_hunk = hunk;
      else if (p->hovered_hunk == hunk)
        p->hovered_hunk.reset();
    });
  };
}

} // namespace

std::optional<std::uint64_t> hunk_button_number(std::size_t file, std::size_t hunk) {
  // File 2, hunk 15 gives 20,015; hunk 10,000 of file 2 would give 30,000, which is hunk 0 of file
  // 3.
  if (hunk >= hunks_per_file)
    return std::nullopt;
  return static_cast<std::uint64_t>(file) * hunks_per_file + hunk;
}

gui::AnyElement render_diff_row_with_controls(const DiffRowContext &cx, std::size_t row,
                                              std::size_t file, std::size_t hunk, gui::Div line,
                                              bool changed, bool first_changed) {
  if (!changed)
    return line;
  // Both pointers are followed unchecked, so a changed line may be drawn only while the panel has
  // a diff page.
  const auto &git = *cx.git;
  const auto &page = *git.project_diff;
  const DiffColors &c = *cx.colors;
  const LineKey key{file, hunk};
  const auto &update = cx.update;
  auto wrapped = gui::div()
                     .id(gui::ElementId("git-diff-row", row))
                     .w_full()
                     .flex_none()
                     .relative()
                     .on_mouse_down(gui::MouseButton::left,
                                    left_press(update,
                                               [key](SelvorApp &a) {
                                                 if (auto &p = cg::panel(a).project_diff)
                                                   p->selected_hunk = key;
                                               }))
                     .on_hover(hover_marks(update, key))
                     .child(std::move(line));
  const auto number = hunk_button_number(file, hunk);
  // Commits, branch comparisons and stashes get no buttons. Testing number here also guards each
  // *number below.
  const bool shown = first_changed && number && !page.commit && !page.target.base && !page.stash &&
                     (page.selected_hunk == key || (page.hovered_hunk && page.hovered_hunk == key));
  // The wrapper is returned even without buttons, since its hover and press handlers are what
  // bring them out.
  if (!shown)
    return wrapped;

  // Any state other than fully staged offers Stage.
  const bool staged = cg::hunk_staged_state(page, file, hunk) == HunkState::staged;
  // The running operation is known by its label alone, so these strings must match those set where
  // it starts. The label names no hunk, so the selected one stands for it.
  const bool busy = git.operation &&
                    (*git.operation == "Staging hunk" || *git.operation == "Unstaging hunk") &&
                    page.selected_hunk == key;
  const bool restorable = cg::can_restore_hunks(*cx.git, file);
  auto stage = diff_text_button(gui::ElementId(staged ? "unstage" : "stage", *number),
                                staged ? "Unstage" : "Stage", true, c)
                   .tooltip(git::meta_tooltip(c.git, staged ? "Unstage Hunk" : "Stage Hunk",
                                              "Ctrl+Alt+Y", {}))
                   .on_mouse_down(gui::MouseButton::left,
                                  left_press(update, [file, hunk, staged](SelvorApp &a) {
                                    // staged is a copy from the render, so the press does what the
                                    // button's label said.
                                    if (staged)
                                      cg::start_unstage_hunk(a, file, hunk, false);
                                    else
                                      cg::start_stage_hunk(a, file, hunk, false);
                                  }));
  if (busy)
    stage.opacity(0.66f);
  auto restore = diff_text_button(gui::ElementId("restore", *number), "Restore", restorable, c)
                     .tooltip(git::meta_tooltip(c.git, "Restore Hunk", "Ctrl+K Ctrl+R", {}));
  if (restorable)
    restore.on_mouse_down(gui::MouseButton::left, left_press(update, [file, hunk](SelvorApp &a) {
                            cg::ask_restore_hunk(a, file, hunk, false);
                          }));
  else
    restore.on_mouse_down(gui::MouseButton::left, [](const gui::MouseDownEvent &, gui::Window &w) {
      // A disabled Restore still swallows the press, which would otherwise go on to the row and
      // select the hunk.
      w.stop_propagation();
    });
  // Placed absolutely, the controls leave the row's height alone. They mark the hunk themselves,
  // so it stays hovered while the pointer is on a button.
  wrapped.child(gui::div()
                    .id(gui::ElementId("git-hunk-controls-" + std::to_string(file), hunk))
                    .absolute()
                    .top(0)
                    .right(14)
                    .flex_row()
                    .items_center()
                    .h(24)
                    .gap(4)
                    .px(2)
                    .pb(4)
                    .border(gui::layout::Edges{0, 1, 1, 1})
                    .border_color(c.git.border_variant)
                    .rounded(gui::Corners<float>{0, 0, 8, 8})
                    .bg(c.git.editor_background)
                    .on_hover(hover_marks(update, key))
                    .child(std::move(stage))
                    .child(std::move(restore)));
  return wrapped;
}

} // namespace selvor::ui::git_diff
