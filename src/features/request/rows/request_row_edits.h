#pragma once

#include "domain/records/body.h"

#include <cstddef>
#include <string>

#include "gui/core/entity.h"

namespace selvor {
struct SelvorApp;
}

namespace selvor::rows {

// A row's button closes the open menus and pop-ups before its own edit.
void dismiss_menus(SelvorApp &app);
// The method menu's choice.
void choose_method(SelvorApp &app, const std::string &method);

// Edits of one row of the active request, from the rows' buttons. Each opens a blank tab when
// none is open, does nothing for a row index beyond its list, clears the code panel's copied
// mark and queues a save. Deleting a row drops the focus from that row's fields and later ones.
void toggle_capture_enabled(SelvorApp &app, std::size_t i);
void remove_capture(SelvorApp &app, std::size_t i);
void toggle_request_var_enabled(SelvorApp &app, std::size_t i);
void toggle_request_var_secret(SelvorApp &app, std::size_t i);
void remove_request_var(SelvorApp &app, std::size_t i);
// Form and multipart deletes drop the focus wherever it is.
void remove_form_param(SelvorApp &app, std::size_t i);
void toggle_form_param_enabled(SelvorApp &app, std::size_t i);
void toggle_multipart_enabled(SelvorApp &app, std::size_t i);
// Choosing another kind empties the value; the current kind changes nothing.
void set_multipart_kind(SelvorApp &app, std::size_t i, MultipartKind kind);
void remove_multipart_param(SelvorApp &app, std::size_t i);

// Assertions: the box flips the disabled flag.
void toggle_assertion_enabled(SelvorApp &app, std::size_t i);
void remove_assertion_row(SelvorApp &app, std::size_t i);

// Asks for one file for file row `i` and stores its path when the answer comes. The answer
// goes to the tab and row of the press, and only while that row is still a file row.
void pick_multipart_file(SelvorApp &app, gui::Context<SelvorApp> &cx, std::size_t i);
// The answer's step, public for tests: "Attached {name}" and the path into the row.
void apply_multipart_file(SelvorApp &app, const std::string &tab_id, std::size_t i,
                          const std::string &path);
// The binary body's Choose…: asks for one file; the answer becomes the body file of the tab of
// the press ("Body set to {name}"), or, when that tab was closed meanwhile, is dropped with a
// message saying so.
void pick_binary_file(SelvorApp &app, gui::Context<SelvorApp> &cx);
void apply_binary_file(SelvorApp &app, const std::string &tab_id, const std::string &path);

} // namespace selvor::rows
