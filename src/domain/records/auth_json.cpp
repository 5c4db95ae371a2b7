/*
 * Reads and writes authentication records as JSON objects. Each record has a table of key names,
 * and its reader hands read_record that table with the members in the same order; the OAuth 2.0
 * state, with its parameters and token, nests inside AuthState. Parameters are written through
 * their table too, while the other three records are written key by key, so that some keys can be
 * left out. A key may be left out only for the value its member has by default, or a record would
 * change when saved and read again.
 */
#include "domain/records/auth_json.h"

#include "domain/json/fields.h"

namespace selvor {

namespace {

// Names and members are paired by position, so this list and the arguments in the AuthState reader
// must change together. Many members are strings, so two swapped entries would still compile and
// put, for example, the password into username. inherited_from has no entry: the mark is neither
// read nor written here.
constexpr JsonField auth_fields[] = {{"kind"},
                                     {"username"},
                                     {"password"},
                                     {"token"},
                                     {"api_key_name"},
                                     {"api_key_value"},
                                     {"api_key_location"},
                                     {"oauth2"},
                                     {"aws_access_key"},
                                     {"aws_secret_key"},
                                     {"aws_session_token"},
                                     {"aws_region"},
                                     {"aws_service"},
                                     {"aws_profile_name"},
                                     {"oauth1_consumer_key"},
                                     {"oauth1_consumer_secret"},
                                     {"oauth1_token"},
                                     {"oauth1_token_secret"},
                                     {"oauth1_signature_method"},
                                     {"oauth1_realm"},
                                     {"oauth1_private_key"},
                                     {"oauth1_private_key_is_file"},
                                     {"oauth1_callback_url"},
                                     {"oauth1_verifier"},
                                     {"oauth1_timestamp"},
                                     {"oauth1_nonce"},
                                     {"oauth1_version"},
                                     {"oauth1_placement"},
                                     {"oauth1_include_body_hash"},
                                     {"ntlm_domain"},
                                     {"edgegrid_access_token"},
                                     {"edgegrid_client_token"},
                                     {"edgegrid_client_secret"},
                                     {"edgegrid_base_url"},
                                     {"edgegrid_headers_to_sign"},
                                     {"edgegrid_max_body_size"},
                                     {"edgegrid_nonce"},
                                     {"edgegrid_timestamp"},
                                     {"unsupported_scheme"}};
constexpr JsonStruct auth_struct{"AuthState", auth_fields};

// The order follows the arguments of the OAuth2State reader. A new member needs an entry here, an
// argument there and a line in the writer, which does not use this table.
constexpr JsonField oauth2_fields[] = {{"grant_type"},
                                       {"authorize_url"},
                                       {"access_token_url"},
                                       {"client_id"},
                                       {"client_secret"},
                                       {"redirect_uri"},
                                       {"scope"},
                                       {"state"},
                                       {"pkce"},
                                       {"client_auth"},
                                       {"refresh_token_url"},
                                       {"token_placement"},
                                       {"token_header_prefix"},
                                       {"token_query_key"},
                                       {"token_source"},
                                       {"auto_fetch"},
                                       {"auto_refresh"},
                                       {"params"},
                                       {"token"}};
constexpr JsonStruct oauth2_struct{"OAuth2State", oauth2_fields};

// Both the reader and the writer of OAuth2Param use this list, so a renamed key changes in both
// directions at once.
constexpr JsonField param_fields[] = {{"stage"}, {"name"}, {"value"}, {"placement"}, {"enabled"}};
constexpr JsonStruct param_struct{"OAuth2Param", param_fields};

constexpr JsonField token_fields[] = {{"access_token"}, {"token_type"}, {"refresh_token"},
                                      {"expires_at"},   {"scope"},      {"id_token"}};
constexpr JsonStruct token_struct{"OAuth2Token", token_fields};

// Fits only members whose default is the empty text, since a missing key reads back as the
// default. token_query_key does not qualify: its default is "access_token", so leaving out an
// empty one would bring that back.
void text_unless_empty(JsonWriter &w, std::string_view key, const std::string &value) {
  if (!value.empty())
    write_member(w, key, value);
}

// Fits only flags that default to false. pkce and auto_fetch start as true, so a false left out
// would read back as true.
void true_only(JsonWriter &w, std::string_view key, bool value) {
  if (value)
    write_member(w, key, true);
}

} // namespace

// The record is not reset first, so an absent key leaves its member as the caller had it. With a
// new AuthState and no oauth2 key, the default redirect URI therefore stays.
JsonResult<void> read_into(JsonReader &r, AuthState &a) {
  return read_record(
      r, auth_struct, a.kind, a.username, a.password, a.token, a.api_key_name, a.api_key_value,
      a.api_key_location, a.oauth2, a.aws_access_key, a.aws_secret_key, a.aws_session_token,
      a.aws_region, a.aws_service, a.aws_profile_name, a.oauth1_consumer_key,
      a.oauth1_consumer_secret, a.oauth1_token, a.oauth1_token_secret, a.oauth1_signature_method,
      a.oauth1_realm, a.oauth1_private_key, a.oauth1_private_key_is_file, a.oauth1_callback_url,
      a.oauth1_verifier, a.oauth1_timestamp, a.oauth1_nonce, a.oauth1_version, a.oauth1_placement,
      a.oauth1_include_body_hash, a.ntlm_domain, a.edgegrid_access_token, a.edgegrid_client_token,
      a.edgegrid_client_secret, a.edgegrid_base_url, a.edgegrid_headers_to_sign,
      a.edgegrid_max_body_size, a.edgegrid_nonce, a.edgegrid_timestamp, a.unsupported_scheme);
}

// Nothing held before survives, even when reading then fails. For {"pkce": false} the result has
// pkce false, auto_fetch true, token_query_key "access_token" and an empty redirect_uri.
JsonResult<void> read_into(JsonReader &r, OAuth2State &o) {
  // A present object starts from the read defaults (an empty redirect URI), not from the
  // new-record value.
  o = OAuth2State{};
  return read_record(r, oauth2_struct, o.grant_type, o.authorize_url, o.access_token_url,
                     o.client_id, o.client_secret, o.redirect_uri, o.scope, o.state, o.pkce,
                     o.client_auth, o.refresh_token_url, o.token_placement, o.token_header_prefix,
                     o.token_query_key, o.token_source, o.auto_fetch, o.auto_refresh, o.params,
                     o.token);
}

// In a new parameter, absent keys leave stage at token, placement at body and enabled at true, so
// an object with just name and value is an active body parameter of the token request.
JsonResult<void> read_into(JsonReader &r, OAuth2Param &p) {
  return read_record(r, param_struct, p.stage, p.name, p.value, p.placement, p.enabled);
}

// The member order must match token_fields; five of the six are strings, so a mix-up among them
// would pass the compiler.
JsonResult<void> read_into(JsonReader &r, OAuth2Token &t) {
  return read_record(r, token_struct, t.access_token, t.token_type, t.refresh_token, t.expires_at,
                     t.scope, t.id_token);
}

JsonResult<AuthState> read_auth_state(JsonReader &r) { return read_as<AuthState>(r); }

// The fields of all schemes go out, not only those of kind, so the values of a scheme switched
// away from survive a save. Secret fields go out as the record holds them; this writer does not
// separate them.
void write_value(JsonWriter &w, const AuthState &a) {
  w.begin_object();
  write_member(w, "kind", a.kind);
  write_member(w, "username", a.username);
  write_member(w, "password", a.password);
  write_member(w, "token", a.token);
  write_member(w, "api_key_name", a.api_key_name);
  write_member(w, "api_key_value", a.api_key_value);
  write_member(w, "api_key_location", a.api_key_location);
  // A present object makes the reader drop the default redirect URI. That loses nothing, since
  // redirect_uri is written even when empty.
  write_member(w, "oauth2", a.oauth2);
  write_member(w, "aws_access_key", a.aws_access_key);
  write_member(w, "aws_secret_key", a.aws_secret_key);
  write_member(w, "aws_session_token", a.aws_session_token);
  write_member(w, "aws_region", a.aws_region);
  write_member(w, "aws_service", a.aws_service);
  text_unless_empty(w, "aws_profile_name", a.aws_profile_name);
  write_member(w, "oauth1_consumer_key", a.oauth1_consumer_key);
  write_member(w, "oauth1_consumer_secret", a.oauth1_consumer_secret);
  write_member(w, "oauth1_token", a.oauth1_token);
  write_member(w, "oauth1_token_secret", a.oauth1_token_secret);
  write_member(w, "oauth1_signature_method", a.oauth1_signature_method);
  write_member(w, "oauth1_realm", a.oauth1_realm);
  text_unless_empty(w, "oauth1_private_key", a.oauth1_private_key);
  true_only(w, "oauth1_private_key_is_file", a.oauth1_private_key_is_file);
  text_unless_empty(w, "oauth1_callback_url", a.oauth1_callback_url);
  text_unless_empty(w, "oauth1_verifier", a.oauth1_verifier);
  text_unless_empty(w, "oauth1_timestamp", a.oauth1_timestamp);
  text_unless_empty(w, "oauth1_nonce", a.oauth1_nonce);
  text_unless_empty(w, "oauth1_version", a.oauth1_version);
  write_member(w, "oauth1_placement", a.oauth1_placement);
  true_only(w, "oauth1_include_body_hash", a.oauth1_include_body_hash);
  text_unless_empty(w, "ntlm_domain", a.ntlm_domain);
  text_unless_empty(w, "edgegrid_access_token", a.edgegrid_access_token);
  text_unless_empty(w, "edgegrid_client_token", a.edgegrid_client_token);
  text_unless_empty(w, "edgegrid_client_secret", a.edgegrid_client_secret);
  text_unless_empty(w, "edgegrid_base_url", a.edgegrid_base_url);
  text_unless_empty(w, "edgegrid_headers_to_sign", a.edgegrid_headers_to_sign);
  text_unless_empty(w, "edgegrid_max_body_size", a.edgegrid_max_body_size);
  text_unless_empty(w, "edgegrid_nonce", a.edgegrid_nonce);
  text_unless_empty(w, "edgegrid_timestamp", a.edgegrid_timestamp);
  // kind is none for a scheme that cannot be applied, so this key alone tells such a record from
  // one without authentication.
  text_unless_empty(w, "unsupported_scheme", a.unsupported_scheme);
  w.end_object();
}

void write_value(JsonWriter &w, const OAuth2State &o) {
  w.begin_object();
  write_member(w, "grant_type", o.grant_type);
  write_member(w, "authorize_url", o.authorize_url);
  write_member(w, "access_token_url", o.access_token_url);
  write_member(w, "client_id", o.client_id);
  write_member(w, "client_secret", o.client_secret);
  write_member(w, "redirect_uri", o.redirect_uri);
  write_member(w, "scope", o.scope);
  write_member(w, "state", o.state);
  write_member(w, "pkce", o.pkce);
  write_member(w, "client_auth", o.client_auth);
  text_unless_empty(w, "refresh_token_url", o.refresh_token_url);
  write_member(w, "token_placement", o.token_placement);
  text_unless_empty(w, "token_header_prefix", o.token_header_prefix);
  write_member(w, "token_query_key", o.token_query_key);
  write_member(w, "token_source", o.token_source);
  write_member(w, "auto_fetch", o.auto_fetch);
  write_member(w, "auto_refresh", o.auto_refresh);
  // No key stands for no parameters: the reader's reset gives an empty list.
  if (!o.params.empty())
    write_member(w, "params", o.params);
  write_member(w, "token", o.token);
  w.end_object();
}

void write_value(JsonWriter &w, const OAuth2Param &p) {
  write_record(w, param_struct, p.stage, p.name, p.value, p.placement, p.enabled);
}

// A token not yet obtained is still written as an object with its empty texts; only id_token is
// left out when empty.
void write_value(JsonWriter &w, const OAuth2Token &t) {
  w.begin_object();
  write_member(w, "access_token", t.access_token);
  write_member(w, "token_type", t.token_type);
  write_member(w, "refresh_token", t.refresh_token);
  write_member(w, "expires_at", t.expires_at);
  write_member(w, "scope", t.scope);
  text_unless_empty(w, "id_token", t.id_token);
  w.end_object();
}

} // namespace selvor
