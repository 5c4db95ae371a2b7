#include "features/request/send/apply_response.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/services/text_input_services.h"
#include "domain/text/ascii.h"
#include "features/history/history.h"
#include "features/request/send/capture_vars.h"
#include "features/request/send/last_responses.h"
#include "features/request/send/project_requests.h"
#include "features/request/send/response_actions.h"
#include "gui/exec/background_executor.h"
#include "gui/exec/foreground_executor.h"
#include "script/script_host.h"
#include "shell/focus.h"

#include <fmt/format.h>

#include <algorithm>

namespace selvor::send {

namespace {

shell::RequestTab *find_tab(SelvorApp &app, std::string_view id) {
  for (auto &t : app.shell.tabs.request_tabs)
    if (t.id == id)
      return &t;
  return nullptr;
}

// Returning a large body's pages to the system can take longer than a frame: a transfer
// thread does it (a test's background pool runs on the test's own thread).
template <class T> void release_off_main(SelvorApp &app, T value) {
  (void)app.sends.transfers->run(
      [held = std::optional<T>(std::move(value))]() mutable { held.reset(); });
}

bool is_blank_char(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

gui::Task<void> finish_json_format(gui::WeakEntity<SelvorApp> weak, std::string tab_id,
                                   std::uint64_t revision,
                                   gui::Task<std::optional<FormattedBody>> work) {
  auto formatted = co_await work;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    auto &state = app.sends;
    auto rev = state.response_revisions.find(tab_id);
    if (rev == state.response_revisions.end() || rev->second != revision || !formatted)
      return;
    auto *tab = find_tab(app, tab_id);
    if (auto parked = state.parked.extract(tab_id)) {
      if (tab && tab->last_response && tab->last_response->body.empty() &&
          tab->last_response->display_text().empty()) {
        RestoredBody back = restore_response_bodies({parked.mapped().body, parked.mapped().raw});
        tab->last_response->body = std::move(back.text);
        tab->last_response->raw = std::move(back.raw);
        tab->last_response->version = 0;
      }
    }
    if (!tab || !tab->last_response)
      return;
    set_formatted_body(*tab->last_response, std::move(*formatted));
    // The formatted text has rows of its own: folds made on the unformatted one would hide others.
    shell::unfold_response_rows(app.shell);
    ++state.body_revision;
    cx.notify();
  });
}

} // namespace

std::string_view response_content_type(const std::vector<HeaderPair> &headers) {
  for (const auto &h : headers)
    if (iequals_ascii(h.name, "content-type"))
      return h.value;
  return {};
}

bool is_large_json_response(const ResponseRecord &response) {
  return is_large_json_body(response_content_type(response.headers), response.body);
}

bool is_large_json_body(std::string_view type, std::string_view body) {
  if (body.size() <= max_formatted_body_bytes)
    return false;
  if (!type.empty())
    if (ascii_lower(type).find("json") != std::string::npos)
      return true;
  while (body.starts_with("\xEF\xBB\xBF"))
    body.remove_prefix(3);
  while (!body.empty() && is_blank_char(body.front()))
    body.remove_prefix(1);
  return body.starts_with('[') || body.starts_with('{');
}

ResponseRecord copy_tab_response(const ResponseRecord &r) {
  ResponseRecord copy;
  copy.status_text = r.status_text;
  copy.headers = r.headers;
  copy.body = r.body;
  copy.raw = r.raw; // the bytes as received, when the body is not them
  copy.test_results = r.test_results;
  copy.console_lines = r.console_lines;
  copy.error = r.error;
  copy.note = r.note;
  copy.next_request = r.next_request;
  copy.duration_ms = r.duration_ms;
  copy.size_bytes = r.size_bytes;
  copy.status = r.status;
  copy.ok = r.ok;
  copy.skipped = r.skipped;
  copy.stop = r.stop;
  return copy;
}

std::uint64_t bump_response_revision(SelvorApp &app, const std::string &tab_id) {
  return ++app.sends.response_revisions[tab_id];
}

