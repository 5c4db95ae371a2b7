#include "domain/opencollection/oc_read.h"

#include "base/try.h"
#include "domain/opencollection/record_reading.h"

#include "domain/yaml/yaml_parse.h"
#include "domain/yaml/yaml_text.h"

#include <algorithm>
#include <array>
#include <limits>

namespace selvor::opencollection {
namespace {

using namespace reading;
using yaml::YamlKind;

// ----- records -----

constexpr auto info_fields = record_fields<OcInfo>(
    "struct OcInfo", field<&OcInfo::name, read_opt_text>(k("name")),
    field<&OcInfo::type, read_opt_text>(k("type")), field<&OcInfo::seq, read_opt_i64>(k("seq")));

constexpr auto named_value_fields = record_fields<OcNamedValue>(
    "struct OcNamedValue", field<&OcNamedValue::name, read_text>(k("name")),
    field<&OcNamedValue::value, read_text>(k("value")),
    field<&OcNamedValue::type, read_opt_text>(k("type")),
    field<&OcNamedValue::description, read_text>(k("description")),
    field<&OcNamedValue::disabled, read_bool>(k("disabled")));

constexpr auto body_fields = record_fields<OcBody>(
    "struct OcBody", field<&OcBody::type, read_opt_text>(k("type", "mode")),
    field<&OcBody::data, read_any_value>(k("data")), field<&OcBody::json, read_opt_text>(k("json")),
    field<&OcBody::text, read_opt_text>(k("text")), field<&OcBody::xml, read_opt_text>(k("xml")));

constexpr auto settings_fields = record_fields<OcSettings>(
    "struct OcSettings",
    field<&OcSettings::follow_redirects, read_opt_bool>(k("followRedirects", "follow_redirects")),
    field<&OcSettings::max_redirects, read_opt_u32>(k("maxRedirects", "max_redirects")),
    field<&OcSettings::timeout, read_any_value>(k("timeout")),
    field<&OcSettings::verify_ssl, read_opt_bool>(k("verifySsl", "verify_ssl")),
    field<&OcSettings::proxy, read_opt_text>(k("proxy")),
    field<&OcSettings::encode_url, read_opt_bool>(k("encodeUrl", "encode_url")),
    field<&OcSettings::send_get_body, read_opt_bool>(k("sendGetBody", "send_get_body")));

// ----- auth: always read from the value with its YAML kinds -----

constexpr auto oauth2_param_fields = record_fields<OcOAuth2Param>(
    "struct OcOAuth2Param", field<&OcOAuth2Param::name, read_opt_text>(k("name")),
    field<&OcOAuth2Param::value, read_opt_text>(k("value")),
    field<&OcOAuth2Param::placement, read_opt_text>(k("placement")),
    field<&OcOAuth2Param::disabled, read_bool>(k("disabled")));

ReadResult<std::vector<OcOAuth2Param>> read_oauth2_params(const YamlNode &v, ReadContext &ctx) {
  if (!v.is_sequence()) {
    return ctx.fail(v, yaml::invalid_type(v, "a sequence"));
  }
  return read_list(v, ctx, record_of<oauth2_param_fields>);
}

// An OAuth 2 sub-record: a mapping by key, where a key written as a number names the field at
// that position, or a sequence filling the fields in order. The two extra forms are kept on
// purpose: the record readers of this format take them for any record, and refusing them here
// would only turn fields a file holds into a problem and an empty auth field.
template <class T, std::size_t N>
ReadResult<std::optional<T>> read_oauth2_record(const YamlNode &v, ReadContext &ctx,
                                                const Fields<T, N> &table) {
  if (is_null(v)) {
    return std::nullopt;
  }
  if (v.is_sequence()) {
    if (v.items.size() > N) {
      return ctx.fail(v, yaml::yaml_error_from_message("invalid length {}, expected {} with {} "
                                                       "elements",
                                                       v.items.size(), table.name, N));
    }
    T record{};
    for (std::size_t i = 0; i < v.items.size(); ++i) {
      ctx.path.push_back({{}, i});
      auto ok = table.fields[i].read(record, v.items[i], ctx);
      ctx.path.pop_back();
      if (!ok) {
        return std::unexpected(std::move(ok.error()));
      }
    }
    return record;
  }
  if (!v.is_mapping() || std::none_of(v.entries.begin(), v.entries.end(), [](const auto &entry) {
        return entry.key.kind == YamlKind::integer;
      })) {
    return read_opt_record(v, ctx, table);
  }
  YamlNode named = v;
  for (auto &entry : named.entries) {
    if (entry.key.kind != YamlKind::integer) {
      continue;
    }
    // A position past the last field is a key the record does not know: skipped.
    const bool known = !entry.key.negative && !entry.key.wide && entry.key.magnitude < N;
    const auto mark = entry.key.mark;
    entry.key = YamlNode::string_value(
        known ? std::string(table.fields[entry.key.magnitude].key.names[0]) : std::string());
    entry.key.mark = mark;
  }
  return read_opt_record(named, ctx, table);
}

template <const auto &Table> auto oauth2_record_of(const YamlNode &v, ReadContext &ctx) {
  return read_oauth2_record(v, ctx, Table);
}

constexpr auto credentials_fields = record_fields<OcOAuth2Credentials>(
    "struct OcOAuth2Credentials",
    field<&OcOAuth2Credentials::client_id, read_opt_text>(k("clientId")),
    field<&OcOAuth2Credentials::client_secret, read_opt_text>(k("clientSecret")),
    field<&OcOAuth2Credentials::placement, read_opt_text>(k("placement")));

constexpr auto resource_owner_fields = record_fields<OcOAuth2ResourceOwner>(
    "struct OcOAuth2ResourceOwner",
    field<&OcOAuth2ResourceOwner::username, read_opt_text>(k("username")),
    field<&OcOAuth2ResourceOwner::password, read_opt_text>(k("password")));

constexpr auto token_placement_fields = record_fields<OcOAuth2TokenPlacement>(
    "struct OcOAuth2TokenPlacement",
    field<&OcOAuth2TokenPlacement::header, read_opt_text>(k("header")),
    field<&OcOAuth2TokenPlacement::query, read_opt_text>(k("query")));

constexpr auto token_config_fields = record_fields<OcOAuth2TokenConfig>(
    "struct OcOAuth2TokenConfig",
    field<&OcOAuth2TokenConfig::placement, oauth2_record_of<token_placement_fields>>(
        k("placement")),
    field<&OcOAuth2TokenConfig::source, read_opt_text>(k("source")));

constexpr auto oauth2_settings_fields = record_fields<OcOAuth2Settings>(
    "struct OcOAuth2Settings",
    field<&OcOAuth2Settings::auto_fetch_token, read_opt_bool>(k("autoFetchToken")),
    field<&OcOAuth2Settings::auto_refresh_token, read_opt_bool>(k("autoRefreshToken")));

constexpr auto additional_parameters_fields = record_fields<OcOAuth2AdditionalParameters>(
    "struct OcOAuth2AdditionalParameters",
    field<&OcOAuth2AdditionalParameters::authorization_request, read_oauth2_params>(
        k("authorizationRequest")),
    field<&OcOAuth2AdditionalParameters::access_token_request, read_oauth2_params>(
        k("accessTokenRequest")),
    field<&OcOAuth2AdditionalParameters::refresh_token_request, read_oauth2_params>(
        k("refreshTokenRequest")));

constexpr std::array<Key, static_cast<std::size_t>(AuthField::count)> auth_keys{
    k("type"),
    k("username"),
    k("password"),
    k("domain"),
    k("token"),
    k("key"),
    k("value"),
    k("placement"),
    k("grant_type"),
    k("flow"),
    k("authorization_url", "authorizationUrl"),
    k("access_token_url", "accessTokenUrl"),
    k("refresh_token_url", "refreshTokenUrl"),
    k("callback_url", "callbackUrl"),
    k("client_id", "clientId"),
    k("client_secret", "clientSecret"),
    k("scope"),
    k("state"),
    k("pkce"),
    k("credentials_placement"),
    k("credentials"),
    k("resourceOwner"),
    k("tokenConfig"),
    k("settings"),
    k("additionalParameters"),
    k("aws_access_key", "accessKeyId"),
    k("aws_secret_key", "secretAccessKey"),
    k("aws_session_token", "sessionToken"),
    k("aws_region", "region"),
    k("aws_service", "service"),
    k("profile_name", "profileName"),
    k("consumer_key", "consumerKey"),
    k("consumer_secret", "consumerSecret"),
    k("access_token", "accessToken"),
    k("token_secret", "accessTokenSecret"),
    k("signature_method", "signatureMethod"),
    k("realm"),
    k("verifier"),
    k("private_key", "privateKey"),
    k("timestamp"),
    k("nonce"),
    k("version"),
    k("include_body_hash", "includeBodyHash"),
    k("client_token", "clientToken"),
    k("base_url", "baseURL", "baseUrl"),
    k("headers_to_sign", "headersToSign"),
    k("max_body_size", "maxBodySize")};

ReadResult<void> read_auth_field(OcAuthConfig &r, std::size_t i, const YamlNode &value,
                                 ReadContext &ctx) {
  switch (static_cast<AuthField>(i)) {
  case AuthField::pkce:
  case AuthField::private_key:
  case AuthField::include_body_hash:
  case AuthField::max_body_size:
    r.values[i] = read_any(value);
    return {};
  case AuthField::credentials:
    return store(r.credentials, value, ctx, oauth2_record_of<credentials_fields>);
  case AuthField::resource_owner:
    return store(r.resource_owner, value, ctx, oauth2_record_of<resource_owner_fields>);
  case AuthField::token_config:
    return store(r.token_config, value, ctx, oauth2_record_of<token_config_fields>);
  case AuthField::settings:
    return store(r.settings, value, ctx, oauth2_record_of<oauth2_settings_fields>);
  case AuthField::additional_parameters:
    return store(r.additional_parameters, value, ctx,
                 oauth2_record_of<additional_parameters_fields>);
  default:
    return store(r.texts[i], value, ctx, read_opt_text);
  }
}

// A block that does not read, or one field of it that does not, is left out and told in the
// block's problems: the file and the rest of its block still read.
ReadResult<std::optional<OcAuth>> read_auth(const YamlNode &v, ReadContext &ctx) {
  if (is_null(v)) {
    return std::nullopt;
  }
  if (v.is_string()) {
    return OcAuth{v.text, nullptr, {}};
  }
  // The message with the path and position of the value, as a reading failure would give it.
  const auto problem = [&](const YamlNode &at, std::string_view key, Error error) {
    ReadContext where{ctx.way, ctx.path};
    if (!key.empty()) {
      where.path.push_back({key, 0});
    }
    return where.fail(at, std::move(error)).error().text();
  };
  OcAuth out;
  if (!v.is_mapping()) {
    out.problems.push_back(problem(
        v, {},
        yaml::yaml_error_from_message("data did not match any variant of untagged enum OcAuth")));
    return out;
  }
  auto config = std::make_shared<OcAuthConfig>();
  ReadContext inner{Way::node, {}};
  std::vector<std::string> field_problems;
  auto read = read_entries(v, inner, auth_keys, [&](std::size_t i, const YamlNode &value) {
    if (auto ok = read_auth_field(*config, i, value, inner); !ok) {
      // The field stays empty, as if it were not written.
      field_problems.push_back(problem(value, inner.path.back().key, std::move(ok.error())));
    }
    return ReadResult<void>{};
  });
  if (!read) {
    // A key twice or a key that is not a name: the block has no one reading.
    out.problems.push_back(problem(v, {}, std::move(read.error())));
    return out;
  }
  out.problems = std::move(field_problems);
  if (!config->text(AuthField::type)) {
    // Without a scheme the fields mean nothing: the block gives no auth.
    out.problems.push_back(problem(v, {}, yaml::missing_field("type")));
    return out;
  }
  out.config = std::move(config);
  return out;
}

constexpr auto http_fields = record_fields<OcHttp>(
    "struct OcHttp", field<&OcHttp::method, read_text>(k("method")),
    field<&OcHttp::url, read_text>(k("url")),
    field<&OcHttp::params, list_of<record_of<named_value_fields>>>(k("params")),
    field<&OcHttp::headers, list_of<record_of<named_value_fields>>>(k("headers")),
    field<&OcHttp::body, opt_record_of<body_fields>>(k("body")),
    field<&OcHttp::auth, read_auth>(k("auth")));

// ----- runtime -----

constexpr auto script_fields = record_fields<OcScript>(
    "struct OcScript", field<&OcScript::type, read_text>(k("type")),
    field<&OcScript::code, read_text>(k("code")), field<&OcScript::syntax, read_text>(k("syntax")));

ReadResult<std::vector<OcScript>> read_scripts(const YamlNode &v, ReadContext &) {
  if (is_null(v) && !v.is_tagged()) {
    return std::vector<OcScript>{};
  }
  if (v.is_mapping() && !v.is_tagged()) {
    return std::vector<OcScript>{};
  }
  if (!v.is_sequence() || v.is_tagged()) {
    return std::unexpected(yaml::yaml_error_from_text(
        "runtime.scripts: expected a sequence or map, got " + yaml::debug_text(v)));
  }
  ReadContext node_ctx{Way::node, {}};
  std::vector<OcScript> scripts;
  for (const auto &item : v.items) {
    auto script = read_record(item, node_ctx, script_fields);
    if (!script) {
      return std::unexpected(yaml::yaml_error_from_display(script.error()));
    }
    scripts.push_back(std::move(*script));
  }
  return scripts;
}

constexpr auto oc_assertion_fields =
    assertion_fields<OcAssertion, read_any_value>("struct OcAssertion", false);

constexpr auto action_selector_fields = record_fields<OcActionSelector>(
    "struct OcActionSelector", field<&OcActionSelector::expression, read_text>(k("expression")),
    field<&OcActionSelector::method, read_opt_text>(k("method")));

constexpr auto action_variable_fields = record_fields<OcActionVariable>(
    "struct OcActionVariable", field<&OcActionVariable::name, read_text>(k("name")),
    field<&OcActionVariable::scope, read_opt_text>(k("scope")));

constexpr auto action_fields = record_fields<OcAction>(
    "struct OcAction", field<&OcAction::type, read_text>(k("type")),
    field<&OcAction::phase, read_opt_text>(k("phase")),
    field<&OcAction::selector, opt_record_of<action_selector_fields>>(k("selector")),
    field<&OcAction::variable, opt_record_of<action_variable_fields>>(k("variable")),
    field<&OcAction::disabled, read_bool>(k("disabled")));

constexpr auto env_var_fields =
    record_fields<OcEnvVar>("struct OcEnvVar", field<&OcEnvVar::name, read_opt_text>(k("name")),
                            field<&OcEnvVar::value, read_any_value>(k("value")),
                            field<&OcEnvVar::enabled, read_opt_bool>(k("enabled")),
                            field<&OcEnvVar::secret, read_opt_bool>(k("secret")));

constexpr auto read_env_vars = list_of<record_of<env_var_fields>>;

// A list of the runtime block written as null (`~`, `null`) is an empty list, read from a file's
// text as from a node: refusing it would cost the user the whole file.
template <auto Read> auto null_list(const YamlNode &v, ReadContext &ctx) -> decltype(Read(v, ctx)) {
  if (is_null(v)) {
    return typename decltype(Read(v, ctx))::value_type{};
  }
  return Read(v, ctx);
}

constexpr auto runtime_fields = record_fields<OcRuntime>(
    "struct OcRuntime", field<&OcRuntime::scripts, read_scripts>(k("scripts")),
    field<&OcRuntime::assertions, null_list<list_of<record_of<oc_assertion_fields>>>>(
        k("assertions")),
    field<&OcRuntime::variables, null_list<read_env_vars>>(k("variables")),
    field<&OcRuntime::actions, null_list<list_of<record_of<action_fields>>>>(k("actions")),
    field<&OcRuntime::skip_inherited, null_list<read_text_list>>(k("skipInherited")));

constexpr auto read_opt_runtime = opt_record_of<runtime_fields>;

// `request.scripts` is no key of the format, only read for the files of other clients: a value
// of another shape is passed over as any unknown key is, and never costs the file.
ReadResult<std::vector<OcScript>> read_request_scripts(const YamlNode &v, ReadContext &ctx) {
  auto scripts = read_scripts(v, ctx);
  return scripts ? std::move(*scripts) : std::vector<OcScript>{};
}

constexpr auto request_defaults_fields = record_fields<OcRequestDefaults>(
    "struct OcRequestDefaults", field<&OcRequestDefaults::auth, read_auth>(k("auth")),
    field<&OcRequestDefaults::variables, read_env_vars>(k("variables")),
    field<&OcRequestDefaults::runtime, read_opt_runtime>(k("runtime")),
    field<&OcRequestDefaults::scripts, read_request_scripts>(k("scripts")));

constexpr auto read_request_defaults = opt_record_of<request_defaults_fields>;

ReadResult<YamlNode> read_node(const YamlNode &v, ReadContext &) { return v; }

constexpr auto request_file_fields = record_fields<OcRequestFile>(
    "struct OcRequestFile", field<&OcRequestFile::info, record_of<info_fields>>(k("info")),
    field<&OcRequestFile::http, opt_record_of<http_fields>>(k("http")),
    field<&OcRequestFile::settings, opt_record_of<settings_fields>>(k("settings")),
    field<&OcRequestFile::runtime, read_opt_runtime>(k("runtime")),
    field<&OcRequestFile::examples, list_of<read_node>>(k("examples")));

constexpr auto collection_info_fields = record_fields<CollectionInfo>(
    "struct CollectionInfo", field<&CollectionInfo::name, read_opt_text>(k("name")));

constexpr auto collection_root_fields = record_fields<CollectionRoot>(
    "struct CollectionRoot",
    field<&CollectionRoot::info, opt_record_of<collection_info_fields>>(k("info")),
    field<&CollectionRoot::request, read_request_defaults>(k("request")),
    field<&CollectionRoot::variables, read_env_vars>(k("variables")),
    field<&CollectionRoot::runtime, read_opt_runtime>(k("runtime")));

constexpr auto folder_file_fields = record_fields<FolderFile>(
    "struct FolderFile", field<&FolderFile::info, record_of<info_fields>>(k("info")),
    field<&FolderFile::request, read_request_defaults>(k("request")),
    field<&FolderFile::variables, read_env_vars>(k("variables")),
    field<&FolderFile::runtime, read_opt_runtime>(k("runtime")));

constexpr auto request_defaults_file_fields = record_fields<RequestDefaultsFile>(
    "struct RequestDefaultsFile",
    field<&RequestDefaultsFile::request, read_request_defaults>(k("request")));

// Variables written as null are no list at all.
ReadResult<std::optional<std::vector<OcEnvVar>>> read_opt_env_vars(const YamlNode &v,
                                                                   ReadContext &ctx) {
  if (is_null(v)) {
    return std::nullopt;
  }
  return SELVOR_TRY(read_env_vars(v, ctx));
}

constexpr auto oc_environment_file_fields = record_fields<OcEnvironmentFile>(
    "struct OcEnvironmentFile", field<&OcEnvironmentFile::name, read_opt_text>(k("name")),
    field<&OcEnvironmentFile::variables, read_opt_env_vars>(k("variables")));

} // namespace

std::expected<OcRequestFile, Error> request_file_from_text(std::string_view text) {
  return from_text<OcRequestFile>(text, record_of<request_file_fields>, true);
}

std::expected<OcRequestFile, Error> request_file_from_yaml(const YamlNode &node) {
  ReadContext ctx{Way::node, {}};
  return read_record(node, ctx, request_file_fields);
}

std::expected<CollectionRoot, Error> collection_root_from_text(std::string_view text) {
  return from_text<CollectionRoot>(text, record_of<collection_root_fields>);
}

std::expected<FolderFile, Error> folder_file_from_text(std::string_view text) {
  return from_text<FolderFile>(text, record_of<folder_file_fields>);
}

std::expected<RequestDefaultsFile, Error> request_defaults_file_from_text(std::string_view text) {
  return from_text<RequestDefaultsFile>(text, record_of<request_defaults_file_fields>);
}

std::expected<OcEnvironmentFile, Error> environment_file_from_text(std::string_view text) {
  return from_text<OcEnvironmentFile>(text, record_of<oc_environment_file_fields>);
}

} // namespace selvor::opencollection
