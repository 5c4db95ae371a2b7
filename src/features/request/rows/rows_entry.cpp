/*
 * Connects the row builders to the root object. Each overload taking a weak root handle reads what
 * its row needs from the app or its arguments, wraps the handle with row_update_of and calls the
 * overload of the same name that takes an update handle. Data thus flows into a row as plain
 * values, and changes come back through that one handle, which also asks for the redraw.
 * toggle_example_row is the one function here that writes to the app directly.
 */
#include "app/selvor_app.h"
#include "features/request/rows/assertion_row.h"
#include "features/request/rows/auth_options.h"
#include "features/request/rows/cookie_manager_view.h"
#include "features/request/rows/multipart_row.h"
#include "features/request/rows/oauth2_param_row.h"
#include "features/request/rows/option_rows.h"
#include "features/request/rows/response_example_row.h"
#include "features/request/rows/row_press.h"
#include "features/request/rows/script_completion_row.h"
#include "features/request/rows/template_suggestion_row.h"
#include "features/request/rows/var_suggestion_row.h"
#include "shell/tabs.h"

// The rows' side in the window: what they are drawn from and the handle their listeners
// change the root object through.
namespace selvor::ui {
namespace {

// Read afresh for each row built, so focus and the notes setting are those of the current draw.
RowInputs row_inputs(const SelvorApp &app) {
  return {.focused = app.shell.focus.focused_field, .show_notes = app.settings.show_kv_notes};
}

// Returns a reference, so use it while building the row and don't store it in a listener: the
// active tab may be another one by the time a press arrives.
const RequestState &active_request(const SelvorApp &app) {
  return shell::active_request_tab(app.shell).request;
}

} // namespace

// The handle keeps a weak copy, so listeners holding it don't keep the root object alive. The
// result of the update is dropped on purpose: a press that comes after the object is gone simply
// does nothing.
shell::ViewUpdate row_update_of(const gui::WeakEntity<SelvorApp> &weak) {
  return [weak](const shell::AppChange &fn) {
    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) {
      // The change runs before the notify and within the same update, so listeners need no redraw
      // request of their own. The notify follows even when the change altered nothing.
      fn(a, cx);
      cx.notify();
    });
  };
}

// The inner call passes the rows state instead of the app, which selects the other overload;
// passing the app again would make this function call itself.
gui::AnyElement method_option_row(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak,
                                  std::size_t index, std::string_view method,
                                  const ShellColors &c) {
  return method_option_row(app.rows, active_request(app).method, row_update_of(weak), index, method,
                           c);
}

gui::AnyElement body_mode_option(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak,
                                 std::size_t position, const ShellColors &c) {
  // Mode and raw format come from the active request, but whether the menu is open belongs to the
  // shell, so the three are gathered here for the row.
  const RequestState &request = active_request(app);
  return body_mode_option(
      app.rows, {request.body_mode, request.raw_format, app.shell.menus.body_mode_menu_open},
      row_update_of(weak), position, c);
}

// The language comes from the layout, not from the active request, so switching tabs leaves it as
// it is.
gui::AnyElement code_language_option(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak,
                                     std::size_t index, const ShellColors &c) {
  return code_language_option(app.rows, app.layout.code_language, row_update_of(weak), index, c);
}

gui::AnyElement raw_format_row(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak,
                               std::size_t position, const ShellColors &c) {
  return raw_format_row(app.rows, active_request(app).raw_format, row_update_of(weak), position, c);
}

// Takes the row's item from the caller, which must pass the `i` that belongs to it: the listeners
// work by position. The same holds for the assertion and multipart rows below.
gui::AnyElement form_row(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak,
                         std::size_t i, const KeyValue &row, const ShellColors &c,
                         const RowFields *fields) {
  return form_row(row_inputs(app), row_update_of(weak), i, row, c, fields);
}

