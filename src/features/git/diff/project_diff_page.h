#pragma once

#include "gui/element/element.h"
#include "shell/shell_colors.h"

namespace gui {
class Window;
template <class T> class Context;
} // namespace gui

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui::git_diff {

// The project diff page: toolbar, commit header, stash bar and the rows (or why there are none).
gui::AnyElement render_project_diff_page(SelvorApp &app, const ShellColors &shell,
                                         gui::Window &window, gui::Context<SelvorApp> &cx);

} // namespace selvor::ui::git_diff
