#pragma once

#include "core/profile_tree.h"

namespace selvor {
struct SelvorApp;
}

namespace selvor::shell {

// Puts a workspace read from disk into the window: its library and lists, its environments
// and its saved session (tabs, view choices), and clears what belonged to the workspace
// shown before. The caller saves afterwards, into the workspace now active.
void apply_loaded_workspace(SelvorApp &app, ProfileTree loaded);

} // namespace selvor::shell
