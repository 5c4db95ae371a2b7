#pragma once

#include "domain/persistence/profile_tree_snapshot.h"

#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::storage {

// A self-contained copy of what the root object keeps on disk: settings with the chosen
// theme's name, window layout, session (tabs in strip order, panels, selections), library,
// workspace environments, globals, history and favorites.
persistence::ProfileTreeSnapshot profile_tree_snapshot(const SelvorApp &app);

std::vector<persistence::WorkspaceName> workspace_names(const SelvorApp &app);

} // namespace selvor::storage
