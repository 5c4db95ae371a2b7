#pragma once

#include "components/palette.h"
#include "domain/git/git_lines.h"
#include "features/git/changes_list.h"
#include "features/git/git_menus.h"
#include "features/git/panel/commit_avatar.h"
#include "features/git/panel/git_panel_view.h"
#include "features/git/panel/git_pieces.h"
#include "gui/element/div.h"
#include "gui/element/element.h"
#include "input/text_input.h"
#include "shell/view_update.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace selvor::collection_git {
struct GitPanelState;
}

// The parts of the git panel drawn from its state alone; the panel's frame places them.
namespace selvor::ui::git {

// A press that hands `fn` to `update`.
inline std::function<void(gui::Window &)> act(const GitUpdate &update,
                                              std::function<void(SelvorApp &)> fn) {
  return [update, fn = std::move(fn)](gui::Window &) { update(fn); };
}

// A left press that stops there and hands `fn` to `update`.
template <class F> auto on_press(const GitUpdate &update, F fn) {
  return [update, fn = std::move(fn)](const gui::MouseDownEvent &, gui::Window &w) {
    w.stop_propagation();
    update(fn);
  };
}

// One line of the panel's 12 px text, cut with an ellipsis where it does not fit.
gui::Div cut_text(std::string text, const GitColors &c);
// The Changes and History tabs.
gui::AnyElement tab_row(const collection_git::GitPanelState &git, const GitColors &c,
                        const GitUpdate &update);
// The panel's message instead of a list, with its buttons.
gui::AnyElement notice_column(const PanelNotice &n, const GitColors &c, const GitUpdate &update);
// The history tab's list, or why it has none. Its list state follows the rows.
gui::AnyElement history_body(collection_git::GitPanelState &git, const GitColors &c,
                             const GitUpdate &update);
// The changes list of `rows`; `list_focused`: it has the keyboard focus.
gui::AnyElement changes_list(collection_git::GitPanelState &git,
                             const std::shared_ptr<const collection_git::ChangesRowList> &rows,
                             bool list_focused, const GitColors &c, const GitUpdate &update);
// View Diff with the totals, the view options and Stage All with the stage menu, which shows
// `stage_menu_state` while open.
gui::AnyElement summary_bar(const collection_git::GitPanelState &git,
                            const std::optional<collection_git::ChangesMenuState> &stage_menu_state,
                            const GitColors &c, const GitUpdate &update);
// The commit split button `id` with its options menu ("<id>-menu"); `on_commit` is the main
// part's click while it can commit.
gui::AnyElement commit_button(const collection_git::GitPanelState &git, const std::string &id,
                              const CommitButtonLook &look, const GitColors &c,
                              const GitUpdate &update,
                              std::function<void(gui::Window &)> on_commit);
// The co-author button of the commit editor, with the list of recent authors while open.
gui::AnyElement co_author_button(const collection_git::GitPanelState &git,
                                 const std::string &message, const GitColors &c,
                                 const GitUpdate &update);
// A text button of the panel's header.
gui::Div header_button(const char *id, std::string label, const GitColors &c);
// The menu of the git-enabled collections, `current` checked.
gui::Div target_menu(const std::vector<::selvor::git::GitTarget> &targets,
                     const std::optional<::selvor::git::GitTarget> &current, const GitColors &c,
                     const components::ShellColors &sc, const GitUpdate &update);
// The footer's lines over the header: the running operation or the last notice, and the
// follow-up actions of the last operation.
void add_footer_notices(gui::Div &col, const collection_git::GitPanelState &git, const GitColors &c,
                        const GitUpdate &update);
// The footer's line under the commit editor: the amend notice, else the last commit.
void add_last_commit_row(gui::Div &col, const collection_git::GitPanelState &git,
                         const AvatarSource &avatars, const GitColors &c, const GitUpdate &update);
// The handle over the panel's inner edge; the window shell runs the drag.
gui::AnyElement dock_resize_handle(bool dragging, bool docked_right, const GitColors &c,
                                   const GitUpdate &update);

// What the panel's frame reads of the window besides the panel's state, gathered by its caller.
struct GitPanelFrameInputs {
  float width = 240;
  // The panel's edge is being dragged.
  bool resizing = false;
  // The changes list has the keyboard focus.
  bool changes_focused = false;
  bool animations = true;
  // The collection the panel works on (for its notice, and as the header shows it) and the
  // git-enabled ones of the header's menu.
  std::optional<::selvor::git::GitTarget> target, header_target;
  std::vector<::selvor::git::GitTarget> targets;
  // The stage menu's and the panel menu's entries while each is open.
  std::optional<collection_git::ChangesMenuState> stage_menu, panel_menu;
  // The changes list's rows, while the changes tab has a status.
  std::shared_ptr<const collection_git::ChangesRowList> changes_rows;
  // The commit area, while it is shown: the button, the message and its hosted input.
  CommitButtonLook commit_look;
  std::string commit_message;
  std::optional<gui::Entity<input::TextInput>> commit_input;
  bool commit_focused = false;
  // The new-branch row's field, and the branch button around its label with the picker it
  // opens: built where they are placed, as they host a field and a popover of the window.
  std::function<gui::AnyElement()> branch_name_field;
  std::function<gui::AnyElement(gui::AnyElement label)> branch_button;
};
// The whole git panel, "collection-git-panel".
gui::AnyElement render_git_panel(collection_git::GitPanelState &git, const GitPanelFrameInputs &in,
                                 const GitColors &c, const components::ShellColors &sc,
                                 const shell::ViewUpdate &update, gui::Window &window);

} // namespace selvor::ui::git
