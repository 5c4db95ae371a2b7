#pragma once

#include "features/sidebar/sidebar.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <string>
#include <vector>

namespace selvor::ui {

// What the Shared sub-tab shows of the collection and the shown request.
struct SharedScriptsInputs {
  // The scopes whose scripts apply to the request, with their scripts that are not blank.
  std::vector<sidebar::ScriptScope> scopes;
  // The request's keys of the inherited scripts it leaves out.
  std::vector<std::string> skips;
};

// The Shared sub-tab of the Script panel: the collection's and folders' scripts that run
// around this request, each with its switch for this request and its first lines.
gui::AnyElement shared_scripts_tab(const SharedScriptsInputs &in, const ShellColors &c,
                                   const shell::ViewUpdate &update);

} // namespace selvor::ui
