/*
 * Applies the edits made in the request panels to the active request: adding, switching and
 * removing rows, selecting tabs, and reacting to typed text. Parameter rows and the URL's query
 * mirror each other while full URLs are shown, so row edits rebuild the query and URL edits reread
 * the rows. Row edits find the editable request first and do nothing without one, then change the
 * data, then move the focus or save. The panel state also keeps the fades of the enabled switches
 * and the path values typed earlier, both keyed by tab.
 */
#include "features/request/panels/kv_edits.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/services/text_input_services.h"
#include "domain/body/request_body.h"
#include "domain/records/bulk_edit.h"
#include "domain/response/json_pretty.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"
#include "domain/url/request_url.h"
#include "features/request/panels/request_settings_edits.h"
#include "features/request/panels/tab_hover.h"
#include "shell/animations.h"
#include "shell/field_text.h"
#include "shell/focus.h"
#include "shell/tab_metrics.h"
#include "shell/tabs.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <chrono>
#include <cmath>

namespace selvor::panels {
namespace {

std::vector<KeyValue> &params_of(RequestState &r) { return r.params; }
std::vector<KeyValue> &headers_of(RequestState &r) { return r.headers; }

// A toggled or removed row saves at once, as the form and variable rows do, so that it
// outlives a crash, where a save left for later would lose it.
void saved(SelvorApp &app) {
  // The request changed, so the snippet copied before no longer stands for it.
  app.shell.code_copied = false;
  if (app.services.storage)
    app.services.storage->save_profile_tree(app);
}

// A new row is blank until typed into, and typing saves when the focus moves on: the add
// buttons queue no save of their own.
void added(SelvorApp &app) { app.shell.code_copied = false; }

// A removed or switched row is saved at once, as the form and multipart rows are, so that it
// outlives a crash.
template <class F> bool edit_row(SelvorApp &app, bool params, std::size_t i, F edit) {
  // False means nothing was changed or saved, because there is no editable request or the row is
  // gone; callers use this to leave the focus alone. The query is rebuilt before the save so that
  // the saved URL matches the rows.
  RequestState *r = editable_request(app);
  if (!r)
    return false;
  auto &rows = params ? params_of(*r) : headers_of(*r);
  if (i >= rows.size())
    return false;
  edit(rows, i);
  if (params)
    rebuild_url_query(app);
  saved(app);
  return true;
}

void add_row(SelvorApp &app, bool params) {
  RequestState *r = editable_request(app);
  if (!r)
    return;
  auto &rows = params ? params_of(*r) : headers_of(*r);
  rows.push_back({});
  if (params)
    rebuild_url_query(app);
  // The index is read after the push, so it names the new row: in an empty table it is 0.
  shell::focus_field(app.shell,
                     field(params ? FieldKind::ParamKey : FieldKind::HeaderKey, rows.size() - 1));
  added(app);
}

constexpr gui::Duration kv_enabled_duration = std::chrono::milliseconds(140);

// Per tab and section: a tab's rows keep their own fades.
std::string kv_enabled_prefix(std::string_view tab_id, bool params) {
  // Row 2 of the parameters in tab `t1` has the key "t1/params/2". The closing slash keeps the
  // prefix of `t1` from matching the rows of `t10`.
  return std::string(tab_id) + (params ? "/params/" : "/headers/");
}

std::string kv_enabled_prefix(const SelvorApp &app, bool params) {
  return kv_enabled_prefix(app.shell.tabs.active_request_tab_id, params);
}

// Must run after the switch was flipped, because the fade's target is read from the row's new
// state. It checks the index again, so a press on a missing row starts no fade.
void start_enabled_transition(SelvorApp &app, bool params, std::size_t i, gui::Instant now) {
  const RequestState *r = editable_request(app);
  const auto *rows = r ? (params ? &r->params : &r->headers) : nullptr;
  if (!rows || i >= rows->size())
    return;
  const bool on = (*rows)[i].enabled;
  auto &record = app.panels.kv_enabled[kv_enabled_prefix(app, params) + std::to_string(i)];
  // With animations off the row shows its new state at once.
  if (!app.settings.animations) {
    // Without a start time the record counts as not running, and both ends hold the final value.
    record = {std::nullopt, {on ? 1.f : 0.f, 0, 1}, {on ? 1.f : 0.f, 0, 1}, true};
    return;
  }
  // A row flipped again in mid-fade goes on from the value it has reached, say 0.4, instead of
  // jumping. A first flip has no record and starts at the opposite end, so switching on runs from
  // 0 to 1.
  const float from = record.set ? shell::eased_record_value(record, now, kv_enabled_duration)[0]
                                : (on ? 0.f : 1.f);
  record = {now, {from, 0, 1}, {on ? 1.f : 0.f, 0, 1}, true};
}

void delete_row(SelvorApp &app, bool params, std::size_t i) {
  // A press on a row that is gone changes nothing, the focus included.
  if (!edit_row(app, params, i, [](std::vector<KeyValue> &rows, std::size_t k) {
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(k));
      }))
    return;
  // The rows after it move up: their fades would land on other rows.
  const std::string prefix = kv_enabled_prefix(app, params);
  std::erase_if(app.panels.kv_enabled, [&](const auto &e) { return e.first.starts_with(prefix); });
  // Fields are addressed by row index, so a focus left in the table could now point at another row
  // or past the end.
  shell::focus_field(app.shell, field(FieldKind::Url));
}

// The URL's query read back into the rows: its pairs replace the enabled rows, the disabled
// rows stay where they are.
void reread_url_query(RequestState &r) {
  // The result holds the disabled rows first, in their old order, then the pairs from the URL.
  // Rows `a` on, `b` off, `c` on with the query "a=1&d=2" become `b`, `a`, `d`; the enabled `c` is
  // dropped because the URL no longer names it.
  std::vector<KeyValue> rows;
  for (const KeyValue &kv : r.params)
    if (!kv.enabled)
      rows.push_back(kv);
  for (KeyValue &kv : query_params_from_url(r.url).params)
    rows.push_back(std::move(kv));
  r.params = std::move(rows);
}

} // namespace

