#pragma once

#include "domain/records/session_tab.h"
#include "gui/core/app.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <array>

namespace gui {
class Window;
}

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// The tab the panel shows, and by tab (Folder, Collection, Global) whether the tier holds
// variables in force.
struct EnvTierTabsInputs {
  EnvPanelTab selected = EnvPanelTab::collection;
  std::array<bool, 3> in_use{};
};

// The Folder, Collection and Global tabs of the environment side panel.
gui::AnyElement env_tier_tabs_view(const EnvTierTabsInputs &in, const ShellColors &c,
                                   const shell::ViewUpdate &update);
// The same for the shell: gathers the inputs from the app.
gui::AnyElement render_env_tier_tabs(const SelvorApp &app, gui::Context<SelvorApp> &cx,
                                     const ShellColors &c);
// The panel's body: the collection or folder picker of the tier, then the variable rows.
gui::AnyElement render_env_scope_panel(SelvorApp &app, gui::Window &window,
                                       gui::Context<SelvorApp> &cx, const ShellColors &c);

} // namespace selvor::ui
