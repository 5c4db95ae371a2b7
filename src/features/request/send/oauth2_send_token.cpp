/*
 * Puts a token refresh or fetch in front of a send when the token decision asks for one.
 * start_send_token_step starts the blocking work and returns true, and send_token_task later
 * stores the token and calls send_request itself, so the caller must not send as well. This step
 * registers no OAuth run, so cancel_oauth2_run does not reach it.
 */
#include "features/request/send/oauth2_send_token.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "domain/oauth2/token_decision.h"
#include "features/request/send/oauth2_runs.h"
#include "features/request/send/send_road.h"

namespace selvor::send {

namespace {

gui::Task<void> send_token_task(gui::WeakEntity<SelvorApp> weak, std::string tab_id,
                                gui::Task<std::expected<OAuth2Token, Error>> work) {
  auto result = co_await work;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    std::optional<std::string> failure;
    if (!result) {
      failure = "OAuth token: " + result.error().message;
      set_status(app, *failure, true);
    } else {
      // The tab is looked up again by id, since it may have been closed during the wait; then the
      // token is stored nowhere.
      for (auto &t : app.shell.tabs.request_tabs)
        if (t.id == tab_id) {
          t.request.auth.oauth2.token = *result;
          if (app.services.storage)
            app.services.storage->save_profile_tree(app);
        }
    }
    if (app.shell.tabs.active_request_tab_id == tab_id) {
      // Called after a failure too, with the failure text passed along.
      send_request(app, true, failure);
    } else {
      // The user moved on: say so instead of leaving "Fetching …" behind.
      set_status(app,
                 failure ? *failure + "; the request was not sent, its tab is no longer active"
                         : "Got an access token; the request was not sent, its tab is no "
                           "longer active",
                 failure.has_value());
    }
    cx.notify();
  });
}

} // namespace

// The decision is made on the active tab, while the token goes to tab_id, so the two must name the
// same tab.
bool start_send_token_step(SelvorApp &app, const std::string &tab_id) {
  AuthState auth = expanded_active_request(app);
  // While another OAuth run is in flight the step is skipped and the caller is told not to wait.
  if (auth.kind != AuthKind::oauth2 || app.sends.oauth_run)
    return false;
  auto step = oauth2_token_decision(auth.oauth2, unix_seconds_now());
  if (step == OAuth2TokenStep::none)
    return false;
  const bool refresh = step == OAuth2TokenStep::refresh;
  set_status(app, refresh ? "Refreshing the access token before sending…"
                          : "Fetching an access token before sending…");
  auto work = app.sends.transfers->run(
      [auth = std::move(auth), refresh] { return oauth2_token_for_send(auth, refresh); });
  send_token_task(app.sends.self, tab_id, std::move(work)).detach();
  return true;
}

} // namespace selvor::send
