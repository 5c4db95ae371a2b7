#pragma once

#include "domain/records/auth.h"
#include "input/field_id.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace selvor {
struct SelvorApp;
}

namespace selvor::rows {

// Choosing a scheme in the Auth menu, the current one too: stores it, forgets a scheme the
// request could not name, masks every secret again, closes the menu and moves the focus from
// an auth field to the new scheme's first field. Queues a save, as every row edit does.
void select_auth_kind(SelvorApp &app, AuthKind kind);
// Opens or closes the Auth scheme menu.
void toggle_auth_kind_menu(SelvorApp &app);
// Shows or masks again the text of a secret auth field.
void toggle_auth_secret(SelvorApp &app, FieldKind kind);

// The segmented choices of the Auth panel, each one setting of the request's AuthState.
enum class AuthChoice : std::uint8_t {
  api_key_location,
  oauth2_auto_fetch,
  oauth2_auto_refresh,
  oauth2_grant,
  oauth2_pkce,
  oauth2_client_auth,
  oauth2_token_placement,
  oauth2_token_source,
  oauth1_placement,
  oauth1_body_hash,
  oauth1_signature,
  oauth1_key_source,
};

// The option labels of a choice, in the order of their indexes.
std::span<const std::string_view> auth_choice_labels(AuthChoice choice);
// The index of the option the request's settings select.
std::size_t auth_choice_selected(const AuthState &auth, AuthChoice choice);
// Stores option `index` of `choice` in the active request (a new tab when none is open); an
// index the choice does not offer changes nothing. Queues a save like every row button.
void set_auth_choice(SelvorApp &app, AuthChoice choice, std::size_t index);

// The pills of an extra OAuth 2.0 parameter row: "On" flips `enabled`; the stage and placement
// pills set theirs. A row index no longer in the list changes nothing.
enum class OAuth2ParamPill : std::uint8_t { enabled, stage, placement };
void press_oauth2_param_pill(SelvorApp &app, std::size_t row, OAuth2ParamPill pill,
                             std::size_t index);

// "HMAC-SHA1" ... "PLAINTEXT", as the Signed with row and the Sends line show them.
std::string_view oauth1_signature_name(OAuth1SignatureMethod method);

} // namespace selvor::rows
