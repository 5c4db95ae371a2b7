#pragma once

namespace selvor {
struct SelvorApp;
}

namespace selvor::layout {

// The status bar's sidebar toggle. With the git panel open in the sidebar's slot it only
// closes the git panel; otherwise it collapses or expands the sidebar and saves.
void press_sidebar_toggle(SelvorApp &app);

// Whether the sidebar toggle shows the sidebar as hidden: collapsed, or its slot taken by
// the git panel docked on the left.
bool sidebar_shown_hidden(const SelvorApp &app);

// Shows or hides the response pane and saves.
void toggle_response_hidden(SelvorApp &app);

// Opens or closes the sync panel; opening it closes the other right-hand panels.
void toggle_sync_panel(SelvorApp &app);

// Opens or closes the shared-scripts panel; opening it closes the other right-hand panels.
void toggle_shared_scripts_panel(SelvorApp &app);

// The git button of the status bar: shows or hides the git panel where it is docked.
void press_git_toggle(SelvorApp &app);
bool git_toggle_active(const SelvorApp &app);

} // namespace selvor::layout
