/*
 * Turns a Postman "auth" object into the neutral ImportedAuth. The parameters of the chosen type
 * are first flattened into one list of name and text pairs, whichever way the collection stores
 * them, and the fields are then filled by name from that list. Fields of the different auth types
 * are filled side by side, without branching on the type.
 */
#include "domain/import/import_ops.h"
#include "domain/import/import_walk.h"
#include "domain/import/postman/postman_import.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"

#include <utility>

namespace selvor::importing {
namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

// Reads the member named after the type. {"bearer": {"token": "x"}} and {"bearer": [{"key":
// "token", "value": "x"}]} both give the one pair token, x. No such member, or one that is neither
// object nor array, gives an empty list.
Params auth_params(const JsonValue &auth, const std::string &type) {
  Params out;
  const JsonValue *member = nullptr;
  // The first member of that name, as every lookup here takes the first match.
  for (const JsonMember &m : auth.members())
    if (m.name == type) {
      member = &m.value;
      break;
    }
  if (!member)
    return out;
  if (member->is_object()) {
    for (const JsonMember &m : member->members())
      out.emplace_back(m.name, json_value_text(m.value));
  } else if (member->is_array()) {
    for (const JsonValue &row : member->items())
      out.emplace_back(json_text_member(row, "key"), json_text_member(row, "value"));
  }
  return out;
}

} // namespace

ImportedAuth postman_auth_config(const JsonValue &auth) {
  ImportedAuth out = imported_auth_of_type(json_text_member(auth, "type"));
  // Set before the early return, so an auth without parameters also leaves with PKCE off.
  out.pkce = false;
  const Params params = auth.is_object() ? auth_params(auth, out.type) : Params{};
  if (params.empty())
    return out;
  // The first pair of a name wins, and a missing name gives empty text, which overwrites whatever
  // the field held before.
  const auto param = [&](std::string_view name) {
    for (const auto &[key, value] : params)
      if (key == name)
        return value;
    return std::string();
  };
  out.username = param("username");
  out.password = param("password");
  out.token = param("token");
  out.key = param("key");
  out.value = param("value");
  out.placement = param("in");
  out.grant_type = param("grant_type");
  out.authorization_url = param("authUrl");
  out.access_token_url = param("accessTokenUrl");
  out.callback_url = param("redirect_uri");
  out.client_id = param("clientId");
  out.client_secret = param("clientSecret");
  out.scope = param("scope");
  out.state = param("state");
  // Assigned only when the parameter has text, so the placement set by imported_auth_of_type
  // survives a missing one.
  if (std::string placement = param("client_authentication"); !is_blank(placement))
    out.credentials_placement = std::move(placement);
  out.pkce = iequals_ascii(trim_unicode(out.grant_type), "authorization_code_with_pkce");
  out.aws_access_key = param("accessKey");
  out.aws_secret_key = param("secretKey");
  out.aws_session_token = param("sessionToken");
  out.aws_region = param("region");
  out.aws_service = param("service");
  out.consumer_key = param("consumerKey");
  out.consumer_secret = param("consumerSecret");
  // The same "token" parameter also fills `token` above, since the two fields serve different auth
  // types.
  out.access_token = param("token");
  out.token_secret = param("tokenSecret");
  out.signature_method = param("signatureMethod");
  out.realm = param("realm");
  out.private_key = param("privateKey");
  out.oauth1_callback_url = param("callback");
  out.verifier = param("verifier");
  out.timestamp = param("timestamp");
  out.nonce = param("nonce");
  out.version = param("version");
  // Compared as text, so only "false" moves the parameters to the query; a missing parameter keeps
  // the placement already set.
  if (trim_unicode(param("addParamsToHeader")) == "false")
    out.oauth1_placement = "query";
  out.include_body_hash = trim_unicode(param("includeBodyHash")) == "true";
  return out;
}

} // namespace selvor::importing
