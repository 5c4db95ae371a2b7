/*
 * Turns the auth blocks of a parsed Bru request into a JSON object holding the mode and, for a
 * mode in the table, that scheme's members. Constant tables drive the work: the mode selects a
 * scheme, and its member list pairs JSON names with Bru keys and says how each text is read. OAuth
 * 2 then gains two optional members that do not fit the tables, one of them gathered from separate
 * blocks.
 */
#include "domain/import/bru/bru_request.h"
#include "domain/text/blank.h"

#include <array>
#include <span>

namespace selvor::importing {

namespace {

// How an entry's text becomes JSON. The two boolean kinds differ in what a missing or unexpected
// value gives: true_when_true falls to false, false_when_false to true.
enum class Member : std::uint8_t { text, true_when_true, false_when_false, private_key };

// `kind` defaults to plain text, so the tables spell out only the exceptions.
struct AuthMember {
  std::string_view json;
  std::string_view bru;
  Member kind = Member::text;
};

// `mode` is compared with the request's mode, while `key` names the member in the result.
// `members` is a view, so the array behind it must outlive the scheme, as the constants below do.
struct AuthScheme {
  std::string_view mode;
  std::string_view key;
  std::span<const AuthMember> members;
};

// Shared by the basic, digest and wsse schemes, so a change here alters all three.
constexpr std::array<AuthMember, 2> user_password = {
    {{"username", "username"}, {"password", "password"}}};
constexpr std::array<AuthMember, 3> ntlm = {
    {{"username", "username"}, {"password", "password"}, {"domain", "domain"}}};
constexpr std::array<AuthMember, 1> bearer = {{{"token", "token"}}};
constexpr std::array<AuthMember, 3> apikey = {
    {{"key", "key"}, {"value", "value"}, {"placement", "placement"}}};
constexpr std::array<AuthMember, 6> awsv4 = {{{"accessKeyId", "accessKeyId"},
                                              {"secretAccessKey", "secretAccessKey"},
                                              {"sessionToken", "sessionToken"},
                                              {"service", "service"},
                                              {"region", "region"},
                                              {"profileName", "profileName"}}};
constexpr std::array<AuthMember, 8> edgegrid = {{{"accessToken", "accessToken"},
                                                 {"clientToken", "clientToken"},
                                                 {"clientSecret", "clientSecret"},
                                                 {"nonce", "nonce"},
                                                 {"timestamp", "timestamp"},
                                                 {"baseURL", "baseURL"},
                                                 {"headersToSign", "headersToSign"},
                                                 {"maxBodySize", "maxBodySize"}}};
// The JSON names cannot be worked out from the Bru keys: accessTokenSecret is read from
// token_secret. Both are therefore written out.
constexpr std::array<AuthMember, 14> oauth1 = {
    {{"consumerKey", "consumer_key"},
     {"consumerSecret", "consumer_secret"},
     {"accessToken", "access_token"},
     {"accessTokenSecret", "token_secret"},
     {"callbackUrl", "callback_url"},
     {"verifier", "verifier"},
     {"signatureMethod", "signature_method"},
     {"privateKey", "private_key", Member::private_key},
     {"timestamp", "timestamp"},
     {"nonce", "nonce"},
     {"version", "version"},
     {"realm", "realm"},
     {"placement", "placement"},
     {"includeBodyHash", "include_body_hash", Member::true_when_true}}};
// With no entries in the block, pkce and autoRefreshToken come out false but autoFetchToken true.
constexpr std::array<AuthMember, 18> oauth2 = {
    {{"grantType", "grant_type"},
     {"callbackUrl", "callback_url"},
     {"authorizationUrl", "authorization_url"},
     {"accessTokenUrl", "access_token_url"},
     {"refreshTokenUrl", "refresh_token_url"},
     {"clientId", "client_id"},
     {"clientSecret", "client_secret"},
     {"scope", "scope"},
     {"state", "state"},
     {"username", "username"},
     {"password", "password"},
     {"pkce", "pkce", Member::true_when_true},
     {"autoRefreshToken", "auto_refresh_token", Member::true_when_true},
     {"autoFetchToken", "auto_fetch_token", Member::false_when_false},
     {"tokenPlacement", "token_placement"},
     {"tokenHeaderPrefix", "token_header_prefix"},
     {"tokenQueryKey", "token_query_key"},
     {"tokenSource", "token_source"}}};

// A further scheme whose members fit the existing kinds needs only its array and an entry here,
// with the array size raised. The akamai-edgegrid entry shows why mode and key are separate: the
// two are spelled differently.
constexpr std::array<AuthScheme, 10> schemes = {{{"basic", "basic", user_password},
                                                 {"digest", "digest", user_password},
                                                 {"wsse", "wsse", user_password},
                                                 {"ntlm", "ntlm", ntlm},
                                                 {"bearer", "bearer", bearer},
                                                 {"apikey", "apikey", apikey},
                                                 {"awsv4", "awsv4", awsv4},
                                                 {"akamai-edgegrid", "akamaiEdgegrid", edgegrid},
                                                 {"oauth1", "oauth1", oauth1},
                                                 {"oauth2", "oauth2", oauth2}}};

// A missing entry reads as empty text, so its member is written as "" and not left out.
std::string entry_value(const BruBlock *block, std::string_view key) {
  const BruEntry *entry = find_bru_entry(block, key);
  return entry ? entry->value : std::string();
}

void put_member(JsonValue &scheme, const BruBlock *block, const AuthMember &member) {
  const std::string value = entry_value(block, member.bru);
  switch (member.kind) {
  case Member::text:
    json_put(scheme, member.json, JsonValue::string(value));
    break;
  case Member::true_when_true:
    // Spaces around the value are ignored but case is not: " true " counts, "True" does not.
    json_put(scheme, member.json, JsonValue::boolean(trim_unicode(value) == "true"));
    break;
  case Member::false_when_false:
    // Anything but "false" gives true, including an empty or missing value.
    json_put(scheme, member.json, JsonValue::boolean(trim_unicode(value) != "false"));
    break;
  case Member::private_key:
    // The value is either a reference to a file or the key itself; privateKeyType tells the reader
    // of the JSON which one privateKey holds. The names are fixed here, so the `json` of the table
    // entry is not used for this kind.
    if (const auto path = bru_file_reference(value)) {
      json_put(scheme, "privateKey", JsonValue::string(std::string(*path)));
      json_put(scheme, "privateKeyType", JsonValue::string("file"));
    } else {
      json_put(scheme, "privateKey", JsonValue::string(value));
      json_put(scheme, "privateKeyType", JsonValue::string("text"));
    }
    break;
  }
}

// Blocks "auth:oauth2:additional_params:<kind>[:<place>]" by request kind.
JsonValue oauth2_additional_parameters(const BruBlocks &blocks) {
  // "auth:oauth2:additional_params:access_token_req:headers" puts its entries in the "token" list
  // with sendIn "headers".
  constexpr std::string_view prefix = "auth:oauth2:additional_params:";
  JsonValue out = JsonValue::object();
  for (const BruBlock &block : blocks) {
    if (block.kind != BruBlockKind::Dictionary || !block.name.starts_with(prefix))
      continue;
    const std::string_view rest = std::string_view(block.name).substr(prefix.size());
    const std::size_t colon = rest.find(':');
    const std::string_view kind = rest.substr(0, colon);
    // Used when the name ends after the kind, with no second part to say where the parameters go.
    std::string_view place = "body";
    if (colon != std::string_view::npos) {
      const std::string_view after = rest.substr(colon + 1);
      // Text after a further colon is dropped, so "access_token_req:body:x" still gives "body".
      place = after.substr(0, after.find(':'));
    }
    std::string_view key;
    if (kind == "auth_req")
      key = "authorization";
    else if (kind == "access_token_req")
      key = "token";
    else if (kind == "refresh_token_req")
      key = "refresh";
    else
      continue;
    // Several blocks of one kind, such as one for headers and one for the body, append to a single
    // list in block order, each row carrying its own sendIn. The list is made before the entries
    // are read, so a block without entries still leaves an empty list.
    JsonValue *list = out.find(key);
    if (!list) {
      json_put(out, key, JsonValue::array());
      list = out.find(key);
    }
    for (const BruEntry &entry : block.entries) {
      JsonValue row = bru_entry_json(entry);
      json_put(row, "sendIn", JsonValue::string(std::string(place)));
      list->items().push_back(std::move(row));
    }
  }
  return out;
}

} // namespace

// A mode that is not in the table, such as "none", gives an object with "mode" alone.
JsonValue bru_auth_to_json(const BruBlocks &blocks, std::string_view mode) {
  JsonValue out = JsonValue::object();
  json_put(out, "mode", JsonValue::string(std::string(mode)));
  for (const AuthScheme &scheme : schemes) {
    if (scheme.mode != mode)
      continue;
    // The block is found by the mode's spelling, "auth:akamai-edgegrid", though its members are
    // stored under "akamaiEdgegrid".
    const BruBlock *block = find_bru_dictionary(blocks, "auth:" + std::string(mode));
    JsonValue members = JsonValue::object();
    for (const AuthMember &member : scheme.members)
      put_member(members, block, member);
    if (mode == "oauth2") {
      // Unlike the table's text members, this one is left out when blank, so an absent setting
      // stays distinguishable from an empty one.
      if (const std::string placement = entry_value(block, "credentials_placement");
          !is_blank(placement))
        json_put(members, "credentialsPlacement", JsonValue::string(placement));
      // Left out when no block of a known kind was found. A known block without entries still
      // counts, as its empty list is a member.
      if (JsonValue extra = oauth2_additional_parameters(blocks); !extra.members().empty())
        json_put(members, "additionalParameters", std::move(extra));
    }
    json_put(out, scheme.key, std::move(members));
    break;
  }
  return out;
}

} // namespace selvor::importing
