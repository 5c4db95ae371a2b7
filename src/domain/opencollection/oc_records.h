#pragma once

#include "domain/yaml/yaml_node.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The records of collection files as they are read: they keep what the file says; texts that
// name kinds, schemes or phases are not checked here. "Any value" fields keep the YAML node.
namespace selvor::opencollection {

using yaml::YamlNode;

struct OcInfo {
  std::optional<std::string> name;
  std::optional<std::string> type;
  std::optional<std::int64_t> seq;
  bool operator==(const OcInfo &) const = default;
};

struct OcNamedValue {
  std::string name;
  std::string value;
  std::optional<std::string> type;
  std::string description;
  bool disabled = false;
  bool operator==(const OcNamedValue &) const = default;
};

struct OcBody {
  std::optional<std::string> type; // also written `mode`
  std::optional<YamlNode> data;
  std::optional<std::string> json;
  std::optional<std::string> text;
  std::optional<std::string> xml;
  bool operator==(const OcBody &) const = default;
};

struct OcSettings {
  std::optional<bool> follow_redirects;
  std::optional<std::uint32_t> max_redirects;
  std::optional<YamlNode> timeout;
  std::optional<bool> verify_ssl;
  std::optional<std::string> proxy;
  std::optional<bool> encode_url;
  std::optional<bool> send_get_body;
  bool operator==(const OcSettings &) const = default;
};

struct OcOAuth2Credentials {
  std::optional<std::string> client_id;
  std::optional<std::string> client_secret;
  std::optional<std::string> placement;
  bool operator==(const OcOAuth2Credentials &) const = default;
};

struct OcOAuth2ResourceOwner {
  std::optional<std::string> username;
  std::optional<std::string> password;
  bool operator==(const OcOAuth2ResourceOwner &) const = default;
};

struct OcOAuth2TokenPlacement {
  std::optional<std::string> header;
  std::optional<std::string> query;
  bool operator==(const OcOAuth2TokenPlacement &) const = default;
};

struct OcOAuth2TokenConfig {
  std::optional<OcOAuth2TokenPlacement> placement;
  std::optional<std::string> source;
  bool operator==(const OcOAuth2TokenConfig &) const = default;
};

struct OcOAuth2Settings {
  std::optional<bool> auto_fetch_token;
  std::optional<bool> auto_refresh_token;
  bool operator==(const OcOAuth2Settings &) const = default;
};

struct OcOAuth2Param {
  std::optional<std::string> name;
  std::optional<std::string> value;
  std::optional<std::string> placement;
  bool disabled = false;
  bool operator==(const OcOAuth2Param &) const = default;
};

struct OcOAuth2AdditionalParameters {
  std::vector<OcOAuth2Param> authorization_request;
  std::vector<OcOAuth2Param> access_token_request;
  std::vector<OcOAuth2Param> refresh_token_request;
  bool operator==(const OcOAuth2AdditionalParameters &) const = default;
};

// The fields of an auth mapping, by their number in the key table.
enum class AuthField : std::uint8_t {
  type,
  username,
  password,
  domain,
  token,
  key,
  value,
  placement,
  grant_type,
  flow,
  authorization_url,
  access_token_url,
  refresh_token_url,
  callback_url,
  client_id,
  client_secret,
  scope,
  state,
  pkce,
  credentials_placement,
  credentials,
  resource_owner,
  token_config,
  settings,
  additional_parameters,
  aws_access_key,
  aws_secret_key,
  aws_session_token,
  aws_region,
  aws_service,
  aws_profile_name,
  consumer_key,
  consumer_secret,
  access_token,
  token_secret,
  signature_method,
  realm,
  verifier,
  private_key,
  timestamp,
  nonce,
  version,
  include_body_hash,
  client_token,
  base_url,
  headers_to_sign,
  max_body_size,
  count
};

// The mapping form of an `auth` block: one flat record over every scheme.
struct OcAuthConfig {
  static constexpr std::size_t field_count = static_cast<std::size_t>(AuthField::count);
  // Text fields; absent when not written.
  std::array<std::optional<std::string>, field_count> texts;
  // Any-value fields (pkce, private_key, include_body_hash, max_body_size).
  std::array<std::optional<YamlNode>, field_count> values;
  std::optional<OcOAuth2Credentials> credentials;
  std::optional<OcOAuth2ResourceOwner> resource_owner;
  std::optional<OcOAuth2TokenConfig> token_config;
  std::optional<OcOAuth2Settings> settings;
  std::optional<OcOAuth2AdditionalParameters> additional_parameters;

