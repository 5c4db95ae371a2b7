/*
 * Translates between the `auth` block of a file and the AuthState the program works with, in both
 * directions. Reading goes from auth_from_block to auth_from_config, which picks a branch by the
 * block's type and hands OAuth 2.0 to oauth2_from_config; inherited_auth_from_files repeats this
 * for each scope file, with every result as the parent of the next. Writing goes through
 * auth_block_from_state, with oauth2_block for the largest case. The two directions share no state
 * but depend on each other's defaults: a key the writer omits must be one the reader fills with
 * the same value.
 */
#include "domain/opencollection/auth_block.h"

#include "domain/signing/oauth1.h"

#include "domain/opencollection/oc_read.h"
#include "domain/opencollection/oc_text.h"
#include "domain/yaml/yaml_text.h"

#include <charconv>
#include <fmt/format.h>

namespace selvor::opencollection {
namespace {

using F = AuthField;

// Only the text is set, so the kind and all fields stay those of a fresh AuthState. Callers return
// this in place of a partly filled state.
AuthState unsupported_auth_state(std::string text) {
  AuthState state;
  state.unsupported_scheme = std::move(text);
  return state;
}

// Lenient reading of a flag: booleans, non-zero numbers, and the words 1, on, yes and true in any
// case and with blanks around them. " Yes " is true; "enabled", null, a sequence, a mapping and
// any tagged value are false.
bool value_is_true(const YamlNode &value) {
  if (value.is_tagged()) {
    return false;
  }
  switch (value.kind) {
  case yaml::YamlKind::boolean:
    return value.boolean;
  case yaml::YamlKind::integer:
    return value.magnitude != 0 || value.wide;
  case yaml::YamlKind::floating:
    return value.floating != 0;
  case yaml::YamlKind::string: {
    const std::string t = ascii_lower(trim_unicode(value.text));
    return t == "1" || t == "on" || t == "yes" || t == "true";
  }
  default:
    return false;
  }
}

// Blank or unknown text means body. The OAuth 1.0 and API key branches of auth_from_config fall
// back to header instead, so they choose their placement themselves.
ParamPlacement param_placement(std::string_view text) {
  const std::string t = ascii_lower(trim_unicode(text));
  if (t == "header" || t == "headers") {
    return ParamPlacement::header;
  }
  if (t == "query" || t == "queryparams" || t == "url") {
    return ParamPlacement::query;
  }
  return ParamPlacement::body;
}

// A blank method means the default; anything else goes through the signer's own parser.
std::optional<OAuth1SignatureMethod> signature_method(std::string_view text) {
  if (trim_unicode(text).empty()) {
    return OAuth1SignatureMethod::hmac_sha1;
  }
  return signing::parse_oauth1_signature_method(text);
}

// The first present text among the sources, empty when none is.
std::string first_text(std::initializer_list<const std::optional<std::string> *> sources) {
  for (const auto *source : sources) {
    // Present is enough, even when the text is empty: an empty username at the top level hides the
    // one in the resource owner block.
    if (source && *source) {
      return **source;
    }
  }
  return {};
}

AuthState oauth2_from_config(const OcAuthConfig &c, const AuthState &parent, AuthState out) {
  (void)parent;
  // first_text takes addresses, so an absent nested block needs an empty optional that outlives
  // the call.
  static const std::optional<std::string> none;
  const auto &owner = c.resource_owner;
  const auto &credentials = c.credentials;
  const bool edgegrid =
      ascii_lower(trim_unicode(c.text(F::type).value_or(""))).find("edgegrid") != std::string::npos;
  std::string grant;
  // The flow wins over the grant type, and with neither the grant is authorization_code. The
  // flow's long name for the password grant is shortened here because the chain below knows only
  // the short ones.
  if (c.text(F::flow)) {
    grant =
        *c.text(F::flow) == "resource_owner_password_credentials" ? "password" : *c.text(F::flow);
  } else if (c.text(F::grant_type)) {
    grant = *c.text(F::grant_type);
  } else {
    grant = "authorization_code";
  }
  // Matching uses this normalized copy, so "Client-Credentials" and "client credentials" both
  // become "client_credentials". The text in `grant` keeps its spelling for the message about an
  // unsupported grant.
  std::string g = ascii_lower(trim_unicode(grant));
  for (char &ch : g) {
    if (ch == ' ' || ch == '-') {
      ch = '_';
    }
  }
  OAuth2State &o = out.oauth2;
  bool forced_pkce = false;
  if (g.empty() || g == "authorization_code") {
    o.grant_type = OAuth2GrantType::authorization_code;
  } else if (g == "authorization_code_with_pkce") {
    o.grant_type = OAuth2GrantType::authorization_code;
    forced_pkce = true;
  } else if (g == "client_credentials") {
    o.grant_type = OAuth2GrantType::client_credentials;
  } else if (g == "password" || g == "password_credentials") {
    o.grant_type = OAuth2GrantType::password;
  } else if (g == "implicit") {
    o.grant_type = OAuth2GrantType::implicit;
  } else {
    // A grant such as "device_code" gives up the whole block and is reported as "oauth2
    // (device_code)".
    return unsupported_auth_state(fmt::format("oauth2 ({})", trim_unicode(grant)));
  }
  out.kind = AuthKind::oauth2;
  // For these pairs the block's own field comes first and the nested resource owner or credentials
  // block fills in only when that field is absent.
  out.username = first_text({&c.text(F::username), owner ? &owner->username : &none});
  out.password = first_text({&c.text(F::password), owner ? &owner->password : &none});
  o.authorize_url = first_text({&c.text(F::authorization_url)});
  o.access_token_url = first_text({&c.text(F::access_token_url)});
  o.refresh_token_url = first_text({&c.text(F::refresh_token_url)});
  o.client_id = first_text({&c.text(F::client_id), credentials ? &credentials->client_id : &none});
  o.client_secret = edgegrid ? std::string()
                             : first_text({&c.text(F::client_secret),
                                           credentials ? &credentials->client_secret : &none});
  o.scope = first_text({&c.text(F::scope)});
  o.state = first_text({&c.text(F::state)});
  // A blank callback counts as missing, so the redirect address is not left empty by reading.
  const std::string redirect(trim_unicode(first_text({&c.text(F::callback_url)})));
  o.redirect_uri = redirect.empty() ? std::string(default_oauth2_redirect_uri) : redirect;

  // PKCE: off, on, or unspecified (on).
  std::optional<bool> pkce;
  // With no PKCE value, an explicit authorization_code flow means off, while a grant that came
  // from the grant type or from the default leaves it unspecified, hence on. A mapping means on
  // unless its `disabled` is true, so an empty mapping is on. Any other value is read as a flag.
  if (const auto &value = c.value(F::pkce); !value) {
    if (c.text(F::flow) && trim_unicode(*c.text(F::flow)) == "authorization_code") {
      pkce = false;
    }
  } else if (value->is_mapping() && !value->is_tagged()) {
    const YamlNode *disabled = value->find("disabled");
    pkce = !(disabled && value_is_true(*disabled));
  } else {
    pkce = value_is_true(*value);
  }
  // The with_pkce grant overrides whatever the PKCE value says.
  o.pkce = forced_pkce || pkce.value_or(true);

  std::optional<std::string> client_auth = c.text(F::credentials_placement);
  if (!client_auth && credentials) {
    client_auth = credentials->placement;
  }
  // Body is the fallback: only the three spellings below select the basic header, and an unknown
  // placement stays in the body.
  o.client_auth = OAuth2ClientAuth::body;
  if (client_auth) {
    const std::string t = ascii_lower(trim_unicode(*client_auth));
    if (t == "basic" || t == "header" || t == "basic_auth_header") {
      o.client_auth = OAuth2ClientAuth::basic_header;
    }
  }
  const auto &config = c.token_config;
  const auto *placement = config && config->placement ? &*config->placement : nullptr;
  // The presence of a query entry decides, even when a header entry stands beside it. If its text
  // is blank, the key name becomes access_token.
  o.token_placement =
      placement && placement->query ? TokenPlacement::query : TokenPlacement::header;
  const std::string query_key(trim_unicode(placement ? placement->query.value_or("") : ""));
  o.token_query_key = query_key.empty() ? "access_token" : query_key;
  o.token_header_prefix.clear();
  if (placement && placement->header) {
    const std::string prefix(trim_unicode(*placement->header));
    // "Bearer" in any case is stored as an empty prefix, the form that stands for the default.
    // oauth2_block turns the empty prefix back into "Bearer".
    o.token_header_prefix = iequals_ascii(prefix, "bearer") ? std::string() : prefix;
  }
  const std::string source(trim_unicode(config ? config->source.value_or("") : ""));
  o.token_source = iequals_ascii(source, "id_token") ? OAuth2TokenSource::id_token
                                                     : OAuth2TokenSource::access_token;
  const auto &settings = c.settings;
  // The two settings have opposite defaults: fetching is on unless the file says false, refreshing
  // is off unless the file says true.
  o.auto_fetch = !(settings && settings->auto_fetch_token == false);
  o.auto_refresh = settings && settings->auto_refresh_token == true;
  o.params.clear();
  if (const auto &extra = c.additional_parameters) {
    // The three lists of the file become one list whose rows carry their stage;
    // oauth2_param_rows_to_yaml splits it again by that stage. Rows with a blank name are dropped,
    // while disabled rows are kept as not enabled so that a save does not lose them.
    auto add = [&](const std::vector<OcOAuth2Param> &rows, OAuth2ParamStage stage) {
      for (const auto &row : rows) {
        if (is_blank(row.name.value_or(""))) {
          continue;
        }
        o.params.push_back({stage, row.name.value_or(""), row.value.value_or(""),
                            param_placement(row.placement.value_or("")), !row.disabled});
      }
    };
    add(extra->authorization_request, OAuth2ParamStage::authorization);
    add(extra->access_token_request, OAuth2ParamStage::token);
    add(extra->refresh_token_request, OAuth2ParamStage::refresh);
  }
  // An obtained token is never part of the block, so a state read from a file starts without one.
  o.token = {};
  return out;
}

// The parent's auth as a block that says inherit holds it: marked, under the parent's name.
AuthState inherited_copy(const AuthState &parent) {
  AuthState out = parent;
  // An origin already set is kept, so auth passed down through several levels of `inherit` still
  // names the level that gave it. Otherwise an empty origin serves as the mark, even when the
  // parent has no authentication.
  if (!out.inherited_from)
    out.inherited_from.emplace();
  return out;
}

// The type is matched trimmed and in lower case, and each branch returns on its own. A missing
// type means no authentication, while an unknown one is reported as unsupported.
AuthState auth_from_config(const OcAuthConfig &c, const AuthState &parent) {
  const std::string type = ascii_lower(trim_unicode(c.text(F::type).value_or("")));
  const bool edgegrid = type.find("edgegrid") != std::string::npos;
  // An absent field and an empty one look the same from here on. Code that must tell them apart
  // asks the config directly.
  auto text = [&](F field) { return c.text(field).value_or(""); };
  AuthState out;
  if (type.empty() || type == "none" || type == "noauth") {
    return out;
  }
  if (type == "inherit") {
    return inherited_copy(parent);
  }
  if (type == "basic" || type == "digest" || type == "wsse" || type == "ntlm") {
    out.kind = type == "basic"    ? AuthKind::basic
               : type == "digest" ? AuthKind::digest
               : type == "wsse"   ? AuthKind::wsse
                                  : AuthKind::ntlm;
    out.username = text(F::username);
    out.password = text(F::password);
    if (out.kind == AuthKind::ntlm) {
      out.ntlm_domain = text(F::domain);
    }
    return out;
  }
  if (type == "bearer") {
    out.kind = AuthKind::bearer;
    out.token = text(F::token);
    return out;
  }
  if (type == "apikey") {
    out.kind = AuthKind::api_key;
    out.api_key_name = text(F::key);
    out.api_key_value = text(F::value);
    const std::string location = text(F::placement);
    // Everything but these two words, in any case, means header, an absent placement included.
    out.api_key_location =
        iequals_ascii(location, "query") || iequals_ascii(location, "queryparams")
            ? ApiKeyLocation::query
            : ApiKeyLocation::header;
    return out;
  }
  if (type == "awsv4") {
    out.kind = AuthKind::aws_sig_v4;
    out.aws_access_key = text(F::aws_access_key);
    out.aws_secret_key = text(F::aws_secret_key);
    out.aws_session_token = text(F::aws_session_token);
    out.aws_region = text(F::aws_region);
    out.aws_service = text(F::aws_service);
    out.aws_profile_name = text(F::aws_profile_name);
    return out;
  }
  if (type == "oauth1" || type == "oauth1a") {
    const std::string method_text = text(F::signature_method);
    auto method = signature_method(method_text);
    // A blank method has already become HMAC-SHA1, so only a named method that the signer does not
    // know ends here.
    if (!method) {
      return unsupported_auth_state(fmt::format("oauth1 ({})", trim_unicode(method_text)));
    }
    out.kind = AuthKind::oauth1;
    out.oauth1_consumer_key = text(F::consumer_key);
    out.oauth1_consumer_secret = text(F::consumer_secret);
    out.oauth1_token = edgegrid ? std::string() : text(F::access_token);
    out.oauth1_token_secret = text(F::token_secret);
    out.oauth1_signature_method = *method;
    out.oauth1_realm = text(F::realm);
    out.oauth1_verifier = text(F::verifier);
    out.oauth1_callback_url = text(F::callback_url);
    out.oauth1_timestamp = text(F::timestamp);
    out.oauth1_nonce = text(F::nonce);
    const std::string version(trim_unicode(text(F::version)));
    // Version 1.0 is stored as empty, and the writer omits an empty version. A file that states
    // 1.0 therefore loses that entry on a save without changing its meaning.
    out.oauth1_version = version == "1.0" ? std::string() : version;
    const std::string placement = ascii_lower(trim_unicode(text(F::placement)));
    // Header is the fallback here, and the writer leaves the placement out for header. Changing
    // one of the two requires changing the other.
    out.oauth1_placement = placement == "url" || placement == "query" || placement == "queryparams"
                               ? ParamPlacement::query
                           : placement == "body" ? ParamPlacement::body
                                                 : ParamPlacement::header;
    // The key is either plain text, taken as the key itself, or a mapping with `type` and `value`,
    // where the type "file" marks the value as naming a file. Other shapes leave the key unset.
    if (const auto &key = c.value(F::private_key)) {
      if (key->is_string() && !key->is_tagged()) {
        out.oauth1_private_key = key->text;
      } else if (key->is_mapping() && !key->is_tagged()) {
        const YamlNode *value = key->find("value");
        out.oauth1_private_key = value && value->is_string() ? value->text : std::string();
        const YamlNode *kind = key->find("type");
        out.oauth1_private_key_is_file = kind && kind->is_string() && kind->text == "file";
      }
    }
    const auto &body_hash = c.value(F::include_body_hash);
    out.oauth1_include_body_hash = body_hash && value_is_true(*body_hash);
    return out;
  }
  if (type == "oauth2") {
    return oauth2_from_config(c, parent, out);
  }
  // All four spellings are read; the writer uses only "akamai-edgegrid".
  if (type == "edgegrid" || type == "akamaiedgegrid" || type == "akamai-edgegrid" ||
      type == "akamai_edgegrid") {
    out.kind = AuthKind::akamai_edgegrid;
    out.edgegrid_access_token = text(F::access_token);
    out.edgegrid_client_token = text(F::client_token);
    out.edgegrid_client_secret = text(F::client_secret);
    out.edgegrid_base_url = text(F::base_url);
    out.edgegrid_headers_to_sign = text(F::headers_to_sign);
    const auto &size = c.value(F::max_body_size);
    // The size may be a number or text in the file, and is kept as text either way.
    // max_body_size_value makes it a number again on writing where it can.
    out.edgegrid_max_body_size = size ? yaml::value_to_text(&*size) : std::string();
    out.edgegrid_nonce = text(F::nonce);
    out.edgegrid_timestamp = text(F::timestamp);
    return out;
  }
  // The message keeps the type's own capitals and drops only the blanks around it.
  return unsupported_auth_state(std::string(trim_unicode(c.text(F::type).value_or(""))));
}

} // namespace

// The parent must already be resolved, since `inherit` looks just one level up. Callers with
// several levels start at the outermost and pass each result on.
AuthState auth_from_block(const std::optional<OcAuth> &block, const AuthState &parent) {
  if (!block) {
    return AuthState{};
  }
  // A block that is plain text is settled here and its config is not looked at.
  if (block->text) {
    return iequals_ascii(*block->text, "inherit") ? inherited_copy(parent) : AuthState{};
  }
  if (!block->config) {
    return AuthState{};
  }
  return auth_from_config(*block->config, parent);
}

AuthState inherited_auth_from_files(const std::vector<std::string> &texts) {
  AuthState running;
  for (const auto &text : texts) {
    auto file = request_defaults_file_from_text(text);
    // A file without an auth block must be passed over here: auth_from_block answers a missing
    // block with no authentication, which would wipe out what the outer levels gave. For a
    // collection with basic, a folder without auth and a folder with `inherit`, the result is the
    // collection's basic, marked as inherited.
    if (file && file->request && file->request->auth) {
      running = auth_from_block(file->request->auth, running);
    }
  }
  return running;
}

// Only the token inside the OAuth 2.0 state is cleared. The bearer scheme's `token` is a separate
// field and stays, as do the client secret and passwords.
AuthState auth_without_token(const AuthState &auth) {
  AuthState copy = auth;
  copy.oauth2.token = {};
  return copy;
}

namespace {

YamlNode text_node(std::string text) { return YamlNode::string_value(std::move(text)); }

// Writes the key even when the value is empty, for entries a reader of the file should see.
// insert_nonempty_text is for those that may be left out.
void put(YamlNode &map, std::string_view key, const std::string &value) {
  map.set(key, text_node(value));
}

void insert_nonempty_text(YamlNode &map, std::string_view key, const std::string &value) {
  if (!value.empty()) {
    map.set(key, text_node(value));
  }
}

std::string_view placement_text(ParamPlacement placement) { return enum_text(placement); }

// Writes a whole number as a number and anything else as trimmed text. " +2048 " becomes 2048 and
// "007" becomes 7, while "12kb", "-1" and a lone "+" stay text.
YamlNode max_body_size_value(std::string_view stored) {
  const std::string_view trimmed = trim_unicode(stored);
  std::string_view digits = trimmed;
  // std::from_chars does not accept a leading plus, so it is taken off first.
  if (digits.starts_with('+')) {
    digits.remove_prefix(1);
  }
  std::uint64_t number = 0;
  if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos) {
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Digits too large for 64 bits fail here and are kept as text: 18446744073709551615 still
    // becomes a number, one more does not.
    if (error == std::errc() && end == digits.data() + digits.size()) {
      return YamlNode::uint_value(number);
    }
  }
  return text_node(std::string(trimmed));
}

YamlNode oauth2_param_rows_to_yaml(const std::vector<OAuth2Param> &params, OAuth2ParamStage stage) {
  YamlNode rows = YamlNode::sequence_value();
  for (const auto &param : params) {
    if (param.stage != stage || is_blank(param.name)) {
      continue;
    }
    YamlNode row = YamlNode::mapping_value();
    put(row, "name", param.name);
    put(row, "value", param.value);
    put(row, "placement", std::string(placement_text(param.placement)));
    // Only the disabled state is written; a row without the key is read as enabled.
    if (!param.enabled) {
      row.set("disabled", YamlNode::bool_value(true));
    }
    rows.items.push_back(std::move(row));
  }
  return rows;
}

YamlNode oauth2_block(const AuthState &auth) {
  const OAuth2State &o = auth.oauth2;
  const bool code = o.grant_type == OAuth2GrantType::authorization_code;
  const bool implicit = o.grant_type == OAuth2GrantType::implicit;
  // Indexed by the number of the grant type, so the order must match the enumerators of
  // OAuth2GrantType, and a new enumerator needs an entry here. The password grant is written under
  // the long name that oauth2_from_config maps back.
  static constexpr std::string_view flows[] = {"authorization_code", "client_credentials",
                                               "resource_owner_password_credentials", "implicit"};
  YamlNode m = YamlNode::mapping_value();
  put(m, "type", "oauth2");
  put(m, "flow", std::string(flows[static_cast<std::size_t>(o.grant_type)]));
  // Each grant gets only the entries it uses: the authorization address and callback belong to the
  // two grants that go through the browser, and the token address to all but implicit, which
  // receives its token straight from the authorization step.
  if (code || implicit) {
    put(m, "authorizationUrl", o.authorize_url);
  }
  if (!implicit) {
    put(m, "accessTokenUrl", o.access_token_url);
    insert_nonempty_text(m, "refreshTokenUrl", o.refresh_token_url);
  }
  if (code || implicit) {
    put(m, "callbackUrl", o.redirect_uri);
  }
  YamlNode credentials = YamlNode::mapping_value();
  put(credentials, "clientId", o.client_id);
  if (!implicit) {
    insert_nonempty_text(credentials, "clientSecret", o.client_secret);
    put(credentials, "placement",
        o.client_auth == OAuth2ClientAuth::basic_header ? "basic_auth_header" : "body");
  }
  m.set("credentials", std::move(credentials));
  if (o.grant_type == OAuth2GrantType::password) {
    YamlNode owner = YamlNode::mapping_value();
    put(owner, "username", auth.username);
    put(owner, "password", auth.password);
    m.set("resourceOwner", std::move(owner));
  }
  insert_nonempty_text(m, "scope", o.scope);
  if (code || implicit) {
    insert_nonempty_text(m, "state", o.state);
  }
  if (code) {
    // The mapping is written even when it is empty. Without it, the explicit authorization_code
    // flow written above would be read back as PKCE off.
    YamlNode pkce = YamlNode::mapping_value();
    if (!o.pkce) {
      pkce.set("disabled", YamlNode::bool_value(true));
    }
    m.set("pkce", std::move(pkce));
  }
  YamlNode token_config = YamlNode::mapping_value();
  YamlNode placement = YamlNode::mapping_value();
  // Just one of the two entries is written, because the reader takes a query entry as the choice
  // of query.
  if (o.token_placement == TokenPlacement::query) {
    put(placement, "query", o.token_query_key);
  } else {
    const std::string prefix(trim_unicode(o.token_header_prefix));
    put(placement, "header", prefix.empty() ? "Bearer" : prefix);
  }
  token_config.set("placement", std::move(placement));
  put(token_config, "source",
      o.token_source == OAuth2TokenSource::id_token ? "id_token" : "access_token");
  m.set("tokenConfig", std::move(token_config));
  YamlNode settings = YamlNode::mapping_value();
  settings.set("autoFetchToken", YamlNode::bool_value(o.auto_fetch));
  settings.set("autoRefreshToken", YamlNode::bool_value(o.auto_refresh));
  m.set("settings", std::move(settings));
  YamlNode extra = YamlNode::mapping_value();
  const std::pair<OAuth2ParamStage, std::string_view> stages[] = {
      {OAuth2ParamStage::authorization, "authorizationRequest"},
      {OAuth2ParamStage::token, "accessTokenRequest"},
      {OAuth2ParamStage::refresh, "refreshTokenRequest"}};
  for (const auto &[stage, key] : stages) {
    YamlNode rows = oauth2_param_rows_to_yaml(o.params, stage);
    if (!rows.items.empty()) {
      extra.set(key, std::move(rows));
    }
  }
  // Stages without rows were left out above, so with no parameters at all the whole section
  // disappears.
  if (!extra.entries.empty()) {
    m.set("additionalParameters", std::move(extra));
  }
  return m;
}

} // namespace

