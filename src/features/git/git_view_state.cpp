/*
 * Closes the git panel's menus as one set and tells whether one is open.
 */
#include "features/git/git_view_state.h"

#include "features/git/menu_nav.h"

namespace selvor::collection_git {

void close_git_menus(GitViewState &view) {
  view.commit_menu_open = false;
  view.stage_menu_open = false;
  view.view_options_open = false;
  view.entry_menu_path.reset();
  view.panel_menu_open = false;
  view.panel_menu_folder.reset();
  view.remote_menu_open = false;
  view.remote_pick_verb.reset();
  view.target_menu_open = false;
  clear_menu_nav_highlight();
}

// The panel menu's folder and the remote menu's verb are left out: each only qualifies a menu
// whose own flag is tested.
bool any_git_menu_open(const GitViewState &view) {
  return view.commit_menu_open || view.stage_menu_open || view.view_options_open ||
         view.entry_menu_path || view.panel_menu_open || view.remote_menu_open ||
         view.target_menu_open;
}

} // namespace selvor::collection_git
