#pragma once

#include "shell/request_tab.h"

#include <string>

namespace selvor {
struct SelvorApp;
}

// Which tabs hold edits that only they keep, and the closes and loads that must not drop them.
// Main thread only.
namespace selvor::shell {

// A tab showing a request of a linked collection whose request differs from the saved one, or
// whose save is not known to be on disk yet.
bool tab_is_modified(const SelvorApp &app, const RequestTab &tab);
bool tab_is_modified(const SelvorApp &app, const std::string &tab_id);
// Edits that are lost when the tab goes: a modified saved request, or any other tab whose
// request is no longer the one it was opened with (a blank one for a new tab).
bool tab_has_unsaved_edits(const SelvorApp &app, const RequestTab &tab);

// The close of a request tab by the user (Ctrl+W, the tab's close button): a tab with unsaved
// edits is closed only when asked twice in a row, the first time the status says so. True
// when the tab closed.
bool close_tab_asking(SelvorApp &app, const std::string &tab_id);
// The same for every request tab at once.
bool close_all_tabs_asking(SelvorApp &app);

// A saved request has one edit state however many tabs show it: what was edited in the active
// tab since the last call (an edit, an open, a save) is what every other tab of its request
// shows. A tab that comes to the front unedited takes the edits another tab of its request
// holds.
void share_request_edits(SelvorApp &app);

// "Autosave Requests": a linked request edited in the active tab is written on the first call
// at least 900 ms after the call that first saw it edited. The sync's watcher calls it every
// 700 ms, so the first save comes two ticks on and typing on saves every third tick. True when
// it saved.
bool follow_autosave(SelvorApp &app);

} // namespace selvor::shell