  const std::optional<std::string> &text(AuthField field) const {
    return texts[static_cast<std::size_t>(field)];
  }
  const std::optional<YamlNode> &value(AuthField field) const {
    return values[static_cast<std::size_t>(field)];
  }
  bool operator==(const OcAuthConfig &) const = default;
};

// `auth`: a text ("inherit", ...) or a mapping. The mapping form is large and rare, so it
// is kept apart; records are not changed after reading, so copies may share it.
// A block or field that could not be read is left out and told in `problems` (each a message
// with its path), so that one bad auth field costs the request nothing else; with neither text
// nor config the block gave nothing.
struct OcAuth {
  std::optional<std::string> text;
  std::shared_ptr<const OcAuthConfig> config;
  std::vector<std::string> problems;
  bool operator==(const OcAuth &other) const {
    return text == other.text &&
           (config == other.config || (config && other.config && *config == *other.config)) &&
           problems == other.problems;
  }
};

struct OcHttp {
  std::string method = "GET";
  std::string url;
  std::vector<OcNamedValue> params;
  std::vector<OcNamedValue> headers;
  std::optional<OcBody> body;
  std::optional<OcAuth> auth;
  bool operator==(const OcHttp &) const = default;
};

struct OcScript {
  std::string type;
  std::string code;
  std::string syntax;
  bool operator==(const OcScript &) const = default;
};

struct OcAssertion {
  std::string expression;
  std::string comparison;
  std::optional<YamlNode> value;
  std::string description;
  bool disabled = false;
  bool operator==(const OcAssertion &) const = default;
};

struct OcActionSelector {
  std::string expression;
  std::optional<std::string> method;
  bool operator==(const OcActionSelector &) const = default;
};

struct OcActionVariable {
  std::string name;
  std::optional<std::string> scope;
  bool operator==(const OcActionVariable &) const = default;
};

struct OcAction {
  std::string type;
  std::optional<std::string> phase;
  std::optional<OcActionSelector> selector;
  std::optional<OcActionVariable> variable;
  bool disabled = false;
  bool operator==(const OcAction &) const = default;
};

// The lenient variable row.
struct OcEnvVar {
  std::optional<std::string> name;
  std::optional<YamlNode> value;
  std::optional<bool> enabled;
  std::optional<bool> secret;
  bool operator==(const OcEnvVar &) const = default;
};

struct OcRuntime {
  std::vector<OcScript> scripts;
  std::vector<OcAssertion> assertions;
  std::vector<OcEnvVar> variables;
  std::vector<OcAction> actions;
  std::vector<std::string> skip_inherited;
  bool operator==(const OcRuntime &) const = default;
};

struct OcRequestFile {
  OcInfo info;
  std::optional<OcHttp> http;
  std::optional<OcSettings> settings;
  std::optional<OcRuntime> runtime;
  std::vector<YamlNode> examples;
  bool operator==(const OcRequestFile &) const = default;
};

struct OcRequestDefaults {
  std::optional<OcAuth> auth;
  std::vector<OcEnvVar> variables;
  std::optional<OcRuntime> runtime;
  // Scripts other clients write straight under `request`.
  std::vector<OcScript> scripts;
  bool operator==(const OcRequestDefaults &) const = default;
};

struct CollectionInfo {
  std::optional<std::string> name;
  bool operator==(const CollectionInfo &) const = default;
};

// opencollection.yml
struct CollectionRoot {
  std::optional<CollectionInfo> info;
  std::optional<OcRequestDefaults> request;
  std::vector<OcEnvVar> variables;
  std::optional<OcRuntime> runtime;
  bool operator==(const CollectionRoot &) const = default;
};

// folder.yml
struct FolderFile {
  OcInfo info;
  std::optional<OcRequestDefaults> request;
  std::vector<OcEnvVar> variables;
  std::optional<OcRuntime> runtime;
  bool operator==(const FolderFile &) const = default;
};

// Only the `request` block of a collection or folder file.
struct RequestDefaultsFile {
  std::optional<OcRequestDefaults> request;
  bool operator==(const RequestDefaultsFile &) const = default;
};

// A file under environments/.
struct OcEnvironmentFile {
  std::optional<std::string> name;
  std::optional<std::vector<OcEnvVar>> variables;
  bool operator==(const OcEnvironmentFile &) const = default;
};

} // namespace selvor::opencollection
