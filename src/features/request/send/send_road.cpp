/*
 * Sends the active tab's request and lands its response. send_request expands the templates, may
 * pause for a question about local files or a token step, then registers the send, builds the
 * context its scripts run in and starts the exchange, streamed or whole. finish_send takes a
 * result into the app only while `sending` still holds that send's token. Token and cancel flag
 * work together: removing or replacing the token makes a late result fall away, and raising the
 * flag ends the exchange itself. attach_send_road has to run first, as it sets the handles the
 * rest depends on.
 */
#include "features/request/send/send_road.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "core/cookies/cookie_jar_store.h"
#include "domain/body/request_body.h"
#include "domain/exchange/variable_scopes_from_context.h"
#include "domain/template/template.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"
#include "domain/url/request_url.h"
#include "features/request/send/apply_response.h"
#include "features/request/send/execute_request.h"
#include "features/request/send/local_files_ask.h"
#include "features/request/send/named_runs.h"
#include "features/request/send/oauth2_send_token.h"
#include "features/request/send/scope_scripts.h"
#include "features/request/send/send_scope.h"
#include "features/request/send/streamed_send.h"
#include "gui/exec/foreground_executor.h"
#include "script/script_host.h"
#include "shell/focus.h"
#include "shell/tabs.h"

namespace selvor::send {

namespace {

// A disabled row does not count, and the name is matched without blanks around it or regard to
// case.
bool has_cookie_header(const RequestState &request) {
  for (const auto &h : request.headers)
    if (h.enabled && iequals_ascii(trim_ascii(h.key), "cookie"))
      return true;
  return false;
}

// Everything is taken by value because the coroutine outlives send_request. If the app is gone
// when the exchange ends, the update does nothing and the result is dropped.
gui::Task<void> plain_send_completion(gui::WeakEntity<SelvorApp> weak, std::string tab_id,
                                      std::uint64_t token, std::string cookie_url, CookieList sent,
                                      gui::Task<ReadyExchange> task) {
  auto result = co_await task;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    finish_send(app, tab_id, token, cookie_url, sent, std::move(result.response),
                result.cookie_lines, cx.app());
    cx.notify();
  });
}

} // namespace

void attach_send_road(gui::App &cx, const gui::Entity<SelvorApp> &entity,
                      const std::filesystem::path &data_folder) {
  auto weak = entity.downgrade();
  (void)entity.update([&](SelvorApp &app, gui::Context<SelvorApp> &) {
    app.sends.self = weak;
    app.sends.gui_app = &cx;
    // Without a data folder the path stays empty, and save_send_cookie_jar then writes nothing.
    if (!data_folder.empty())
      app.sends.cookie_jar_file = cookies_json_path(data_folder);
  });
  cx.on_quit([weak]() -> gui::Task<void> {
    std::shared_ptr<TransferThreads> threads;
    (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &) {
      // The flags are raised before the join, so that quitting does not wait for exchanges to run
      // their full course.
      for (auto &[id, flag] : app.sends.cancel_handles)
        flag->raise();
      threads = app.sends.transfers;
    });
    // Joined outside the update, on a shared pointer taken from it, so the app entity is not held
    // while the threads wind down.
    if (threads)
      threads->join_all();
    co_return;
  });
}

void save_send_cookie_jar(SelvorApp &app) {
  if (app.sends.cookie_jar_file.empty())
    return;
  // The writer thread replaces the file in order with the other saves; its failure reaches
  // the status line, and a writer that is gone says so on standard error itself.
  (void)app.services.storage->queue_file_save(app.sends.cookie_jar_file,
                                              cookie_jar_text(app.cookie_jar));
}

bool is_tab_sending(const SelvorApp &app, const std::string &tab_id) {
  return app.sends.sending.contains(tab_id);
}