void add_param_row(SelvorApp &app) { add_row(app, true); }
void add_header_row(SelvorApp &app) { add_row(app, false); }

void add_form_param(SelvorApp &app) {
  RequestState *r = editable_request(app);
  if (!r)
    return;
  r->form_params.push_back({});
  shell::focus_field(app.shell, field(FieldKind::FormKey, r->form_params.size() - 1));
  added(app);
}

// The new part is blank and takes the focus on its key; like a form row it is not saved here.
void add_multipart_param(SelvorApp &app) {
  RequestState *r = editable_request(app);
  if (!r)
    return;
  r->multipart_params.push_back({});
  shell::focus_field(app.shell, field(FieldKind::MultipartKey, r->multipart_params.size() - 1));
  added(app);
}

void add_request_variable(SelvorApp &app) {
  RequestState *r = editable_request(app);
  if (!r)
    return;
  // This row goes into the list applied before the request. Unlike a new form row, it is saved at
  // once although it is still blank.
  r->vars.pre_request.push_back({});
  shell::focus_field(app.shell, field(FieldKind::RequestVarKey, r->vars.pre_request.size() - 1));
  saved(app);
}

// Overlays close even when the row turns out to be gone.
void delete_kv_row(SelvorApp &app, bool params, std::size_t i) {
  shell::dismiss_overlays(app.shell);
  if (params)
    delete_param_row(app, i);
  else
    delete_header_row(app, i);
}

void set_kv_row_height(SelvorApp &app, bool params, std::size_t i, float height) {
  auto &heights = (params ? app.panels.param_grid : app.panels.header_grid).heights;
  // A height reported for a row that the grid no longer holds is ignored.
  if (i < heights.size())
    heights[i] = height;
}

void focus_editor(SelvorApp &app, FieldId field) {
  if (app.shell.focus.focused_field != field)
    shell::focus_field(app.shell, field);
}

void step_body_search(SelvorApp &app, bool backwards) {
  app.services.text_input->search_request_body(app, backwards);
}

