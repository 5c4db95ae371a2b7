/*
 * Keeps the state of the one OAuth run the app allows at a time, and edits the OAuth fields of a
 * request. Fetch and refresh build a token request, then start_run registers the run and does the
 * blocking call in the background; token_task brings the result back to store_oauth2_token, which
 * also ends browser runs. A result counts only while its run id is still the current one, so
 * cancelling just has to remove the run. The token for a send takes a separate, blocking way that
 * touches no app state.
 */
#include "features/request/send/oauth2_runs.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "base/try.h"
#include "core/transport/oauth2_token.h"
#include "domain/oauth2/oauth2_flow.h"
#include "domain/oauth2/token_decision.h"
#include "domain/template/template.h"
#include "domain/text/blank.h"
#include "features/request/send/send_scope.h"
#include "gui/exec/background_executor.h"
#include "gui/exec/foreground_executor.h"
#include "shell/focus.h"
#include "shell/tabs.h"

#include <chrono>

namespace selvor::send {

namespace {

// The two grants that get a token without the user at a browser, so a send may fetch anew on its
// own.
bool fetchable(const OAuth2State &s) {
  return s.grant_type == OAuth2GrantType::client_credentials ||
         s.grant_type == OAuth2GrantType::password;
}

// Does not check the grant: anything but password gets the client credentials form, so the choice
// of when to call this lies with the callers.
std::expected<OAuth2TokenRequest, Error> fetch_request(const AuthState &auth) {
  if (auth.oauth2.grant_type == OAuth2GrantType::password)
    return oauth2_password_form(auth.oauth2, auth.username, auth.password);
  return oauth2_client_credentials_form(auth.oauth2);
}

// Waits for the background work and then updates the app through the weak handle. The tab id was
// taken at the start, so the token goes to the request it was fetched for even if another tab is
// active by then.
gui::Task<void> token_task(gui::WeakEntity<SelvorApp> weak, std::uint64_t run_id,
                           std::string tab_id, gui::Task<std::expected<OAuth2Token, Error>> work) {
  auto result = co_await work;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    store_oauth2_token(app, run_id, OAuth2Outcome{tab_id, std::move(result)});
    cx.notify();
  });
}

void start_run(SelvorApp &app, std::expected<OAuth2TokenRequest, Error> request,
               OAuth2RunPhase phase, const char *status) {
  if (app.sends.oauth_run) {
    set_status(app, "An OAuth run is already in flight");
    return;
  }
  if (!request) {
    fail_oauth2_run(app, request.error().message);
    return;
  }
  // cancel_oauth2_run writes through this pointer without a null check, so the run must have a
  // flag. The blocking request does not read it; a cancel works here because the result's run id
  // is no longer current.
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  const std::uint64_t run_id = ++app.sends.oauth_run_counter;
  const std::string tab_id = app.shell.tabs.active_request_tab_id;
  app.sends.oauth_run = OAuth2Run{tab_id, cancel, run_id, phase};
  shell::dismiss_overlays(app.shell);
  set_status(app, status);
  auto work = app.sends.gui_app->background().spawn(
      [request = std::move(*request)] { return transport::request_oauth2_token(request); });
  token_task(app.sends.self, run_id, tab_id, std::move(work)).detach();
}

// Opens a tab when there is none, and falls back to the first when no tab has the active id, so
// there is always one to edit. The reference points into the tab list: don't keep it across adding
// or closing tabs.
shell::RequestTab &editable_tab(SelvorApp &app) {
  auto &s = app.shell;
  if (s.tabs.request_tabs.empty())
    shell::new_request_tab(s);
  for (auto &t : s.tabs.request_tabs)
    if (t.id == s.tabs.active_request_tab_id)
      return t;
  return s.tabs.request_tabs.front();
}

} // namespace

std::int64_t unix_seconds_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Returns an expanded copy; the tab keeps its templates. Results must therefore be written to the
// tab's own request, not to this value.
AuthState expanded_active_request(SelvorApp &app) {
  const shell::RequestTab &tab = shell::active_request_tab(app.shell);
  return expand_request_templates(tab.request, CapturedTime::now(),
                                  request_expansion_context(app, tab))
      .auth;
}

std::expected<OAuth2Token, Error> oauth2_token_for_send(const AuthState &auth, bool refresh) {
  if (refresh) {
    auto request = oauth2_refresh_form(auth.oauth2);
    std::expected<OAuth2Token, Error> token =
        request ? transport::request_oauth2_token(*request)
                : std::expected<OAuth2Token, Error>(std::unexpected(request.error()));
    if (token) {
      // A server may leave the refresh token out of its answer when the old one stays valid.
      // Without this line the stored token would lose it and the next refresh would have nothing
      // to send.
      if (is_blank(token->refresh_token))
        token->refresh_token = auth.oauth2.token.refresh_token;
      return token;
    }
    // A failed refresh falls through to a new fetch only with auto_fetch on and a grant that needs
    // no browser. With an authorization code grant, for instance, the refresh error is returned.
    if (!(auth.oauth2.auto_fetch && fetchable(auth.oauth2)))
      return token;
  }
  auto request = SELVOR_TRY(fetch_request(auth));
  return transport::request_oauth2_token(request);
}