// Until the question and the token step are passed nothing is registered, so a return there leaves
// an earlier send of the tab running and its response in place. `token_failure` travels into the
// context for the pipeline to see.
void send_request(SelvorApp &app, bool skip_token_step, std::optional<std::string> token_failure) {
  auto &state = app.sends;
  if (!state.gui_app) {
    set_status(app, "Could not send: the send road is not attached to the window", true);
    return;
  }
  const shell::RequestTab &tab = shell::active_request_tab(app.shell);
  RequestState request = clone_request_state(tab.request);
  if (is_blank(request.url)) {
    set_status(app, "Enter a URL before sending", true);
    return;
  }
  const std::string tab_id = app.shell.tabs.active_request_tab_id;
  // The scripts get the rows as written; the request as sent expands them first.
  VariableContext variables = request_variable_context(app, tab);
  // One reading of the time serves both expansions, so the variables and the request see the same
  // moment.
  const CapturedTime now = CapturedTime::now();
  // Expanded on a copy: `variables` stays as written for the context and the scopes below.
  VariableContext expanding = variables;
  expand_request_layers(expanding, now);
  RequestState expanded = expand_request_templates(request, now, expanding);
  const std::string full_url =
      apply_path_params(request_url_with_query(expanded), expanded.path_params);
  const LibraryCollection *collection = tab_collection(app, tab);
  const std::string request_id = tab.saved_request_id.value_or("");
  const auto files_folder =
      collection ? request_files_folder(collection->linked_path, request_id) : std::nullopt;
  // A copy with its file paths made absolute to the files folder, used for the question alone. The
  // request that is sent keeps its paths and finds the folder in the context.
  RequestState reads = expanded;
  if (files_folder)
    resolve_body_file_paths(reads, *files_folder);
  // Asked before the token step too: a cancelled question sends nothing at all.
  if (ask_before_reading_local_files(app, tab_id, reads, full_url, skip_token_step, token_failure))
    return;
  if (!skip_token_step && start_send_token_step(app, tab_id))
    return;

  // Each send gets a new number. If send 7 of a tab is followed by send 8, the result of 7 finds 8
  // in `sending` and is dropped.
  const std::uint64_t token = ++state.send_counter;
  state.sending[tab_id] = token;
  auto cancel = std::make_shared<SendCancel>();
  // The old flag is raised before its handle is replaced; afterwards nothing here could reach the
  // earlier exchange to end it.
  if (auto old = state.cancel_handles.find(tab_id); old != state.cancel_handles.end())
    old->second->raise();
  state.cancel_handles[tab_id] = cancel;
  state.started_at.erase(tab_id);
  if (state.pulse && state.pulse->tab_id == tab_id)
    state.pulse.reset();
  // An earlier failure says nothing about this send: shown while it runs or after a Cancel, it
  // would read as this request's outcome.
  if (auto *sent = shell::active_request_tab_mut(app.shell);
      sent && sent->last_response && sent->last_response->error) {
    sent->last_response.reset();
    sent->response_id.reset();
  }

  // The address is named only when expansion changed the request; otherwise the user already sees
  // it as typed.
  set_status(app, request_state_eq(expanded, request) ? "Sending request" : "Sending " + full_url);
  shell::dismiss_overlays(app.shell);
  // A range of the response being replaced: copying it while the send runs would copy the old.
  app.panels.response_selection.reset();
  shell::unfold_response_rows(app.shell);
  ++state.body_revision;

  // `lines` go with the exchange, while `sent` is kept for finish_send, which needs the cookies
  // that went out to merge those that come back.
  JarSnapshot jar = attach_jar_cookies(app.cookie_jar, app.settings.cookies_enabled,
                                       has_cookie_header(expanded), cookie_clock_now());

  RunContext context;
  context.request_name = request_label(app, tab);
  context.request_id = request_id;
  context.environment_label = environment_status_label(app, tab);
  context.variables = variables;
  context.cancel = cancel;
  context.token_failure = std::move(token_failure);
  context.local_files = local_file_gate(app);
  context.files_folder = files_folder;
  // Kept by tab so that finish_send can ask about files this send was refused.
  state.file_gates[tab_id] = context.local_files;
  if (collection) {
    context.inherited = gather_scope_scripts(*collection, request_id, tab.request.runtime);
    context.location = script_location(*collection, request_id, context.request_name);
    context.collection_id = collection->id;
    context.collection_name = collection->name;
    if (!collection->linked_path.empty())
      context.collection_root = collection->linked_path;
    context.packages = app.services.script_packages->packages_for(collection->id);
  }
  VariableScopes scopes = variable_scopes_from_context(variables);
  scopes.collection_to_global = collection == nullptr;
  auto path = collection ? folder_path_to_request(collection->items, request_id) : std::nullopt;
  // Set when no folder lies on the way: a request without a collection, one not found in the tree,
  // or one at the top level with an empty path.
  scopes.folder_upward = !path || path->empty();
  context.store->update([&](VariableScopes &s) { s = std::move(scopes); });
  if (collection)
    context.run_named_request =
        named_run_function(*collection, request_id, context, app.settings.cookies_enabled);

  if (app.settings.stream_responses) {
    start_streamed_send(app,
                        StreamedSend{tab_id, token, full_url, std::move(jar.sent),
                                     std::move(request), std::move(jar.lines), std::move(context)});
    return;
  }
  // The job owns its request, cookie lines and context, since the tab may be edited or closed
  // while it runs. It gets the request as written; `expanded` served the checks, the address and
  // the status.
  auto task = state.transfers->run([request = std::move(request), lines = std::move(jar.lines),
                                    context = std::move(context)] {
    auto result = execute_request(request, lines, context);
    return ReadyExchange{ready_response(std::move(result.record)), std::move(result.cookie_lines)};
  });
  plain_send_completion(state.self, tab_id, token, full_url, std::move(jar.sent), std::move(task))
      .detach();
}

