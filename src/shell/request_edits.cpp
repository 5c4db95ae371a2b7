/*
 * Changes the active request tab's method and auth scheme together with the shell state that
 * depends on them, such as open menus, focus and the copied mark, and answers questions about the
 * active tab's send. The two setters go through active_request_tab_mut, so they can open a tab,
 * while the send queries only look the active id up. ensure_active_response_loaded prepares a
 * stored response on demand and records that in the tab's response view, so repeated calls do no
 * further work.
 */
#include "shell/request_edits.h"

#include "app/selvor_app.h"
#include "app/services/request_execution_services.h"
#include "shell/focus.h"
#include "shell/tabs.h"

#include <algorithm>
#include <array>

namespace selvor::shell {

namespace {

// Goes by position in the enum: the auth fields must stay together between these two, or
// set_auth_scheme misjudges which focus to move.
bool is_auth_field(FieldKind k) {
  auto v = static_cast<std::uint8_t>(k);
  return v >= static_cast<std::uint8_t>(FieldKind::AuthUsername) &&
         v <= static_cast<std::uint8_t>(FieldKind::AuthAwsProfileName);
}

// The field that takes the focus when the auth panel switches to `kind`.
FieldId first_auth_field(AuthKind kind) {
  switch (kind) {
  case AuthKind::none:
    return FieldId::none();
  case AuthKind::basic:
  case AuthKind::digest:
  case AuthKind::ntlm:
  case AuthKind::wsse:
    return field(FieldKind::AuthUsername);
  case AuthKind::bearer:
    return field(FieldKind::AuthToken);
  case AuthKind::api_key:
    return field(FieldKind::AuthApiKeyName);
  case AuthKind::oauth2:
    return field(FieldKind::AuthOAuthAuthorizeUrl);
  case AuthKind::oauth1:
    return field(FieldKind::AuthOAuth1ConsumerKey);
  case AuthKind::aws_sig_v4:
    return field(FieldKind::AuthAwsAccessKey);
  case AuthKind::akamai_edgegrid:
    break;
  }
  // Reached by akamai_edgegrid, and by a value outside the enumerators, so that every path returns
  // a field.
  return field(FieldKind::AuthEdgeGridAccessToken);
}

} // namespace

void set_request_method(ShellState &s, std::string_view method) {
  static constexpr std::array<std::string_view, 5> accepted = {"GET", "PUT", "POST", "PATCH",
                                                               "DELETE"};
  // The comparison is exact, so "get" is refused. It comes before the tab lookup so that a refused
  // method opens no tab.
  if (std::find(accepted.begin(), accepted.end(), method) == accepted.end())
    return;
  // With no request tab open this opens one, which takes the method.
  RequestTab *tab = active_request_tab_mut(s);
  if (!tab)
    return;
  tab->request.method = std::string(method);
  s.menus.method_menu_open = false;
  s.menus.collection_menu_open = false;
  if (!s.focus.focused_field.is_none() && s.focus.focused_field.kind == FieldKind::NewCollection) {
    drop_focus(s);
    s.field_texts[FieldKind::NewCollection].clear();
  }
  s.code_copied = false;
}

void set_auth_scheme(ShellState &s, std::uint8_t scheme) {
  // With no request tab open this opens one, which takes the scheme.
  RequestTab *tab = active_request_tab_mut(s);
  if (!tab)
    return;
  // Larger numbers are capped to the last kind: 200 becomes 10, akamai_edgegrid.
  auto kind = static_cast<AuthKind>(std::min<std::uint8_t>(scheme, 10));
  tab->request.auth.kind = kind;
  s.tabs.revealed_secret_fields.clear();
  s.menus.auth_type_menu_open = false;
  s.menus.menu_highlight = 0;
  s.code_copied = false;
  FieldId focused = s.focus.focused_field;
  // The focus moves only if it was in an auth field, so a scheme change does not pull it from
  // elsewhere. The OAuth access token field keeps it too.
  if (focused.is_none() || !is_auth_field(focused.kind) ||
      focused.kind == FieldKind::AuthOAuthAccessToken)
    return;
  FieldId next = first_auth_field(kind);
  if (next.is_none())
    drop_focus(s);
  else
    focus_field(s, next);
}

void toggle_secret_reveal(ShellState &s, FieldId f) {
  auto &shown = s.tabs.revealed_secret_fields;
  auto it = std::find(shown.begin(), shown.end(), f);
  if (it != shown.end())
    shown.erase(it);
  else
    shown.push_back(f);
}

bool is_active_tab_sending(const ShellState &s) {
  return s.sending_tabs.contains(s.tabs.active_request_tab_id);
}

std::optional<gui::Instant> active_send_started_at(const ShellState &s) {
  auto it = s.send_started_at.find(s.tabs.active_request_tab_id);
  if (it == s.send_started_at.end())
    return std::nullopt;
  return it->second;
}

void ensure_active_response_loaded(ShellState &s) {
  if (s.tabs.response_views.contains(s.tabs.active_request_tab_id))
    return;
  auto &tabs = s.tabs.request_tabs;
  if (tabs.empty())
    return;
  auto it = std::find_if(tabs.begin(), tabs.end(),
                         [&](const RequestTab &t) { return t.id == s.tabs.active_request_tab_id; });
  RequestTab &tab = it != tabs.end() ? *it : tabs.front();
  if (!tab.last_response)
    return;
  // Creates the view if it is missing. This waits until a response is known to exist, since an
  // entry made earlier would stop later calls at the first check.
  ResponseView &view = s.tabs.response_views[tab.id];
  // Still needed after the first check: when the active id matches no tab, the front tab is used,
  // and its view may already be prepared.
  if (view.body_prepared)
    return;
  if (s.app && s.app->services.requests)
    s.app->services.requests->prepare_last_response(*s.app, tab.id);
  view.body_prepared = true;
}

} // namespace selvor::shell
