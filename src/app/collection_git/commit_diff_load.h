#pragma once

#include <string>

namespace selvor {
struct SelvorApp;
}

// The project diff page for one commit: its header and diff read in the background.
namespace selvor::collection_git {

void open_project_diff(SelvorApp &app, std::string sha, std::string subject);
// Enter in the Git Graph list (when that page is in front) or the History list.
void open_selected_commit_diff(SelvorApp &app);

} // namespace selvor::collection_git