ReadyResponse ready_response(ResponseRecord response, std::optional<BodyIndex> index) {
  if (response.raw && !is_image_media_type(response.headers) && response.body == *response.raw)
    response.raw.reset();
  // The body stays as received (scripts and Save As read it); the display holds the
  // formatted text.
  if (index && response.body.size() > max_formatted_body_bytes)
    set_response_body(response, std::move(response.body), std::move(*index));
  else
    format_response_body(response);
  auto light = std::make_shared<const ResponseRecord>(copy_tab_response(response));
  return ReadyResponse{std::move(response), std::move(light)};
}

void apply_response_to_tab(SelvorApp &app, std::string tab_id, ResponseRecord response,
                           gui::App &cx) {
  // The old record goes before the new one is formatted: two large bodies are never held.
  if (auto *tab = find_tab(app, tab_id))
    tab->last_response.reset();
  apply_response_to_tab(app, std::move(tab_id), ready_response(std::move(response)), cx);
}

void apply_response_to_tab(SelvorApp &app, std::string tab_id, ReadyResponse ready, gui::App &cx) {
  auto &state = app.sends;
  std::optional<std::uint8_t> pulse_kind;
  if (state.sending.contains(tab_id))
    pulse_kind = state.started_at.contains(tab_id) ? 1 : 0;
  state.sending.erase(tab_id);
  state.cancel_handles.erase(tab_id);
  state.started_at.erase(tab_id);
  if (auto replaced = state.replaced_by_stream.extract(tab_id))
    release_off_main(app, std::move(replaced.mapped()));

  ResponseRecord &response = ready.record;
  if (!ready.light)
    ready.light = std::make_shared<const ResponseRecord>(copy_tab_response(response));
  auto *tab = find_tab(app, tab_id);
  if (tab && tab->last_response) {
    release_off_main(app, std::move(*tab->last_response));
    tab->last_response.reset();
  }
  const std::uint64_t revision = bump_response_revision(app, tab_id);

  const bool deferred = !response.error && is_large_json_response(response);
  ++state.body_revision;

  const bool active = tab_id == app.shell.tabs.active_request_tab_id;
  const char *label = response.error ? "Failed" : "Sent";
  std::string message = fmt::format("Response received: {} {} in {}ms", response.status.value_or(0),
                                    response.status_text, response.duration_ms);
  if (pulse_kind)
    state.pulse = ResponsePulse{*pulse_kind, response.size_bytes, tab_id, cx.foreground().now()};

  std::vector<VariableWrite> writes = std::move(response.variable_writes);
  response.variable_writes.clear();
  std::optional<std::string> collection_id, saved_request_id;
  if (tab) {
    auto rows = capture_writes(tab->request.vars.post_response, response);
    writes.insert(writes.end(), std::make_move_iterator(rows.begin()),
                  std::make_move_iterator(rows.end()));
    collection_id = tab->collection_id;
    saved_request_id = tab->saved_request_id;
  }
  const std::optional<std::string> failure = response.error;
  const std::optional<std::string> failure_of_token = response.token_failure;
  if (response.note && !failure)
    message += " · " + *response.note;
  if (tab)
    tab->last_response = std::move(response);
  forget_response_place(app, tab_id);
  shell::unfold_response_rows(app.shell);
  if (active) { // a new body starts at its top, not where the previous one was scrolled to
    app.panels.response_rows_scroll.set_list_position({});
    app.panels.response_rows_scroll.set_offset({0, 0});
  }

  if (active) {
    std::shared_ptr<const ResponseRecord> replaced;
    state.last_project_request_id = add_project_request(app, label, ready.light, &replaced);
    if (replaced)
      release_off_main(app, std::move(replaced));
  }
  // Saved requests and favorites are not matched by content and stamped here: their records
  // keep no snapshot response or sent time, and two saved requests that happen to be equal are
  // still two requests. The tab's own saved request gets the mark below, by id.
  // The history keeps what was sent, from whichever tab, with its response; the save below
  // writes both. The storage shares the light copy's body: nothing is copied here.
  if (tab) {
    // A history entry keeps the response it was sent with; the saved request or favorite the
    // tab came from shows this one.
    const bool from_history =
        saved_request_id &&
        std::any_of(app.history.begin(), app.history.end(),
                    [&](const RequestItem &h) { return h.id == *saved_request_id; });
    const std::string entry = storage::add_history_request(app, label, &tab->request);
    if (tab->last_response) {
      remember_last_response(app, std::nullopt, entry, *tab->last_response);
      if (saved_request_id && !from_history)
        remember_last_response(app, collection_id, *saved_request_id, *tab->last_response);
    }
    if (app.services.storage && tab->last_response)
      if (auto kept = app.services.storage->keep_response(ready.light)) {
        app.history.front().response_id = kept;
        tab->response_id = kept;
      }
  }

  if (failure_of_token && !failure)
    set_status(app, message + " · " + *failure_of_token, true);
  else if (!failure)
    set_status(app, std::move(message), false);
  else
    set_status(app, *failure, true); // a failure must not leave "Sending …" behind

  auto focused = app.shell.focus.focused_field.kind;
  if ((focused == FieldKind::AssertExpression || focused == FieldKind::EnvCaptureExpression) &&
      app.services.text_input)
    app.services.text_input->refresh_template_completions(app);
  if (tab)
    capture_response_vars(app, tab_id, collection_id, saved_request_id, writes);
  // A favorite sent from its tab keeps what was sent, as the history does; the save below
  // writes it.
  if (auto *sent = find_tab(app, tab_id))
    storage::save_tab_into_favorite(app, *sent);
  if (app.services.storage)
    app.services.storage->save_profile_tree(app);
  if (deferred && tab) {
    state.json_format_tried[tab_id] = tab->last_response->version;
    // The formatting reads the light copy's body, the same text as the tab's.
    spawn_json_format(app, std::move(tab_id), revision, ready.light->body.share(), cx);
  }
}