void show_script_tab(SelvorApp &app, std::size_t tab) {
  shell::set_script_tab(app.shell, static_cast<std::uint8_t>(tab));
}

void show_vars_tab(SelvorApp &app, std::size_t tab) {
  shell::set_vars_tab(app.shell, static_cast<std::uint8_t>(tab));
}

void add_vars_row(SelvorApp &app) {
  // Tab 1 lists the captures; any other value adds a request variable.
  if (app.shell.menus.vars_tab == 1)
    add_capture(app);
  else
    add_request_variable(app);
}

void select_request_tab(SelvorApp &app, std::size_t index) {
  // The panel switch takes wall-clock milliseconds since the epoch, not the `gui::Instant` used
  // for the hover fades.
  const auto now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  shell::select_request_panel(app.shell, static_cast<std::uint8_t>(index), now_ms);
}

void hover_request_tab(SelvorApp &app, std::size_t index, gui::Instant now) {
  // The index is used unchecked, so it must name a request tab. Until that tab has been measured
  // there is no place to move the highlight to.
  const auto &slot = app.shell.tab_metrics.request[index];
  if (slot.set)
    hover_tab(app.panels.request_tab_hover, {slot.offset, slot.width, 1}, now);
}

void leave_request_tabs(SelvorApp &app, gui::Instant now) {
  leave_tab_strip(app.panels.request_tab_hover, now);
}

bool record_request_tab_row(SelvorApp &app, float left) {
  return shell::record_tab_row_x(app.shell, shell::PanelKind::request, left);
}

bool record_request_tab_slot(SelvorApp &app, std::size_t index, float left, float width,
                             float scroll_x) {
  // Relative to the scrolled content, where the highlight lives.
  return shell::record_tab_metrics(app.shell, shell::PanelKind::request, index,
                                   gui::Bounds{{left - scroll_x, 0}, {width, 0}});
}

void add_capture(SelvorApp &app) {
  RequestState *r = editable_request(app);
  if (!r)
    return;
  // Captures live in the list applied after the response, and the new row is saved at once, as a
  // request variable is.
  r->vars.post_response.push_back({});
  shell::focus_field(app.shell, field(FieldKind::EnvCaptureName, r->vars.post_response.size() - 1));
  saved(app);
}

void add_assertion(SelvorApp &app) {
  RequestState *r = editable_request(app);
  if (!r)
    return;
  RuntimeAssertion row;
  // The comparison is preset, so the user can start with the expression, which takes the focus.
  row.comparison = "eq";
  r->runtime.assertions.push_back(std::move(row));
  shell::focus_field(app.shell,
                     field(FieldKind::AssertExpression, r->runtime.assertions.size() - 1));
  added(app);
}

// Describes in a few words what the body would send, "nothing" if it is empty. The modes not
// handled here give an empty string. Problems that would stop the body from being built are
// returned as the text itself.
std::string body_summary(const RequestState &r) {
  switch (r.body_mode) {
  case BodyMode::form_url_encoded: {
    std::string text = form_urlencoded_body(r);
    return text.empty() ? "nothing" : text;
  }
  case BodyMode::multipart_form: {
    std::size_t texts = 0, files = 0;
    for (const MultipartParam *p : enabled_multipart_params(r)) {
      // Such a part stops the send, so it is not counted as a file that goes.
      if (p->kind == MultipartKind::file && trim_unicode(p->value).empty())
        return fmt::format("Multipart part \"{}\" has no file selected", trim_unicode(p->key));
      // The conditional picks the counter to raise. Two text parts and one file read "2 fields, 1
      // file".
      ++(p->kind == MultipartKind::file ? files : texts);
    }
    std::vector<std::string> pieces;
    if (texts > 0)
      pieces.push_back(fmt::format("{} field{}", texts, texts == 1 ? "" : "s"));
    if (files > 0)
      pieces.push_back(fmt::format("{} file{}", files, files == 1 ? "" : "s"));
    return pieces.empty() ? "nothing" : fmt::format("{}", fmt::join(pieces, ", "));
  }
  case BodyMode::graph_ql: {
    if (trim_ascii(r.graphql.query).empty())
      return "nothing";
    // The body is really built, so the size shown is that of the JSON and an error in the
    // variables appears in its place.
    auto json = graphql_body_json(r);
    if (!json)
      return json.error().message;
    return fmt::format("{} bytes of application/json", json->size());
  }
  case BodyMode::binary_file: {
    std::string_view path = trim_ascii(r.binary_file);
    if (path.empty())
      return "nothing";
    // Both separators are searched for, so a Windows path such as "C:\docs\a.png" is cut to
    // "a.png" on other platforms too.
    const auto slash = path.find_last_of("/\\");
    std::string name(trim_ascii(slash == std::string_view::npos ? path : path.substr(slash + 1)));
    return name + " as " + mime_for_extension(name);
  }
  default:
    return {};
  }
}