void finish_send(SelvorApp &app, const std::string &tab_id, std::uint64_t token,
                 const std::string &cookie_url, const CookieList &sent, ReadyResponse response,
                 const std::optional<std::vector<std::string>> &cookie_lines, gui::App &cx) {
  auto it = app.sends.sending.find(tab_id);
  if (it == app.sends.sending.end() || it->second != token)
    return; // cancelled, closed or superseded: nothing of it lands
  // The jar is saved only when the merge reports a change, before the response is applied to the
  // tab.
  if (merge_response_cookies(app.cookie_jar, app.settings.cookies_enabled, cookie_url,
                             response.record.headers, sent, cookie_lines, cookie_clock_now()))
    save_send_cookie_jar(app);
  apply_response_to_tab(app, tab_id, std::move(response), cx);
  // Taken out of the map, so the question is asked once per send, and only after the response is
  // on its tab.
  if (auto gate = app.sends.file_gates.extract(tab_id))
    ask_about_refused_files(app, tab_id, *gate.mapped());
}

// Returns false and touches nothing when the tab has no send under way.
bool cancel_request_for_tab(SelvorApp &app, const std::string &tab_id) {
  auto &state = app.sends;
  if (!state.sending.contains(tab_id))
    return false;
  if (auto it = state.cancel_handles.find(tab_id); it != state.cancel_handles.end()) {
    it->second->raise();
    state.cancel_handles.erase(it);
  }
  // With the token gone finish_send returns at once, so a late result brings neither cookies nor a
  // response.
  state.sending.erase(tab_id);
  state.file_gates.erase(tab_id);
  state.started_at.erase(tab_id);
  // A response set aside for a stream comes back to its tab in place of what the stream had put
  // there. Only open tabs are searched; for a closed one it is dropped.
  if (auto kept = state.replaced_by_stream.extract(tab_id))
    for (auto &t : app.shell.tabs.request_tabs)
      if (t.id == tab_id)
        t.last_response = std::move(kept.mapped());
  return true;
}

void cancel_active_request(SelvorApp &app) {
  // With nothing to cancel the status line keeps its text.
  if (cancel_request_for_tab(app, app.shell.tabs.active_request_tab_id))
    set_status(app, "Cancelled request");
}

} // namespace selvor::send
