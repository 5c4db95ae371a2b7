#pragma once

#include "domain/response/text_matches.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace gui {
class App;
}

namespace selvor {
struct SelvorApp;
}

namespace selvor::send {

// Opens the response search bar and focuses its field with its query selected, so that typing
// replaces it.
void focus_response_search(SelvorApp &app);
// Closes the search bar; the matches and the selection it made go with it.
void close_response_search(SelvorApp &app);
// A search belongs to its tab's response: when another tab is shown, the search of the tab
// left is kept for it and the shown tab's own comes back (none for a tab that never searched).
// The tab left keeps its place in its response too (the search's match and the scroll), and
// the shown tab takes its own back once its text is the one it was left on.
void follow_response_search_tab(SelvorApp &app);
void take_back_response_place(SelvorApp &app);
// A new response for the tab starts at its top: the place it was left at is dropped.
void forget_response_place(SelvorApp &app, const std::string &tab_id);
// Selects the whole shown text of the active response; the focused field loses the focus.
void select_all_response(SelvorApp &app);
// Copies the selection, else the error line, else the shown text; false when there was none.
bool copy_response_selection(SelvorApp &app, gui::App &cx);
// What the status says while the browser flow waits for its callback.
void show_browser_wait_status(SelvorApp &app);

} // namespace selvor::send