void format_graphql_variables(SelvorApp &app) {
  shell::RequestTab *tab = shell::active_request_tab_mut(app.shell);
  // Without a tab the text is empty and the function returns below, so `tab` is not null where the
  // result is stored.
  const std::string variables = tab ? tab->request.graphql.variables : std::string();
  if (trim_ascii(variables).empty())
    return;
  app.shell.code_copied = false;
  auto pretty = pretty_print_json(variables);
  // Invalid JSON leaves the typed text untouched and reports an error.
  if (!pretty) {
    set_status(app, "Variables aren't valid JSON", true);
    return;
  }
  tab->request.graphql.variables = std::move(*pretty);
  set_status(app, "Variables formatted");
}

void toggle_param_enabled(SelvorApp &app, std::size_t i, gui::Instant now) {
  // The flip comes before the fade, which reads the new state. An index out of range makes both
  // calls do nothing.
  edit_row(app, true, i, [](auto &rows, std::size_t k) { rows[k].enabled = !rows[k].enabled; });
  start_enabled_transition(app, true, i, now);
}

void toggle_header_enabled(SelvorApp &app, std::size_t i, gui::Instant now) {
  edit_row(app, false, i, [](auto &rows, std::size_t k) { rows[k].enabled = !rows[k].enabled; });
  start_enabled_transition(app, false, i, now);
}

// Gives the switch's position between 0 (off) and 1 (on) for drawing. `running` is optional and is
// set on each path, so the caller can tell whether the fade needs further frames.
float kv_enabled_progress(const PanelsState &panels, std::string_view tab_id, bool params,
                          std::size_t i, bool enabled, gui::Instant now, bool *running) {
  const float settled = enabled ? 1.f : 0.f;
  if (running)
    *running = false;
  auto it = panels.kv_enabled.find(kv_enabled_prefix(tab_id, params) + std::to_string(i));
  // A record whose target differs from the row's present state belongs to an earlier flip, and the
  // row may have changed by another route since; the settled value is used instead.
  if (it == panels.kv_enabled.end() || it->second.target[0] != settled)
    return settled;
  // The fade counts as running for 140 ms after its start: true at 139 ms, false at 140.
  if (running && it->second.start)
    *running = now - *it->second.start < kv_enabled_duration;
  return shell::eased_record_value(it->second, now, kv_enabled_duration)[0];
}

void delete_param_row(SelvorApp &app, std::size_t i) { delete_row(app, true, i); }
void delete_header_row(SelvorApp &app, std::size_t i) { delete_row(app, false, i); }

void rebuild_url_query(SelvorApp &app) {
  // With full URLs off, the query is not mirrored and the URL text stays as typed.
  if (!app.settings.show_full_url_params)
    return;
  shell::RequestTab *tab = shell::active_request_tab_mut(app.shell);
  if (!tab)
    return;
  // Without enabled rows the URL keeps no query of its own either.
  tab->request.url = url_after_query_rows_edit(tab->request);
}

