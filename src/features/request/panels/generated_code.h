#pragma once

#include "domain/records/request.h"

#include <cstddef>
#include <string>

namespace gui {
class App;
}

namespace selvor {
struct SelvorApp;
}

namespace selvor::layout {

// `request` in the code panel's chosen language; a generator failure reads "// " + its message.
std::string generate_code_for_request(const SelvorApp &app, const RequestState &request);
// The active request tab's code with its templates expanded.
std::string expanded_code_text(const SelvorApp &app);
// How many cookies of the jar a send of the active request would add, which the code leaves out.
std::size_t jar_cookies_left_out(const SelvorApp &app);
// Keeps the panel's cached text in step with the request and the variables; run before drawing.
void refresh_code_panel_state(SelvorApp &app);
// A change of the request (or of the tab) since a hand edit began discards the edit.
void drop_stale_code_edit(SelvorApp &app);
// A click in the code starts a hand edit of the text shown and focuses the editor.
void begin_code_edit(SelvorApp &app);
// The text the panel shows: the hand edit, else the cached text, else computed now.
std::string code_panel_text(const SelvorApp &app);
// The editor's text: the hand edit's, else the cached text; none while neither exists.
std::string *code_edit_text_mut(SelvorApp &app);

void select_code_language(SelvorApp &app, std::size_t language);
// Clipboard, status and "Copied" for at least 2 s after the latest copy.
void copy_generated_code(SelvorApp &app, gui::App &cx, const std::string &text);
void copy_code_panel_text(SelvorApp &app, gui::App &cx);
void toggle_code_panel(SelvorApp &app);

} // namespace selvor::layout
