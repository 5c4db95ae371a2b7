/*
 * Turns presses on the request's auth options into changes of its auth state and saves the profile
 * tree after each change. A choice travels as an AuthChoice and an option index: the label list
 * gives the options, one switch reads the selected index from the state, and another writes a
 * pressed index back. All three must agree on the numbering, since indexes are cast straight to
 * and from the enums. Setting a choice or pressing a parameter pill does nothing, and saves
 * nothing, when there is no editable request.
 */
#include "features/request/rows/auth_edits.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "features/request/panels/request_settings_edits.h"
#include "shell/focus.h"
#include "shell/request_edits.h"
#include "shell/tabs.h"

#include <array>

namespace selvor::rows {

namespace {

// The order is a rule: on_off_index returns 0 for true and set_auth_choice reads k == 0 as on, so
// swapping the labels would invert the four switches.
constexpr std::array<std::string_view, 2> on_off = {"On", "Off"};
constexpr std::array<std::string_view, 2> api_key_locations = {"Header", "Query param"};
// A label's position is the numeric value of its enumerator. Pressing "Password" passes 2, which
// is cast to OAuth2GrantType, so reordering one side alone would store another grant than the one
// shown.
constexpr std::array<std::string_view, 4> grants = {"Authorization Code", "Client Credentials",
                                                    "Password", "Implicit"};
constexpr std::array<std::string_view, 2> client_places = {"Body", "Basic header"};
constexpr std::array<std::string_view, 2> token_places = {"Header", "Query"};
constexpr std::array<std::string_view, 2> token_sources = {"Access token", "ID token"};
constexpr std::array<std::string_view, 3> oauth1_places = {"Header", "Query params", "Body"};
// The first entry is also the fallback of oauth1_signature_name.
constexpr std::array<std::string_view, 7> signatures = {
    "HMAC-SHA1", "HMAC-SHA256", "HMAC-SHA512", "RSA-SHA1", "RSA-SHA256", "RSA-SHA512", "PLAINTEXT"};
// Here true is option 1 ("File"), the reverse of the on/off lists.
constexpr std::array<std::string_view, 2> key_sources = {"Text", "File"};

template <class E> std::size_t index_of(E e) { return static_cast<std::size_t>(e); }
// "On" is option 0.
std::size_t on_off_index(bool on) { return on ? 0 : 1; }

} // namespace

// This toggle and the next one act on the shell and, unlike the edits below, do not save the
// profile tree.
void toggle_auth_kind_menu(SelvorApp &app) { shell::toggle_auth_type_menu(app.shell); }

void toggle_auth_secret(SelvorApp &app, FieldKind kind) {
  shell::toggle_secret_reveal(app.shell, field(kind));
}

// A press on a scheme, a choice or a parameter pill is saved at once: no typing follows it, so
// nothing else would save it before a crash.
void select_auth_kind(SelvorApp &app, AuthKind kind) {
  // The shell sets the scheme first; the marks on the request are cleared afterwards, and only if
  // a tab is active. The save below runs either way.
  shell::set_auth_scheme(app.shell, static_cast<std::uint8_t>(kind));
  if (auto *tab = shell::active_request_tab_mut(app.shell)) {
    tab->request.auth.unsupported_scheme.clear();
    // A scheme chosen, even the one inherited, is the request's own from now on.
    tab->request.auth.inherited_from.reset();
  }
  app.rows.hovered_option.reset();
  // Saved like every row edit, so that a chosen scheme outlives a crash.
  app.services.storage->save_profile_tree(app);
}

// The spans view constants of static storage, so a caller may keep one after the call.
std::span<const std::string_view> auth_choice_labels(AuthChoice choice) {
  switch (choice) {
  case AuthChoice::api_key_location:
    return api_key_locations;
  case AuthChoice::oauth2_grant:
    return grants;
  case AuthChoice::oauth2_client_auth:
    return client_places;
  case AuthChoice::oauth2_token_placement:
    return token_places;
  case AuthChoice::oauth2_token_source:
    return token_sources;
  case AuthChoice::oauth1_placement:
    return oauth1_places;
  case AuthChoice::oauth1_signature:
    return signatures;
  case AuthChoice::oauth1_key_source:
    return key_sources;
  // The plain switches leave the switch and share the on/off labels.
  case AuthChoice::oauth2_auto_fetch:
  case AuthChoice::oauth2_auto_refresh:
  case AuthChoice::oauth2_pkce:
  case AuthChoice::oauth1_body_hash:
    break;
  }
  return on_off;
}

// The inverse of set_auth_choice: with pkce true it gives 0, the "On" label. Enum values are
// returned without a check against the label count.
std::size_t auth_choice_selected(const AuthState &a, AuthChoice choice) {
  const OAuth2State &o = a.oauth2;
  switch (choice) {
  case AuthChoice::api_key_location:
    return index_of(a.api_key_location);
  case AuthChoice::oauth2_auto_fetch:
    return on_off_index(o.auto_fetch);
  case AuthChoice::oauth2_auto_refresh:
    return on_off_index(o.auto_refresh);
  case AuthChoice::oauth2_grant:
    return index_of(o.grant_type);
  case AuthChoice::oauth2_pkce:
    return on_off_index(o.pkce);
  case AuthChoice::oauth2_client_auth:
    return index_of(o.client_auth);
  case AuthChoice::oauth2_token_placement:
    return index_of(o.token_placement);
  case AuthChoice::oauth2_token_source:
    return index_of(o.token_source);
  case AuthChoice::oauth1_placement:
    return index_of(a.oauth1_placement);
  case AuthChoice::oauth1_body_hash:
    return on_off_index(a.oauth1_include_body_hash);
  case AuthChoice::oauth1_signature:
    return index_of(a.oauth1_signature_method);
  case AuthChoice::oauth1_key_source:
    return a.oauth1_private_key_is_file ? 1 : 0;
  }
  return 0;
}

// The bound is the choice's own label count and is tested before any cast: oauth2_client_auth
// accepts 0 and 1, and 2 is ignored.
void set_auth_choice(SelvorApp &app, AuthChoice choice, std::size_t k) {
  // The rows offer no other index; one that arrives anyway is ignored rather than ending the
  // program, which would take the user's unsaved tabs with it.
  if (k >= auth_choice_labels(choice).size())
    return;
  RequestState *request = panels::editable_request(app);
  if (!request)
    return;
  AuthState &a = request->auth;
  OAuth2State &o = a.oauth2;
  // Meaningful for the on/off choices only; the key source tests k == 1 instead.
  const bool on = k == 0;
  switch (choice) {
  case AuthChoice::api_key_location:
    a.api_key_location = static_cast<ApiKeyLocation>(k);
    break;
  case AuthChoice::oauth2_auto_fetch:
    o.auto_fetch = on;
    break;
  case AuthChoice::oauth2_auto_refresh:
    o.auto_refresh = on;
    break;
  case AuthChoice::oauth2_grant:
    o.grant_type = static_cast<OAuth2GrantType>(k);
    break;
  case AuthChoice::oauth2_pkce:
    o.pkce = on;
    break;
  case AuthChoice::oauth2_client_auth:
    o.client_auth = static_cast<OAuth2ClientAuth>(k);
    break;
  case AuthChoice::oauth2_token_placement:
    o.token_placement = static_cast<TokenPlacement>(k);
    break;
  case AuthChoice::oauth2_token_source:
    o.token_source = static_cast<OAuth2TokenSource>(k);
    break;
  case AuthChoice::oauth1_placement:
    a.oauth1_placement = static_cast<ParamPlacement>(k);
    break;
  case AuthChoice::oauth1_body_hash:
    a.oauth1_include_body_hash = on;
    break;
  case AuthChoice::oauth1_signature:
    a.oauth1_signature_method = static_cast<OAuth1SignatureMethod>(k);
    break;
  case AuthChoice::oauth1_key_source:
    a.oauth1_private_key_is_file = k == 1;
    break;
  }
  // The two fetch switches leave the generated code as it was, so its copied label stays.
  if (choice != AuthChoice::oauth2_auto_fetch && choice != AuthChoice::oauth2_auto_refresh)
    app.shell.code_copied = false;
  // Saved like every row edit, so that a choice outlives a crash.
  app.services.storage->save_profile_tree(app);
}

// The enabled pill flips the flag and ignores k, yet a k above 2 is refused for it too. For the
// other two pills k is the enum value itself.
void press_oauth2_param_pill(SelvorApp &app, std::size_t row, OAuth2ParamPill pill, std::size_t k) {
  RequestState *request = panels::editable_request(app);
  if (!request || row >= request->auth.oauth2.params.size() || k > 2)
    return;
  // Taken only after the row check, as the index may no longer exist in the list.
  OAuth2Param &p = request->auth.oauth2.params[row];
  switch (pill) {
  case OAuth2ParamPill::enabled:
    p.enabled = !p.enabled;
    break;
  case OAuth2ParamPill::stage:
    p.stage = static_cast<OAuth2ParamStage>(k);
    break;
  case OAuth2ParamPill::placement:
    p.placement = static_cast<ParamPlacement>(k);
    break;
  }
  // Every parameter pill clears the copied label, with no exceptions like those for the fetch
  // switches.
  app.shell.code_copied = false;
  app.services.storage->save_profile_tree(app);
}

// The value indexes the same list the signature choice shows: 4 gives "RSA-SHA256", and anything
// past 6 gives "HMAC-SHA1" instead of reading beyond the array.
std::string_view oauth1_signature_name(OAuth1SignatureMethod method) {
  const auto i = static_cast<std::size_t>(method);
  return i < signatures.size() ? signatures[i] : signatures[0];
}

} // namespace selvor::rows