void fetch_oauth2_token(SelvorApp &app) {
  // start_run checks this too; asking here first spares expanding the templates for a press that
  // will be refused.
  if (app.sends.oauth_run) {
    set_status(app, "An OAuth run is already in flight");
    return;
  }
  start_run(app, fetch_request(expanded_active_request(app)), OAuth2RunPhase::exchanging,
            "Fetching an access token…");
}

void refresh_oauth2_token(SelvorApp &app) {
  if (app.sends.oauth_run) {
    set_status(app, "An OAuth run is already in flight");
    return;
  }
  start_run(app, oauth2_refresh_form(expanded_active_request(app).oauth2),
            OAuth2RunPhase::refreshing, "Refreshing the access token…");
}

void cancel_oauth2_run(SelvorApp &app) {
  // Taking the run out is what makes a later result stale; the flag then stops a browser wait that
  // is still polling. With no run, nothing changes, not even the status.
  auto run = std::exchange(app.sends.oauth_run, std::nullopt);
  if (!run)
    return;
  run->cancel->store(true);
  set_status(app, "Cancelled the OAuth run");
}

void clear_oauth2_token(SelvorApp &app) {
  editable_tab(app).request.auth.oauth2.token = OAuth2Token{};
  app.shell.code_copied = false;
  set_status(app, "Cleared the OAuth token");
  // Saved like a new token, so a cleared token does not come back with the next start.
  if (app.services.storage)
    app.services.storage->save_profile_tree(app);
}

void add_oauth2_param(SelvorApp &app) {
  auto &params = editable_tab(app).request.auth.oauth2.params;
  OAuth2Param row;
  row.stage = OAuth2ParamStage::token;
  row.placement = ParamPlacement::body;
  params.push_back(row);
  // The new row is the last one, so its index is the size less one: with three rows, the focus
  // goes to index 2.
  shell::focus_field(app.shell, field(FieldKind::AuthOAuthParamName, params.size() - 1));
  app.shell.code_copied = false;
  // Saved at once, as the scheme's other edits are: unlike a blank grid row, the new row
  // already holds its stage and placement.
  if (app.services.storage)
    app.services.storage->save_profile_tree(app);
}

void remove_oauth2_param(SelvorApp &app, std::size_t index) {
  auto &params = editable_tab(app).request.auth.oauth2.params;
  // A press drawn before the list changed names a row already gone: it changes nothing, not
  // even the focus of the cell the user is now typing in or the copied label.
  if (index >= params.size())
    return;
  params.erase(params.begin() + static_cast<std::ptrdiff_t>(index));
  app.shell.code_copied = false;
  if (app.services.storage)
    app.services.storage->save_profile_tree(app);
  // The rows after the removed one have moved up, so a focused cell's index may now name another
  // row or none: of rows 0 to 2, removing 1 leaves no row 2. The focus is dropped for any
  // parameter cell.
  auto kind = app.shell.focus.focused_field.kind;
  if (kind == FieldKind::AuthOAuthParamName || kind == FieldKind::AuthOAuthParamValue)
    shell::drop_focus(app.shell);
}

void store_oauth2_token(SelvorApp &app, std::uint64_t run_id, OAuth2Outcome outcome) {
  if (!app.sends.oauth_run || app.sends.oauth_run->run_id != run_id)
    return; // cancelled or replaced
  // Cleared before the outcome is looked at, so failure, a closed tab and success all leave the
  // app ready for another run.
  app.sends.oauth_run.reset();
  if (!outcome.result) {
    set_status(app, "OAuth: " + outcome.result.error().message, true);
    return;
  }
  shell::RequestTab *tab = nullptr;
  for (auto &t : app.shell.tabs.request_tabs)
    if (t.id == outcome.tab_id)
      tab = &t;
  if (!tab) {
    set_status(app, "Fetched an OAuth token, but its request was closed", true);
    return;
  }
  const OAuth2Token &token = *outcome.result;
  std::string message = "Got an OAuth access token";
  // With an expiry 3600 seconds ahead of the wall clock, format_expires_in is given 3600. A token
  // without an expiry gets the plain message.
  if (token.expires_at)
    message += ", expires in " + format_expires_in(*token.expires_at - unix_seconds_now());
  tab->request.auth.oauth2.token = token;
  // The generated code carries the token: a copy made before is not this code.
  app.shell.code_copied = false;
  set_status(app, std::move(message));
  if (app.services.storage)
    app.services.storage->save_profile_tree(app);
}

// Clears whichever run is current without comparing ids, so call it only when no other run can be
// in flight; the callers here check that first.
void fail_oauth2_run(SelvorApp &app, const std::string &failure) {
  app.sends.oauth_run.reset();
  set_status(app, "OAuth: " + failure, true);
}

// Sets the run up as waiting for the browser. The caller passes the same flag to its polling task,
// or cancel_oauth2_run could not stop the wait.
std::uint64_t begin_oauth2_run(SelvorApp &app, std::shared_ptr<std::atomic<bool>> cancel) {
  const std::uint64_t run_id = ++app.sends.oauth_run_counter;
  app.sends.oauth_run = OAuth2Run{app.shell.tabs.active_request_tab_id, std::move(cancel), run_id,
                                  OAuth2RunPhase::waiting_for_browser};
  shell::dismiss_overlays(app.shell);
  return run_id;
}

} // namespace selvor::send
