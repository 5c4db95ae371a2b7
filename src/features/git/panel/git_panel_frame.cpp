// The git panel's frame: the panel around the parts drawn from its state, the commit editor
// and the header, from what its caller gathered.
#include "components/click.h"
#include "components/icon_button.h"
#include "domain/git/git_tools.h"
#include "features/git/changes_list.h"
#include "features/git/git_menus.h"
#include "features/git/git_modals.h"
#include "features/git/git_operations.h"
#include "features/git/git_panel_state.h"
#include "features/git/git_refresh.h"
#include "features/git/git_repository_services.h"
#include "features/git/graph/git_graph.h"
#include "features/git/menu_nav.h"
#include "features/git/panel/git_menu.h"
#include "features/git/panel/git_panel_parts.h"
#include "features/git/panel/git_panel_view.h"
#include "features/git/panel/panel_view_actions.h"
#include "features/git/panel/remote_button.h"
#include "features/git/panel_actions.h"
#include "features/request/request_views.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/overlay.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "input/field_view.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <algorithm>
#include <string>

namespace selvor::ui::git {

namespace cg = collection_git;

namespace {

// The name of the branch to create, while the new-branch mode is on; Enter in the field
// creates it.
gui::AnyElement new_branch_row(const GitPanelFrameInputs &in, const GitColors &c,
                               const GitUpdate &update) {
  // The name field takes the width that the cancel button leaves. Its zero minimum width lets it
  // shrink below its content, so a long name does not push the button out of the row.
  return gui::div()
      .id("git-new-branch-row")
      .w_full()
      .flex_none()
      .flex_row()
      .items_center()
      .py(6)
      .px(8)
      .gap(6)
      .border(gui::layout::Edges{1, 0, 0, 0})
      .border_color(c.border)
      .child(gui::div().grow().min_w(0).child(in.branch_name_field()))
      .child(components::on_left_click(
          components::icon_button("git-new-branch-cancel", "icons/stock/close.svg", c.text_muted,
                                  c.element_hover, components::bar_icon_button),
          act(update, [](SelvorApp &a) { cg::cancel_new_branch_row(a); })));
}

// Gives one of two shapes: the bordered box with message, buttons and footer, or a column that
// stacks the new-branch row and the title warning above that box. Each wrapper that holds the
// message has to grow when the editor is expanded, so a new wrapper needs the same treatment.
gui::AnyElement commit_editor(const cg::GitPanelState &git, const GitPanelFrameInputs &in,
                              const GitColors &c, const ShellColors &shell_colors,
                              const shell::ViewUpdate &view_update, const GitUpdate &update) {
  const FieldId id = field(FieldKind::GitCommitMessage);
  const std::string &message = in.commit_message;
  const input::FieldTheme theme = editor_theme(shell_colors);
  auto args = editor_args(id, EditorHost{in.commit_input, in.commit_focused, nullptr}, message,
                          theme, view_update);
  // Worked out from the entries in each frame, so the suggestion follows the list of changes as it
  // is refreshed.
  const std::string placeholder = git.status
                                      ? ::selvor::git::suggested_commit_message(git.status->entries)
                                      : std::string("Enter commit message");
  // A commit message is prose: its digits and quotes are not coloured as JSON would be.
  input::EditorDecorations deco;
  deco.language = input::HighlightLanguage::Text;
  // Wrapped: a long subject line would otherwise show only its end.
  auto field_el = input::multiline_field(args, input::EditorMode::Prose, placeholder, deco)
                      .id("git-commit-message")
                      .w_full()
                      .min_h(0)
                      .text_size(13);
  // Expanded, the field takes the height left over, which works only because the box, the column
  // and the footer around it grow under the same flag. Collapsed, it keeps a height of 138
  // whatever the length of the message.
  if (git.commit_editor_open)
    field_el.grow();
  else
    field_el.h(138);
  // Pieces between line feeds; a final line feed starts no line.
  const std::size_t lines = message.empty()
                                ? 0
                                : static_cast<std::size_t>(std::ranges::count(message, '\n')) + 1 -
                                      (message.ends_with('\n') ? 1 : 0);
  // The count above decides the colour of the footer's top rule, which shows from seven lines on.
  // "a\nb\n" has two line feeds and ends with one, so 2 + 1 - 1 gives 2 lines; six line feeds with
  // text after the last give 7. The border's width stays the same either way, so the footer does
  // not shift when the seventh line is typed.
  auto footer = gui::div()
                    .id("commit-footer")
                    .w_full()
                    .flex_none()
                    .flex_row()
                    .items_center()
                    .justify_end()
                    .p(6)
                    .gap(6)
                    .border(gui::layout::Edges{1, 0, 0, 0})
                    .border_color(lines >= 7 ? c.border : gui::Hsla{})
                    .child(co_author_button(git, message, c, update))
                    .child(commit_button(git, "git-commit", in.commit_look, c, update,
                                         act(update, [](SelvorApp &a) { cg::start_commit(a); })));
  // The row's buttons take the pressed fill besides the hover one.
  auto pressed_fill = [a = c.element_active](gui::Style &s) { s.background = gui::Fill::solid(a); };
  // A row of its own under the message, so that no line of it runs under the buttons.
  auto buttons =
      gui::div()
          .id("commit-editor-buttons")
          .flex_none()
          .flex_row()
          .justify_end()
          .items_center()
          .p(6)
          .gap(2)
          .opacity(0.6f)
          .hover([](gui::Style &s) { s.opacity = 1; })
          // Nothing else in the panel turns the new-branch row on: this button does.
          .child(git_icon_button("git-new-branch", "git_branch_plus.svg", c,
                                 act(update, [](SelvorApp &a) { cg::open_new_branch_row(a); }),
                                 components::Acts::on_click)
                     .active(pressed_fill)
                     .tooltip(text_tooltip(c, "New Branch")))
          .child(git_icon_button("git-expand-commit-modal", "maximize_alt.svg", c,
                                 act(update, [](SelvorApp &a) { cg::open_commit_modal(a); }),
                                 components::Acts::on_click)
                     .active(pressed_fill)
                     .tooltip(text_tooltip(c, "Open Commit Modal")))
          .child(
              git_icon_button("git-expand-commit-editor",
                              git.commit_editor_open ? "minimize.svg" : "maximize.svg", c,
                              act(update, [](SelvorApp &a) { cg::toggle_commit_editor_size(a); }),
                              components::Acts::on_click)
                  .active(pressed_fill)
                  .tooltip(text_tooltip(c, git.commit_editor_open ? "Collapse Commit Editor"
                                                                  : "Expand Commit Editor")));
  // Worked out once and used for both the box's border and the warning row, so the two appear and
  // vanish together.
  const bool too_long = shell::commit_title_too_long(message, git.prefs.commit_title_max_length);
  auto box = gui::div()
                 .id("commit-editor-container")
                 .relative()
                 .flex_col()
                 .w_full()
                 .border(gui::layout::Edges{1, 0, 0, 0})
                 .border_color(too_long ? c.warning : c.border)
                 .child(std::move(field_el))
                 .child(std::move(buttons))
                 .child(std::move(footer));
  // The zero minimum height goes with the growth: a flex item otherwise refuses to become shorter
  // than its content, and a long message would push the footer down out of the panel.
  if (git.commit_editor_open)
    box.grow().min_h(0);
  // With nothing to stack above it, the box is returned without a wrapper. Either the warning or
  // the open new-branch row is enough to need the column.
  if (!too_long && !git.branch_input_open)
    return box;
  auto column = gui::div().flex_col().w_full();
  // The column now stands between the panel's footer and the box, so it has to grow as well.
  // Otherwise an expanded editor would fall back to its content's height as soon as the warning or
  // the new-branch row appears.
  if (git.commit_editor_open)
    column.grow().min_h(0);
  if (git.branch_input_open)
    column.child(new_branch_row(in, c, update));
  // Added after the new-branch row and before the box, so the warning sits directly on the editor
  // it speaks of. The limit in its text is the same preference that the length check used.
  if (too_long)
    column.child(
        gui::div()
            .id("git-commit-title-warning")
            .w_full()
            .flex_none()
            .flex_row()
            .items_center()
            .py(4)
            .px(8)
            .gap(4)
            .border(gui::layout::Edges{1, 0, 0, 0})
            .border_color(c.warning)
            .child(gui::svg("icons/stock/warning.svg").size(12).flex_none().color(c.warning))
            .child(gui::div().text_size(12).text_color(c.text).child(gui::text(
                "Commit message title exceeds " +
                std::to_string(git.prefs.commit_title_max_length) + "-character limit."))));
  return column.child(std::move(box));
}

// The panel's header: the collection it works on with the menu of the git-enabled ones, the
// branch with the branch picker, and the remote status button.
gui::AnyElement render_git_target_header(const cg::GitPanelState &git,
                                         const GitPanelFrameInputs &in, bool top_border,
                                         const GitColors &c, const ShellColors &sc,
                                         const GitUpdate &update) {
  const auto &targets = in.targets;
  const auto &current = in.header_target;
  // Stays empty without a status. That one test then leaves out the slash, the branch button and
  // the remote status button together, and the header shows the collection alone.
  std::optional<std::string> branch;
  // A status header without a branch name reads "(no branch)": nothing in the panel's state
  // holds another name for that branch.
  if (git.status)
    branch = git.status->header.branch.value_or("(no branch)");

  auto target =
      header_button("git-target", current ? current->collection_name : "Select Collection", c)
          // In a narrow panel the collection's name gives way first: the branch is what the
          // commit goes to.
          .shrink(1000)
          .min_w(32)
          .tooltip(text_tooltip(c, "Switch Collection"))
          .on_mouse_down(gui::MouseButton::left,
                         on_press(update, [](SelvorApp &a) { cg::toggle_target_menu(a); }));
  // Deferred, so the menu is drawn after the ordinary elements and lies over them instead of being
  // covered by the parts of the panel that follow the header.
  if (git.view.target_menu_open)
    target.child(gui::deferred(target_menu(targets, current, c, sc, update), 1));
  // Growing from a zero basis gives this side the width left beside the remote button, whatever
  // the length of the names, and what still does not fit is clipped. The icon is muted from two
  // targets on and looks disabled with one or none, when there is no other collection to switch
  // to; the button beside it stays pressable in both cases.
  auto left = gui::div()
                  .flex_row()
                  .items_center()
                  .grow()
                  .basis(0)
                  .min_w(0)
                  .overflow_hidden()
                  .gap(1)
                  .child(gui::svg("icons/stock/git_branch.svg")
                             .size(14)
                             .flex_none()
                             .color(targets.size() >= 2 ? c.text_muted : c.text_disabled))
                  .child(std::move(target));
  // The slash is drawn at 40% of the muted text's own alpha, so a theme colour at 0.5 gives 0.2.
  // The label passes through the caller's callback, which returns it inside the picker's button,
  // with the popover when that is open.
  if (branch)
    left.child(gui::div()
                   .flex_none()
                   .text_size(12)
                   .text_color(c.text_muted.with_alpha(c.text_muted.a * 0.4f))
                   .child(gui::text("/")))
        .child(in.branch_button(cut_text(*branch, c).id("git-branch-name")));
  auto row = gui::div()
                 .id("git-target-header")
                 .flex_row()
                 .flex_none()
                 .w_full()
                 .items_center()
                 .justify_between()
                 .py(6)
                 .px(8)
                 .gap(4)
                 .child(std::move(left));
  if (top_border)
    row.border(gui::layout::Edges{1, 0, 0, 0}).border_color(c.border.with_alpha(0.8f));
  if (branch)
    row.child(render_remote_status_button(git, in.animations, sc, c, update));
  return row;
}

// Notices and header are drawn in every case; the commit editor and the last commit's row only
// with commit_area, which the caller sets for a known status on the Changes tab.
gui::AnyElement footer(const cg::GitPanelState &git, const GitPanelFrameInputs &in,
                       const GitColors &c, const ShellColors &sc,
                       const shell::ViewUpdate &view_update, const GitUpdate &update,
                       bool commit_area) {
  auto col = gui::div().id("git-footer").flex_col().w_full().flex_none();
  // Both tests are needed. The editor's flag may still be set while the History tab is shown, and
  // a footer growing then would take height from the history above it.
  if (git.commit_editor_open && commit_area)
    col.grow().min_h(0);
  // The notices are added to the column by the call itself, so its place among these lines is what
  // puts them above the header. Moving a call here moves its piece on screen.
  add_footer_notices(col, git, c, update);
  col.child(render_git_target_header(git, in, true, c, sc, update));
  if (!commit_area)
    return col;
  col.child(commit_editor(git, in, c, sc, view_update, update));
  add_last_commit_row(col, git, avatar_source(git), c, update);
  return col;
}

} // namespace

gui::AnyElement render_git_panel(cg::GitPanelState &git, const GitPanelFrameInputs &in,
                                 const GitColors &c, const ShellColors &sc,
                                 const shell::ViewUpdate &view_update, gui::Window &window) {
  // The panel's pieces take the update as a GitUpdate, while the message editor's arguments are
  // built from the ViewUpdate, so both forms are passed on.
  const GitUpdate update = view_update;
  const auto &target = in.target;
  const bool changes_tab = !git.history_tab;
  // The expanded editor takes the place of the tabs and of the list or notice, while the summary
  // bar and the footer stay. The status is part of the test so that a panel without one still
  // shows its notice, even with the editor's flag set.
  const bool compact = changes_tab && git.status && git.commit_editor_open;
  const bool docked_right = git.prefs.dock == GitPanelDock::right;
  // Comes before any menu is built, so that all the menus drawn below belong to the navigation
  // frame begun here.
  cg::begin_menu_nav_frame(cg::any_git_popover_open(git));

  // The minimum applies over the stored width: a sidebar width of 200 is still drawn as 240. Being
  // relative, the panel is also what its absolutely placed children are positioned against.
  auto panel = gui::div()
                   .id("collection-git-panel")
                   .relative()
                   .flex_col()
                   .w(in.width)
                   .min_w(240)
                   .flex_none()
                   .h_full()
                   .min_h(0)
                   .bg(c.panel_background);
  // The rule is on the left side, where a panel docked right meets the rest of the window.
  if (git.panel_open && docked_right)
    panel.border(gui::layout::Edges{0, 0, 0, 1}).border_color(c.border);
  if (!compact)
    panel.child(tab_row(git, c, update));
  if (git.status && changes_tab)
    panel.child(summary_bar(git, in.stage_menu, c, update));
  if (!compact) {
    PanelNoticeInputs ni;
    ni.has_target = target.has_value();
    ni.git_available = ::selvor::git::git_cli_available();
    ni.not_a_repository = git.not_a_repository;
    ni.has_status = git.status.has_value();
    // Zero can mean no status or a status without changes; has_status, set just above, tells the
    // two apart for the notice.
    ni.entry_count = git.status ? git.status->entries.size() : 0;
    ni.operation_running = git.operation.has_value();
    if (git.status)
      ni.branch = git.status->header.branch;
    // The stored base belongs to the branch named by its key. After a switch from "topic" to
    // "main" the key may still say "topic", and the name is then withheld rather than shown for
    // the wrong branch. ni.branch has to be filled in before this comparison.
    if (git.default_branch_base && git.default_branch_base_key && ni.branch &&
        *git.default_branch_base_key == *ni.branch)
      ni.default_branch_for_branch = git.default_branch_base->name;
    const auto notice = panel_notice(ni);
    // Without a target or a status the notice shows on both tabs, as there is nothing else to
    // draw. With both present it shows on the Changes tab only: a repository with no changes has
    // its notice there, while the History tab still lists its commits.
    if (notice && (!target || !git.status || changes_tab))
      panel.child(notice_column(*notice, c, update));
    else if (!changes_tab)
      panel.child(history_body(git, c, update));
    else
      panel.child(changes_list(git, in.changes_rows, in.changes_focused, c, update));
  }
  panel.child(footer(git, in, c, sc, view_update, update, git.status.has_value() && changes_tab));
  // The handle and the two context menus are added after the content, so they lie over it where
  // they overlap.
  panel.child(dock_resize_handle(in.resizing, git.panel_open && docked_right, c, update));
  // Each menu builder returns nothing when it has no menu to show, so no empty element is added to
  // the panel.
  if (auto menu = changes_context_menu(git, in.panel_menu, c, update))
    panel.child(std::move(*menu));
  if (auto menu = history_menu(git, c, update, window.viewport_size().height))
    panel.child(std::move(*menu));
  return panel;
}

} // namespace selvor::ui::git