void queue_json_prettify(SelvorApp &app, const std::string &tab_id) {
  auto *tab = find_tab(app, tab_id);
  if (!tab || !tab->last_response || tab->last_response->error ||
      app.sends.sending.contains(tab_id))
    return;
  const ResponseRecord &r = *tab->last_response;
  // A parked body is empty here: its text comes back formatted with the restore.
  if (r.formatted() || !is_large_json_response(r))
    return;
  // The body stays as received, so a line break near its start says nothing about how it is
  // shown: every road formats a large JSON body, as a send does, and it keeps one look.
  auto [tried, fresh] = app.sends.json_format_tried.try_emplace(tab_id, r.version);
  if (!fresh && tried->second == r.version)
    return;
  tried->second = r.version;
  auto &queue = app.sends.json_format_queue;
  if (std::find(queue.begin(), queue.end(), tab_id) == queue.end())
    queue.push_back(tab_id);
}

void drain_json_prettify_queue(SelvorApp &app, gui::App &cx) {
  // A stored response reaches its tab by several roads (a restored session, the sidebar, a
  // reload of a linked file): the tab shown is checked here, whichever brought it.
  if (!app.shell.tabs.active_request_tab_id.empty())
    queue_json_prettify(app, app.shell.tabs.active_request_tab_id);
  if (app.sends.json_format_queue.empty())
    return;
  auto queue = std::exchange(app.sends.json_format_queue, {});
  for (auto &id : queue) {
    const std::uint64_t revision = bump_response_revision(app, id);
    spawn_json_format(app, std::move(id), revision, cx);
  }
}

void spawn_json_format(SelvorApp &app, std::string tab_id, std::uint64_t revision, gui::App &cx) {
  auto *tab = find_tab(app, tab_id);
  if (!tab || !tab->last_response)
    return;
  spawn_json_format(app, std::move(tab_id), revision, tab->last_response->body.share(), cx);
}

void spawn_json_format(SelvorApp &app, std::string tab_id, std::uint64_t revision,
                       std::shared_ptr<const std::string> body, gui::App &cx) {
  auto *tab = find_tab(app, tab_id);
  if (!tab || !tab->last_response || !body)
    return;
  // The formatted text is kept as lines read from the body, not as a copy beside it.
  auto work = cx.background().spawn([body = std::move(body)]() -> std::optional<FormattedBody> {
    return format_large_json(*body);
  });
  finish_json_format(app.sends.self, std::move(tab_id), revision, std::move(work)).detach();
}

} // namespace selvor::send
