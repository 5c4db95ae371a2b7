#pragma once

#include "gui/element/element.h"

#include <optional>
#include <string>
#include <vector>

namespace gui {
class Window;
template <class T> class Context;
} // namespace gui
namespace selvor {
struct SelvorApp;
}
namespace selvor::collection_git {
struct GitPanelState;
}

namespace selvor::ui::git {

// What the body of the panel says instead of a list, and the buttons under it.
struct PanelNotice {
  std::string message;
  bool view_branch_diff = false;
  bool initialize = false;
  bool operator==(const PanelNotice &) const = default;
};
struct PanelNoticeInputs {
  bool has_target = false;
  bool git_available = true;
  bool not_a_repository = false;
  bool has_status = false;
  std::size_t entry_count = 0;
  bool operation_running = false;
  // The branch, and the default branch's short name when the comparison was made for it.
  std::optional<std::string> branch;
  std::optional<std::string> default_branch_for_branch;
};
// None when the body shows the changes list.
std::optional<PanelNotice> panel_notice(const PanelNoticeInputs &in);

// The label and tooltip of the commit button, or the reason it cannot act (`blocker`).
struct CommitButtonLook {
  std::string label;
  std::string tooltip;
  bool enabled = false;
  // The options menu hangs from this button; the panel's gives it up while the commit modal,
  // which shows the same menu, is open.
  bool holds_menu = true;
};
CommitButtonLook commit_button_look(const collection_git::GitPanelState &git,
                                    const std::optional<std::string> &blocker);
// The same, the reason read from the app.
CommitButtonLook commit_button_look(const SelvorApp &app);

// The whole git panel, "collection-git-panel".
gui::AnyElement render_git_panel(SelvorApp &app, gui::Window &window, gui::Context<SelvorApp> &cx);

// The history menu while it is open: the git panel hosts it, the Git Graph page while the
// panel is not shown.
std::optional<gui::AnyElement> render_git_history_menu(SelvorApp &app, gui::Context<SelvorApp> &cx,
                                                       float window_height);

} // namespace selvor::ui::git
