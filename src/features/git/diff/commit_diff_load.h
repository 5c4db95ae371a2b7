#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace selvor {
struct SelvorApp;
}

// The project diff page for one commit or stash: its header and diff read in the background.
namespace selvor::collection_git {

void open_project_diff(SelvorApp &app, const std::string &sha, std::string subject);
// Enter in the Git Graph list (when that page is in front) or the History list.
void open_selected_commit_diff(SelvorApp &app);

// Stash N's changes on the project diff page, read-only.
void view_stash(SelvorApp &app, std::size_t index);
enum class StashAction : std::uint8_t { apply, restore, drop };
// On the stash the page shows: restore closes the page first, drop asks first.
void act_on_viewed_stash(SelvorApp &app, StashAction action);

} // namespace selvor::collection_git
