#pragma once

#include "gui/core/app.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"

namespace gui {
class Window;
}

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// The Folder, Collection and Global tabs of the environment side panel.
gui::AnyElement render_env_tier_tabs(const SelvorApp &app, gui::Context<SelvorApp> &cx,
                                     const ShellColors &c);
// The panel's body: the collection or folder picker of the tier, then the variable rows.
gui::AnyElement render_env_scope_panel(SelvorApp &app, gui::Window &window,
                                       gui::Context<SelvorApp> &cx, const ShellColors &c);

} // namespace selvor::ui
