#pragma once

#include "gui/element/element.h"

namespace gui {
class Window;
template <class T> class Context;
} // namespace gui
namespace selvor {
struct SelvorApp;
}

// The branch and stash picker's two forms.
namespace selvor::ui::git_picker {

// Above its host's top-left corner; nothing unless the picker is open as a popover of this
// host (`in_panel`: the git panel's branch bar, else the commit modal of the root).
gui::AnyElement branch_picker_popover(SelvorApp &app, bool in_panel, gui::Window &window,
                                      gui::Context<SelvorApp> &cx);
// The git panel's branch button "git-branch" around `label`: a press opens the picker as its
// popover, or closes it.
gui::AnyElement panel_branch_button(SelvorApp &app, gui::AnyElement label, gui::Window &window,
                                    gui::Context<SelvorApp> &cx);
// The card near the top of the window with the Branches and Stashes tabs; nothing unless the
// picker is open as a modal.
gui::AnyElement render_git_picker_modal(SelvorApp &app, gui::Window &window,
                                        gui::Context<SelvorApp> &cx);

} // namespace selvor::ui::git_picker
