#pragma once

#include "domain/records/request.h"
#include "gui/exec/clock.h"
#include "input/field_id.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace selvor {
struct SelvorApp;
}
namespace selvor::shell {
struct RequestTab;
}

namespace selvor::panels {

struct PanelsState;

// The query parameters and headers of the active request as their grids edit them. Each opens
// a blank tab when none is open, changes nothing for a row beyond its list, clears the code
// panel's copied mark and queues a save.
void add_param_row(SelvorApp &app);
void add_header_row(SelvorApp &app);
// A toggle flips the row's flag; its check box then fades to the new state for 140 ms.
void toggle_param_enabled(SelvorApp &app, std::size_t i, gui::Instant now);
void toggle_header_enabled(SelvorApp &app, std::size_t i, gui::Instant now);
// How far row i of the tab `tab_id` has its check box come towards `enabled`: 0 off to 1 on,
// between while its transition runs. `running` tells whether it still does.
float kv_enabled_progress(const PanelsState &panels, std::string_view tab_id, bool params,
                          std::size_t i, bool enabled, gui::Instant now, bool *running = nullptr);
// Deleting a row moves the focus to the URL field: the focused cell may be the one removed.
void delete_param_row(SelvorApp &app, std::size_t i);
void delete_header_row(SelvorApp &app, std::size_t i);
// A row's delete button: the overlays close, then the parameter or header row goes.
void delete_kv_row(SelvorApp &app, bool params, std::size_t i);
// The height row i of the parameter or header grid was drawn at; nothing for a row beyond it.
void set_kv_row_height(SelvorApp &app, bool params, std::size_t i, float height);
// A press in an editor gives it the focus unless it has it already.
void focus_editor(SelvorApp &app, FieldId field);

// Body rows: an enabled form field, an enabled text part; the new row's key takes the focus.
void add_form_param(SelvorApp &app);
void add_multipart_param(SelvorApp &app);

// Vars rows: a pre-request variable, a post-response capture; the new row's key takes the focus.
void add_request_variable(SelvorApp &app);
void add_capture(SelvorApp &app);
// "Add assertion": a new row with the operator "eq", its expression focused.
void add_assertion(SelvorApp &app);
// The Script tab's sub-tab, 0 (Assert) to 4 (Shared).
void show_script_tab(SelvorApp &app, std::size_t tab);
// The Vars tab's sub-tab, 0 (Pre) or 1 (Post), and its add button's row.
void show_vars_tab(SelvorApp &app, std::size_t tab);
void add_vars_row(SelvorApp &app);

// The request's tab bar: a press selects a panel; the hover pill follows the pointer to a tab
// whose place is known and fades out when it leaves the strip.
void select_request_tab(SelvorApp &app, std::size_t index);
void hover_request_tab(SelvorApp &app, std::size_t index, gui::Instant now);
void leave_request_tabs(SelvorApp &app, gui::Instant now);
// Where the tab row starts and where tab `index` is drawn in it (`left` in the window, less the
// strip's scroll); true when either moved by half a pixel or more.
bool record_request_tab_row(SelvorApp &app, float left);
bool record_request_tab_slot(SelvorApp &app, std::size_t index, float left, float width,
                             float scroll_x);

// What the body would send, by mode: "nothing", a form text, part counts, a JSON size, a file.
std::string body_summary(const RequestState &request);
// Indents the GraphQL variables as JSON: "Variables formatted", or "Variables aren't valid
// JSON" with the error mark and the text left as it was. Blank variables change nothing.
void format_graphql_variables(SelvorApp &app);
// A step of the raw body's search to the next match, or the previous one.
void step_body_search(SelvorApp &app, bool backwards);

// With "Show Full Params in URL" on, the URL's query becomes the enabled parameters.
void rebuild_url_query(SelvorApp &app);

// The path rows follow the URL's :name segments; a name typed again takes back the last value
// it had in this tab.
void refresh_path_params(SelvorApp &app, shell::RequestTab &tab);

// What follows a typed change of a field's model text: the URL and the parameter rows follow
// each other, the path rows follow the URL, a bulk-edit text replaces its table's rows.
void field_text_changed(SelvorApp &app, FieldId field);

} // namespace selvor::panels
