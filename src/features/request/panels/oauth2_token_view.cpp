/*
 * Turns a request's OAuth 2.0 state into plain data for the Token row: the buttons to draw, one
 * status line and its tone. The section builder reads neither the app nor a clock, so its caller
 * passes in the running phase and the current time. That phase comes from the lookup at the end,
 * which reports a run only while the tab that started it is active; a run begun in one tab
 * therefore never puts Cancel on another tab's row.
 */
#include "features/request/panels/oauth2_token_view.h"

#include "app/selvor_app.h"
#include "domain/oauth2/token_decision.h"
#include "domain/text/blank.h"

namespace selvor::panels {

OAuth2TokenSection oauth2_token_section(const OAuth2State &state,
                                        std::optional<send::OAuth2RunPhase> phase, bool revealed,
                                        std::int64_t now) {
  OAuth2TokenSection out;
  const OAuth2Token &token = state.token;
  // A blank access token counts as none, which also keeps Clear and the reveal toggle off the row.
  const bool has_token = !is_blank(token.access_token);
  const bool has_refresh = !is_blank(token.refresh_token);
  const bool browser = state.grant_type == OAuth2GrantType::authorization_code ||
                       state.grant_type == OAuth2GrantType::implicit;
  using enum TokenButton;
  // While a run is in flight Cancel stands in for get, fetch, refresh and clear, so the row offers
  // no second run and no way to drop the token under it.
  if (phase) {
    out.buttons.push_back({cancel, "Cancel"});
  } else {
    if (browser)
      out.buttons.push_back({get, has_token ? "Get new token" : "Get token"});
    else
      out.buttons.push_back({fetch, has_token ? "Fetch new token" : "Fetch Token"});
    if (has_refresh)
      out.buttons.push_back({refresh, "Refresh"});
    if (has_token)
      out.buttons.push_back({clear, "Clear"});
  }
  // Outside the branch above, so a refresh with a stored token shows Cancel and the toggle.
  if (has_token)
    out.buttons.push_back({reveal, {}});

  if (phase) {
    switch (*phase) {
    case send::OAuth2RunPhase::waiting_for_browser:
      out.status = "Waiting for browser…";
      break;
    case send::OAuth2RunPhase::exchanging:
      out.status = "Exchanging code…";
      break;
    case send::OAuth2RunPhase::refreshing:
      out.status = "Refreshing…";
      break;
    }
    out.tone = TokenTone::accent;
    // The run's text replaces the token and its expiry until the run ends.
    return out;
  }
  if (!has_token) {
    // The hint names the button beside it: "Get token" for a browser grant, else "Fetch Token".
    out.status = std::string("No token yet — press ") + (browser ? "Get token" : "Fetch Token") +
                 " to run the flow.";
    out.tone = TokenTone::placeholder;
    return out;
  }
  // Masked by bytes, the white space around the token included.
  out.status = revealed ? token.access_token : std::string(token.access_token.size(), '*');
  if (token.expires_at) {
    // With an expiry of 1000, a `now` of 999 leaves 1 second and still counts down, while 1000
    // leaves 0 and reads expired. A token without an expiry gets neither text.
    const std::int64_t remaining = *token.expires_at - now;
    out.status += remaining < 1 ? " · expired" : " · expires in " + format_expires_in(remaining);
  }
  if (has_refresh)
    out.status += " · refreshable";
  out.tone = TokenTone::muted;
  return out;
}

std::optional<send::OAuth2RunPhase> active_tab_oauth2_phase(const SelvorApp &app) {
  const auto &run = app.sends.oauth_run;
  if (!run || run->tab_id != app.shell.tabs.active_request_tab_id)
    return std::nullopt;
  return run->phase;
}

} // namespace selvor::panels