// Each case writes the entries its scheme needs even when empty, and the optional ones only when
// they hold text. A new AuthKind needs a case here and a branch in auth_from_config, or it is
// written as no authentication.
std::optional<YamlNode> auth_block_from_state(const AuthState &a) {
  YamlNode m = YamlNode::mapping_value();
  switch (a.kind) {
  case AuthKind::none:
    return std::nullopt;
  case AuthKind::basic:
  case AuthKind::digest:
  case AuthKind::ntlm:
  case AuthKind::wsse:
    // The enum's text goes into the file as the type, so it must stay one of the names
    // auth_from_config accepts for these four kinds.
    put(m, "type", std::string(enum_text(a.kind)));
    put(m, "username", a.username);
    put(m, "password", a.password);
    if (a.kind == AuthKind::ntlm) {
      insert_nonempty_text(m, "domain", a.ntlm_domain);
    }
    return m;
  case AuthKind::bearer:
    put(m, "type", "bearer");
    put(m, "token", a.token);
    return m;
  case AuthKind::api_key:
    put(m, "type", "apikey");
    put(m, "key", a.api_key_name);
    put(m, "value", a.api_key_value);
    put(m, "placement", a.api_key_location == ApiKeyLocation::query ? "query" : "header");
    return m;
  case AuthKind::aws_sig_v4:
    put(m, "type", "awsv4");
    put(m, "accessKeyId", a.aws_access_key);
    put(m, "secretAccessKey", a.aws_secret_key);
    insert_nonempty_text(m, "sessionToken", a.aws_session_token);
    put(m, "service", a.aws_service);
    put(m, "region", a.aws_region);
    insert_nonempty_text(m, "profileName", a.aws_profile_name);
    return m;
  case AuthKind::oauth1: {
    put(m, "type", "oauth1");
    put(m, "consumerKey", a.oauth1_consumer_key);
    put(m, "consumerSecret", a.oauth1_consumer_secret);
    insert_nonempty_text(m, "accessToken", a.oauth1_token);
    insert_nonempty_text(m, "accessTokenSecret", a.oauth1_token_secret);
    insert_nonempty_text(m, "callbackUrl", a.oauth1_callback_url);
    insert_nonempty_text(m, "verifier", a.oauth1_verifier);
    // signature_method reads this name back through the signer's parser, so both must agree on the
    // spelling.
    put(m, "signatureMethod", std::string(signing::oauth1_wire_name(a.oauth1_signature_method)));
    // A key that was read as plain text is written in the mapping form with type "text", which
    // reads back to the same state.
    if (!a.oauth1_private_key.empty()) {
      YamlNode key = YamlNode::mapping_value();
      put(key, "type", a.oauth1_private_key_is_file ? "file" : "text");
      put(key, "value", a.oauth1_private_key);
      m.set("privateKey", std::move(key));
    }
    insert_nonempty_text(m, "timestamp", a.oauth1_timestamp);
    insert_nonempty_text(m, "nonce", a.oauth1_nonce);
    insert_nonempty_text(m, "version", a.oauth1_version);
    insert_nonempty_text(m, "realm", a.oauth1_realm);
    if (a.oauth1_placement != ParamPlacement::header) {
      put(m, "placement", std::string(enum_text(a.oauth1_placement)));
    }
    // Written only when true, since a missing entry is read as false.
    if (a.oauth1_include_body_hash) {
      m.set("includeBodyHash", YamlNode::bool_value(true));
    }
    return m;
  }
  case AuthKind::akamai_edgegrid:
    put(m, "type", "akamai-edgegrid");
    put(m, "accessToken", a.edgegrid_access_token);
    put(m, "clientToken", a.edgegrid_client_token);
    put(m, "clientSecret", a.edgegrid_client_secret);
    insert_nonempty_text(m, "baseURL", a.edgegrid_base_url);
    insert_nonempty_text(m, "headersToSign", a.edgegrid_headers_to_sign);
    // Tested after trimming, because a size of blanks alone would otherwise be written as an empty
    // text.
    if (!trim_unicode(a.edgegrid_max_body_size).empty()) {
      m.set("maxBodySize", max_body_size_value(a.edgegrid_max_body_size));
    }
    insert_nonempty_text(m, "nonce", a.edgegrid_nonce);
    insert_nonempty_text(m, "timestamp", a.edgegrid_timestamp);
    return m;
  case AuthKind::oauth2:
    return oauth2_block(a);
  }
  return std::nullopt;
}

} // namespace selvor::opencollection