gui::AnyElement assertion_row(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak,
                              std::size_t i, const RuntimeAssertion &row, const ShellColors &c,
                              const RowFields *fields) {
  return assertion_row(row_inputs(app), row_update_of(weak), i, row, c, fields);
}

gui::AnyElement multipart_row(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak,
                              std::size_t i, const MultipartParam &row, const ShellColors &c,
                              const RowFields *fields) {
  return multipart_row(row_inputs(app), row_update_of(weak), i, row, c, fields);
}

// Both the kind and its position are passed: the kind says which option this is, and the active
// request's kind is there to compare with.
gui::AnyElement auth_type_option_row(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak,
                                     AuthKind kind, std::size_t position, const ShellColors &c) {
  return auth_type_option_row(app.rows, active_request(app).auth.kind, row_update_of(weak), kind,
                              position, c);
}

// No app is needed, because the caller supplies the labels, the selected position and the handler;
// only the update handle is made here.
gui::AnyElement choice_chip_row(const gui::WeakEntity<SelvorApp> &weak,
                                const std::string &choice_id,
                                const std::vector<std::string> &labels, std::size_t selected,
                                const ChoiceHandler &on_pick, const ShellColors &c) {
  return choice_chip_row(row_update_of(weak), choice_id, labels, selected, on_pick, c);
}

gui::AnyElement oauth2_param_row(const OAuth2Param &param, std::size_t row, const RowFields *fields,
                                 const gui::WeakEntity<SelvorApp> &weak, const ShellColors &c) {
  return oauth2_param_row(param, row, fields, row_update_of(weak), c);
}

// The counter comes by value, so a caller drawing several groups must work out each group's start
// itself.
gui::AnyElement cookie_domain_group(const CookieGroup &group, std::size_t counter_at_start,
                                    std::uint64_t now_ms, const ShellColors &c,
                                    const gui::WeakEntity<SelvorApp> &weak) {
  return cookie_domain_group(group, counter_at_start, now_ms, c, row_update_of(weak));
}

// Here the counter and the output list are the caller's own and are passed by reference, so what
// the inner overload does to them remains after the call.
void cookie_manager_view(const std::vector<CookieGroup> &groups, std::vector<gui::AnyElement> &out,
                         std::size_t &counter, std::uint64_t now_ms, const ShellColors &c,
                         const gui::WeakEntity<SelvorApp> &weak) {
  cookie_manager_view(groups, out, counter, now_ms, c, row_update_of(weak));
}

gui::AnyElement template_suggestion_row(const gui::WeakEntity<SelvorApp> &weak,
                                        const input::TemplateCompletionRow &row,
                                        const ShellColors &c) {
  return template_suggestion_row(row_update_of(weak), row, c);
}

// The target is handed on beside the name, so the row is told where the suggestion applies as well
// as what it says.
gui::AnyElement var_suggestion_row(const gui::WeakEntity<SelvorApp> &weak, std::size_t position,
                                   const panels::VariableSuggestion &target,
                                   const std::string &name, const ShellColors &c) {
  return var_suggestion_row(row_update_of(weak), position, target, name, c);
}

// The copied mark and the time come from the caller, so rows drawn with the same `now` agree on
// which copy is recent.
gui::AnyElement response_example_row(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak,
                                     std::size_t index, const ResponseExample &example,
                                     bool only_one, const CopiedExample &copied, gui::Instant now,
                                     const ShellColors &c, CopyExample copy) {
  return response_example_row(app.rows, row_update_of(weak), index, example, only_one, copied, now,
                              c, copy);
}

void toggle_example_row(SelvorApp &app, std::size_t index, bool was_expanded) {
  // Closing stores no_example_row instead of emptying the optional, because an empty one would let
  // a lone example open again by default. Opening replaces the single stored index: with 1 open, a
  // click on 3 leaves only 3 open.
  app.rows.expanded_example = was_expanded ? rows::no_example_row : index;
}

} // namespace selvor::ui
