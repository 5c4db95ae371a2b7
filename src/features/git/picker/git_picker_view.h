#pragma once

#include "domain/git/picker_rows.h"
#include "features/git/picker/picker_frame.h"
#include "features/git/picker/picker_query_bar.h"
#include "gui/element/div.h"
#include "gui/element/element.h"

#include <functional>
#include <memory>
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

// The branch and stash picker's two forms.
namespace selvor::ui::git_picker {

// What the picker reads of the window besides the panel's state, gathered once a frame by its
// caller after the rows followed the query.
struct PickerInputs {
  PickerContext context;
  // The query's text, and the rows of the shown tab that match it.
  std::string query;
  std::shared_ptr<const std::vector<::selvor::git::PickerRow>> branch_rows =
      std::make_shared<const std::vector<::selvor::git::PickerRow>>();
  std::shared_ptr<const std::vector<::selvor::git::StashRow>> stashes =
      std::make_shared<const std::vector<::selvor::git::StashRow>>();
  PickerQueryInputs query_field;
  // The root's key listeners for a card drawn outside the root view; none leaves it as it is.
  std::function<gui::Div(gui::Div)> key_listeners;
};

// The popover's card above its host's top-left corner, the modal's card near the top of the
// window with the Branches and Stashes tabs, each drawn while the picker is open so.
gui::AnyElement branch_picker_popover_view(collection_git::GitPanelState &git,
                                           const PickerInputs &in, gui::Window &window);
gui::AnyElement git_picker_modal_view(collection_git::GitPanelState &git, const PickerInputs &in,
                                      gui::Window &window);
// The git panel's branch button "git-branch" around `label`, with the popover when it is open.
gui::AnyElement panel_branch_button_view(const GitColors &c, const shell::ViewUpdate &update,
                                         gui::AnyElement label,
                                         std::optional<gui::AnyElement> popover);

// The same, read from the app.
// Above its host's top-left corner; nothing unless the picker is open as a popover of this
// host (`in_panel`: the git panel's branch bar, else the commit modal of the root).
gui::AnyElement branch_picker_popover(SelvorApp &app, bool in_panel, gui::Window &window,
                                      gui::Context<SelvorApp> &cx);
// A press on the branch button opens the picker as its popover, or closes it.
gui::AnyElement panel_branch_button(SelvorApp &app, gui::AnyElement label, gui::Window &window,
                                    gui::Context<SelvorApp> &cx);
// Nothing unless the picker is open as a modal.
gui::AnyElement render_git_picker_modal(SelvorApp &app, gui::Window &window,
                                        gui::Context<SelvorApp> &cx);

} // namespace selvor::ui::git_picker
