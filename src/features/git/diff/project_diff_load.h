#pragma once

#include "features/git/diff/project_diff.h"

#include <optional>
#include <string>

namespace selvor {
struct SelvorApp;
}

// Opening the project diff page on the working tree and loading it in the background. Every
// load carries the status fingerprint it was made for; one that comes back stale is followed
// at once by another.
namespace selvor::collection_git {

// Shows the page for `target`; the same working-tree target already loaded is not read again.
// `focus`: the file the page shows first (else the target's own path).
void open_diff_target(SelvorApp &app, const DiffTarget &target,
                      const std::optional<std::string> &focus = std::nullopt);
// The page of every uncommitted change, whatever page (one file, a scope, a branch) was open.
void open_uncommitted_diff(SelvorApp &app);
// Brings the page of the present record to the front; nothing without one.
void show_project_diff_page(SelvorApp &app);
void show_working_tree_diff(SelvorApp &app, const std::optional<std::string> &reveal);
void load_working_tree_diff(SelvorApp &app, const std::optional<std::string> &reveal);
// Reads again which hunks are staged, for the page's loaded files.
void load_hunk_staged_state(SelvorApp &app);
void close_project_diff_page(SelvorApp &app);
// A new status: an open working-tree page whose diff it outdates reads it again.
void follow_status_in_project_diff(SelvorApp &app);

} // namespace selvor::collection_git
