#pragma once

#include "features/git/diff/diff_colors.h"
#include "features/git/git_menus.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <memory>
#include <optional>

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

namespace selvor::ui::git_diff {

// What the page shows besides the panel's state, gathered by its caller.
struct ProjectDiffPageInputs {
  std::shared_ptr<const DiffColors> colors;
  bool animations = false;
  // The panel menu's state while it is open, for the menu the page hosts.
  std::optional<collection_git::ChangesMenuState> panel_menu;
};

// The project diff page: toolbar, commit header, stash bar and the rows (or why there are none).
gui::AnyElement project_diff_page_view(collection_git::GitPanelState &git,
                                       const ProjectDiffPageInputs &in, const ShellColors &shell,
                                       gui::Window &window, const shell::ViewUpdate &update);
// The same, read from the app.
gui::AnyElement render_project_diff_page(SelvorApp &app, const ShellColors &shell,
                                         gui::Window &window, gui::Context<SelvorApp> &cx);

} // namespace selvor::ui::git_diff