// Brings the path rows in line with the names in the URL and gives back values typed earlier. If
// `id` had the value 7 and its name is deleted from the URL and typed again, the new row gets 7
// back.
void refresh_path_params(SelvorApp &app, shell::RequestTab &tab) {
  auto &remembered = app.panels.remembered_path_params;
  // The tab's id is part of the key, so two tabs using the same name remember their own values.
  auto key = [&](const std::string &name) { return tab.id + "\n" + name; };
  std::vector<KeyValue> &current = tab.request.path_params;
  // Values are remembered before the rows are synced, because the sync can drop a row along with
  // its value.
  for (const KeyValue &p : current)
    if (!is_blank(p.value))
      remembered[key(p.key)] = p.value;
  std::vector<KeyValue> rows = sync_path_params(tab.request.url, current);
  for (KeyValue &p : rows)
    if (p.value.empty())
      if (auto it = remembered.find(key(p.key)); it != remembered.end())
        p.value = it->second;
  // Unchanged rows leave the focus and the "Copied" mark alone.
  if (rows == current)
    return;
  // A path row's cell may be one that went.
  const FieldKind focused = app.shell.focus.focused_field.kind;
  // With the same number of rows the focused index still exists, so the focus stays, as when a
  // name is being retyped in the URL.
  if ((focused == FieldKind::PathParamValue || focused == FieldKind::PathParamDesc) &&
      rows.size() != current.size())
    shell::drop_focus(app.shell);
  current = std::move(rows);
  app.shell.code_copied = false;
}

// Carries a text change over to whatever depends on that field, so it must run after the new text
// is stored. Fields without a case here need nothing more.
void field_text_changed(SelvorApp &app, FieldId f) {
  // Typing on: the completion list takes over from the variable popup.
  if (app.panels.variable_suggestion && app.panels.variable_suggestion->field == f)
    app.panels.variable_suggestion.reset();
  shell::RequestTab *tab = shell::active_request_tab_mut(app.shell);
  switch (f.kind) {
  case FieldKind::ParamKey:
  case FieldKind::ParamValue:
    // The rows lead here and the URL follows. The URL case below goes the other way, and neither
    // calls the other, so a change does not bounce back.
    rebuild_url_query(app);
    return;
  case FieldKind::Url:
    if (!tab)
      return;
    // With full URLs off, the rows are kept apart from the URL, so typing a query does not replace
    // them.
    if (app.settings.show_full_url_params)
      reread_url_query(tab->request);
    refresh_path_params(app, *tab);
    return;
  case FieldKind::BulkEdit: {
    const input::BulkTable table = app.derived_texts.table;
    if (table == input::BulkTable::none)
      return;
    RequestState *r = editable_request(app);
    if (!r)
      return;
    auto &rows = table == input::BulkTable::parameters ? r->params
                 : table == input::BulkTable::headers  ? r->headers
                                                       : r->form_params;
    // The current rows are passed in along with the text, and the result then replaces them. Bulk
    // edits of the parameters also rebuild the query, as edits of single rows do.
    rows = bulk_text_to_rows(app.derived_texts.bulk_text, rows);
    if (table == input::BulkTable::parameters)
      rebuild_url_query(app);
    return;
  }
  case FieldKind::SettingsMaxRedirects:
    // This text is held apart from the request while it is typed, so it has to be applied from
    // there.
    apply_settings_field_text(app, f.kind, app.derived_texts.max_redirects_text);
    return;
  case FieldKind::SettingsTimeout:
    apply_settings_field_text(app, f.kind, app.derived_texts.timeout_text);
    return;
  case FieldKind::SettingsProxyUrl:
    // Saved as typed.
    saved(app);
    return;
  case FieldKind::ScriptPreRequest:
  case FieldKind::ScriptAfterResponse:
  case FieldKind::ScriptTests: {
    std::string &waiting = app.shell.field_texts[f.kind];
    // An empty text must not create a script, so this also stops a second one from being pushed
    // after the text was moved out.
    if (!tab || waiting.empty())
      return;
    // The first keystroke into a kind without a script makes it, in the default syntax.
    tab->request.runtime.scripts.push_back(
        {*shell::script_kind_of(f.kind), std::move(waiting), app.settings.script_syntax});
    // A moved-from string has no specified content, so it is cleared for the emptiness test above
    // to hold next time.
    waiting.clear();
    return;
  }
  default:
    return;
  }
}

} // namespace selvor::panels
