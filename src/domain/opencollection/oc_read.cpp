#include "domain/opencollection/oc_read.h"

#include "base/try.h"
#include "domain/opencollection/record_reading.h"

#include "domain/yaml/yaml_parse.h"
#include "domain/yaml/yaml_text.h"

#include <array>
#include <limits>

namespace selvor::opencollection {
namespace {

using namespace reading;
using yaml::YamlKind;

// ----- records -----

ReadResult<OcInfo> read_info(const YamlNode &v, ReadContext &ctx) {
  static constexpr std::array keys{k("name"), k("type"), k("seq")};
  return read_record<OcInfo>(
      v, ctx, "struct OcInfo", [&](const YamlNode &map, OcInfo &r) -> ReadResult<void> {
        SELVOR_TRY(read_entries(map, ctx, keys,
                                [&](std::size_t i, const YamlNode &value) -> ReadResult<void> {
                                  switch (i) {
                                  case 0:
                                    return store(r.name, value, ctx, read_opt_text);
                                  case 1:
                                    return store(r.type, value, ctx, read_opt_text);
                                  default:
                                    return store(r.seq, value, ctx, read_opt_i64);
                                  }
                                }));
        return {};
      });
}

ReadResult<OcNamedValue> read_named_value(const YamlNode &v, ReadContext &ctx) {
  static constexpr std::array keys{k("name"), k("value"), k("type"), k("description"),
                                   k("disabled")};
  return read_record<OcNamedValue>(
      v, ctx, "struct OcNamedValue", [&](const YamlNode &map, OcNamedValue &r) -> ReadResult<void> {
        SELVOR_TRY(read_entries(map, ctx, keys,
                                [&](std::size_t i, const YamlNode &value) -> ReadResult<void> {
                                  switch (i) {
                                  case 0:
                                    return store(r.name, value, ctx, read_text);
                                  case 1:
                                    return store(r.value, value, ctx, read_text);
                                  case 2:
                                    return store(r.type, value, ctx, read_opt_text);
                                  case 3:
                                    return store(r.description, value, ctx, read_text);
                                  default:
                                    return store(r.disabled, value, ctx, read_bool);
                                  }
                                }));
        return {};
      });
}

ReadResult<std::optional<OcBody>> read_body(const YamlNode &v, ReadContext &ctx) {
  static constexpr std::array keys{k("type", "mode"), k("data"), k("json"), k("text"), k("xml")};
  return read_opt_record<OcBody>(
      v, ctx, "struct OcBody", [&](const YamlNode &map, OcBody &r) -> ReadResult<void> {
        SELVOR_TRY(read_entries(map, ctx, keys,
                                [&](std::size_t i, const YamlNode &value) -> ReadResult<void> {
                                  switch (i) {
                                  case 0:
                                    return store(r.type, value, ctx, read_opt_text);
                                  case 1:
                                    r.data = read_any(value);
                                    return {};
                                  case 2:
                                    return store(r.json, value, ctx, read_opt_text);
                                  case 3:
                                    return store(r.text, value, ctx, read_opt_text);
                                  default:
                                    return store(r.xml, value, ctx, read_opt_text);
                                  }
                                }));
        return {};
      });
}

ReadResult<std::optional<OcSettings>> read_settings(const YamlNode &v, ReadContext &ctx) {
  static constexpr std::array keys{k("followRedirects", "follow_redirects"),
                                   k("maxRedirects", "max_redirects"),
                                   k("timeout"),
                                   k("verifySsl", "verify_ssl"),
                                   k("proxy"),
                                   k("encodeUrl", "encode_url")};
  return read_opt_record<OcSettings>(
      v, ctx, "struct OcSettings", [&](const YamlNode &map, OcSettings &r) -> ReadResult<void> {
        SELVOR_TRY(read_entries(map, ctx, keys,
                                [&](std::size_t i, const YamlNode &value) -> ReadResult<void> {
                                  switch (i) {
                                  case 0:
                                    return store(r.follow_redirects, value, ctx, read_opt_bool);
                                  case 1:
                                    return store(r.max_redirects, value, ctx, read_opt_u32);
                                  case 2:
                                    r.timeout = read_any(value);
                                    return {};
                                  case 3:
                                    return store(r.verify_ssl, value, ctx, read_opt_bool);
                                  case 4:
                                    return store(r.proxy, value, ctx, read_opt_text);
                                  default:
                                    return store(r.encode_url, value, ctx, read_opt_bool);
                                  }
                                }));
        return {};
      });
}

// ----- auth: always read from the value with its YAML kinds -----

template <class T, std::size_t N>
ReadResult<std::optional<T>>
read_auth_sub(const YamlNode &v, ReadContext &ctx, std::string_view name,
              const std::array<Key, N> &keys,
              ReadResult<void> (*field)(T &, std::size_t, const YamlNode &, ReadContext &)) {
  return read_opt_record<T>(v, ctx, name, [&](const YamlNode &map, T &r) -> ReadResult<void> {
    SELVOR_TRY(read_entries(map, ctx, keys, [&](std::size_t i, const YamlNode &value) {
      return field(r, i, value, ctx);
    }));
    return {};
  });
}

ReadResult<OcOAuth2Param> read_oauth2_param(const YamlNode &v, ReadContext &ctx) {
  static constexpr std::array keys{k("name"), k("value"), k("placement"), k("disabled")};
  return read_record<OcOAuth2Param>(
      v, ctx, "struct OcOAuth2Param",
      [&](const YamlNode &map, OcOAuth2Param &r) -> ReadResult<void> {
        SELVOR_TRY(read_entries(map, ctx, keys,
                                [&](std::size_t i, const YamlNode &value) -> ReadResult<void> {
                                  switch (i) {
                                  case 0:
                                    return store(r.name, value, ctx, read_opt_text);
                                  case 1:
                                    return store(r.value, value, ctx, read_opt_text);
                                  case 2:
                                    return store(r.placement, value, ctx, read_opt_text);
                                  default:
                                    return store(r.disabled, value, ctx, read_bool);
                                  }
                                }));
        return {};
      });
}

ReadResult<std::vector<OcOAuth2Param>> read_oauth2_params(const YamlNode &v, ReadContext &ctx) {
  if (!v.is_sequence()) {
    return ctx.fail(v, yaml::invalid_type(v, "a sequence"));
  }
  return read_list(v, ctx, read_oauth2_param);
}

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
  case AuthField::credentials: {
    static constexpr std::array keys{k("clientId"), k("clientSecret"), k("placement")};
    return store(r.credentials, value, ctx, [](const YamlNode &v, ReadContext &c) {
      return read_auth_sub<OcOAuth2Credentials>(
          v, c, "struct OcOAuth2Credentials", keys,
          [](OcOAuth2Credentials &s, std::size_t j, const YamlNode &x,
             ReadContext &cc) -> ReadResult<void> {
            auto &field = j == 0 ? s.client_id : j == 1 ? s.client_secret : s.placement;
            return store(field, x, cc, read_opt_text);
          });
    });
  }
  case AuthField::resource_owner: {
    static constexpr std::array keys{k("username"), k("password")};
    return store(r.resource_owner, value, ctx, [](const YamlNode &v, ReadContext &c) {
      return read_auth_sub<OcOAuth2ResourceOwner>(
          v, c, "struct OcOAuth2ResourceOwner", keys,
          [](OcOAuth2ResourceOwner &s, std::size_t j, const YamlNode &x,
             ReadContext &cc) -> ReadResult<void> {
            return store(j == 0 ? s.username : s.password, x, cc, read_opt_text);
          });
    });
  }
  case AuthField::token_config: {
    static constexpr std::array keys{k("placement"), k("source")};
    return store(r.token_config, value, ctx, [](const YamlNode &v, ReadContext &c) {
      return read_auth_sub<OcOAuth2TokenConfig>(
          v, c, "struct OcOAuth2TokenConfig", keys,
          [](OcOAuth2TokenConfig &s, std::size_t j, const YamlNode &x,
             ReadContext &cc) -> ReadResult<void> {
            if (j == 1) {
              return store(s.source, x, cc, read_opt_text);
            }
            static constexpr std::array place_keys{k("header"), k("query")};
            return store(s.placement, x, cc, [](const YamlNode &pv, ReadContext &pc) {
              return read_auth_sub<OcOAuth2TokenPlacement>(
                  pv, pc, "struct OcOAuth2TokenPlacement", place_keys,
                  [](OcOAuth2TokenPlacement &p, std::size_t m, const YamlNode &y,
                     ReadContext &yc) -> ReadResult<void> {
                    return store(m == 0 ? p.header : p.query, y, yc, read_opt_text);
                  });
            });
          });
    });
  }
  case AuthField::settings: {
    static constexpr std::array keys{k("autoFetchToken"), k("autoRefreshToken")};
    return store(r.settings, value, ctx, [](const YamlNode &v, ReadContext &c) {
      return read_auth_sub<OcOAuth2Settings>(
          v, c, "struct OcOAuth2Settings", keys,
          [](OcOAuth2Settings &s, std::size_t j, const YamlNode &x,
             ReadContext &cc) -> ReadResult<void> {
            return store(j == 0 ? s.auto_fetch_token : s.auto_refresh_token, x, cc, read_opt_bool);
          });
    });
  }
  case AuthField::additional_parameters: {
    static constexpr std::array keys{k("authorizationRequest"), k("accessTokenRequest"),
                                     k("refreshTokenRequest")};
    return store(r.additional_parameters, value, ctx, [](const YamlNode &v, ReadContext &c) {
      return read_auth_sub<OcOAuth2AdditionalParameters>(
          v, c, "struct OcOAuth2AdditionalParameters", keys,
          [](OcOAuth2AdditionalParameters &s, std::size_t j, const YamlNode &x,
             ReadContext &cc) -> ReadResult<void> {
            auto &list = j == 0   ? s.authorization_request
                         : j == 1 ? s.access_token_request
                                  : s.refresh_token_request;
            return store(list, x, cc, read_oauth2_params);
          });
    });
  }
  default:
    return store(r.texts[i], value, ctx, read_opt_text);
  }
}

ReadResult<std::optional<OcAuth>> read_auth(const YamlNode &v, ReadContext &ctx) {
  if (is_null(v)) {
    return std::nullopt;
  }
  if (v.is_string()) {
    return OcAuth{v.text, nullptr};
  }
  ReadContext inner{Way::node, {}};
  auto config = read_record<OcAuthConfig>(
      v, inner, "struct OcAuthConfig",
      [&](const YamlNode &map, OcAuthConfig &r) -> ReadResult<void> {
        if (!v.is_mapping()) {
          return std::unexpected(yaml::invalid_type(v, "struct OcAuthConfig"));
        }
        SELVOR_TRY(read_entries(map, inner, auth_keys, [&](std::size_t i, const YamlNode &value) {
          return read_auth_field(r, i, value, inner);
        }));
        if (!r.text(AuthField::type)) {
          return std::unexpected(yaml::missing_field("type"));
        }
        return {};
      });
  if (!config) {
    return ctx.fail(
        v, yaml::yaml_error_from_message("data did not match any variant of untagged enum OcAuth"));
  }
  return OcAuth{std::nullopt, std::make_shared<const OcAuthConfig>(std::move(*config))};
}

ReadResult<std::optional<OcHttp>> read_http(const YamlNode &v, ReadContext &ctx) {
  static constexpr std::array keys{k("method"),  k("url"),  k("params"),
                                   k("headers"), k("body"), k("auth")};
  return read_opt_record<OcHttp>(
      v, ctx, "struct OcHttp", [&](const YamlNode &map, OcHttp &r) -> ReadResult<void> {
        SELVOR_TRY(read_entries(
            map, ctx, keys, [&](std::size_t i, const YamlNode &value) -> ReadResult<void> {
              switch (i) {
              case 0:
                return store(r.method, value, ctx, read_text);
              case 1:
                return store(r.url, value, ctx, read_text);
              case 2:
                return store(r.params, value, ctx, [](const YamlNode &x, ReadContext &c) {
                  return read_list(x, c, read_named_value);
                });
              case 3:
                return store(r.headers, value, ctx, [](const YamlNode &x, ReadContext &c) {
                  return read_list(x, c, read_named_value);
                });
              case 4:
                return store(r.body, value, ctx, read_body);
              default:
                return store(r.auth, value, ctx, read_auth);
              }
            }));
        return {};
      });
}

// ----- runtime -----

ReadResult<OcScript> read_script(const YamlNode &v, ReadContext &ctx) {
  static constexpr std::array keys{k("type"), k("code"), k("syntax")};
  return read_record<OcScript>(
      v, ctx, "struct OcScript", [&](const YamlNode &map, OcScript &r) -> ReadResult<void> {
        SELVOR_TRY(read_entries(
            map, ctx, keys, [&](std::size_t i, const YamlNode &value) -> ReadResult<void> {
              return store(i == 0 ? r.type : i == 1 ? r.code : r.syntax, value, ctx, read_text);
            }));
        return {};
      });
}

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
    auto script = read_script(item, node_ctx);
    if (!script) {
      return std::unexpected(yaml::yaml_error_from_display(script.error()));
    }
    scripts.push_back(std::move(*script));
  }
  return scripts;
}

ReadResult<OcAssertion> read_assertion(const YamlNode &v, ReadContext &ctx) {
  static constexpr std::array keys{k("expression"), k("operator"), k("value"), k("description"),
                                   k("disabled")};
  return read_record<OcAssertion>(
      v, ctx, "struct OcAssertion", [&](const YamlNode &map, OcAssertion &r) -> ReadResult<void> {
        SELVOR_TRY(read_entries(map, ctx, keys,
                                [&](std::size_t i, const YamlNode &value) -> ReadResult<void> {
                                  switch (i) {
                                  case 0:
                                    return store(r.expression, value, ctx, read_text);
                                  case 1:
                                    return store(r.comparison, value, ctx, read_text);
                                  case 2:
                                    r.value = read_any(value);
                                    return {};
                                  case 3:
                                    return store(r.description, value, ctx, read_text);
                                  default:
                                    return store(r.disabled, value, ctx, read_bool);
                                  }
                                }));
        return {};
      });
}

ReadResult<OcAction> read_action(const YamlNode &v, ReadContext &ctx) {
  static constexpr std::array keys{k("type"), k("phase"), k("selector"), k("variable"),
                                   k("disabled")};
  static constexpr std::array selector_keys{k("expression"), k("method")};
  static constexpr std::array variable_keys{k("name"), k("scope")};
  return read_record<OcAction>(
      v, ctx, "struct OcAction", [&](const YamlNode &map, OcAction &r) -> ReadResult<void> {
        SELVOR_TRY(read_entries(
            map, ctx, keys, [&](std::size_t i, const YamlNode &value) -> ReadResult<void> {
              switch (i) {
              case 0:
                return store(r.type, value, ctx, read_text);
              case 1:
                return store(r.phase, value, ctx, read_opt_text);
              case 2:
                return store(r.selector, value, ctx, [](const YamlNode &x, ReadContext &c) {
                  return read_auth_sub<OcActionSelector>(
                      x, c, "struct OcActionSelector", selector_keys,
                      [](OcActionSelector &s, std::size_t j, const YamlNode &y,
                         ReadContext &cc) -> ReadResult<void> {
                        return j == 0 ? store(s.expression, y, cc, read_text)
                                      : store(s.method, y, cc, read_opt_text);
                      });
                });
              case 3:
                return store(r.variable, value, ctx, [](const YamlNode &x, ReadContext &c) {
                  return read_auth_sub<OcActionVariable>(
                      x, c, "struct OcActionVariable", variable_keys,
                      [](OcActionVariable &s, std::size_t j, const YamlNode &y,
                         ReadContext &cc) -> ReadResult<void> {
                        return j == 0 ? store(s.name, y, cc, read_text)
                                      : store(s.scope, y, cc, read_opt_text);
                      });
                });
              default:
                return store(r.disabled, value, ctx, read_bool);
              }
            }));
        return {};
      });
}

ReadResult<OcEnvVar> read_env_var(const YamlNode &v, ReadContext &ctx) {
  static constexpr std::array keys{k("name"), k("value"), k("enabled"), k("secret")};
  return read_record<OcEnvVar>(
      v, ctx, "struct OcEnvVar", [&](const YamlNode &map, OcEnvVar &r) -> ReadResult<void> {
        SELVOR_TRY(read_entries(map, ctx, keys,
                                [&](std::size_t i, const YamlNode &value) -> ReadResult<void> {
                                  switch (i) {
                                  case 0:
                                    return store(r.name, value, ctx, read_opt_text);
                                  case 1:
                                    r.value = read_any(value);
                                    return {};
                                  case 2:
                                    return store(r.enabled, value, ctx, read_opt_bool);
                                  default:
                                    return store(r.secret, value, ctx, read_opt_bool);
                                  }
                                }));
        return {};
      });
}

ReadResult<std::vector<OcEnvVar>> read_env_vars(const YamlNode &v, ReadContext &ctx) {
  return read_list(v, ctx, read_env_var);
}

ReadResult<OcRuntime> read_runtime_record(const YamlNode &v, ReadContext &ctx) {
  static constexpr std::array keys{k("scripts"), k("assertions"), k("variables"), k("actions"),
                                   k("skipInherited")};
  return read_record<OcRuntime>(
      v, ctx, "struct OcRuntime", [&](const YamlNode &map, OcRuntime &r) -> ReadResult<void> {
        SELVOR_TRY(read_entries(
            map, ctx, keys, [&](std::size_t i, const YamlNode &value) -> ReadResult<void> {
              switch (i) {
              case 0:
                return store(r.scripts, value, ctx, read_scripts);
              case 1:
                return store(r.assertions, value, ctx, [](const YamlNode &x, ReadContext &c) {
                  return read_list(x, c, read_assertion);
                });
              case 2:
                return store(r.variables, value, ctx, read_env_vars);
              case 3:
                return store(r.actions, value, ctx, [](const YamlNode &x, ReadContext &c) {
                  return read_list(x, c, read_action);
                });
              default:
                return store(r.skip_inherited, value, ctx, read_text_list);
              }
            }));
        return {};
      });
}

ReadResult<std::optional<OcRuntime>> read_opt_runtime(const YamlNode &v, ReadContext &ctx) {
  if (is_null(v)) {
    return std::nullopt;
  }
  if (!v.is_mapping()) {
    return ctx.fail(v, yaml::invalid_type(v, "struct OcRuntime"));
  }
  return SELVOR_TRY(read_runtime_record(v, ctx));
}

ReadResult<std::optional<OcRequestDefaults>> read_request_defaults(const YamlNode &v,
                                                                   ReadContext &ctx) {
  static constexpr std::array keys{k("auth"), k("variables"), k("runtime")};
  return read_opt_record<OcRequestDefaults>(
      v, ctx, "struct OcRequestDefaults",
      [&](const YamlNode &map, OcRequestDefaults &r) -> ReadResult<void> {
        SELVOR_TRY(read_entries(map, ctx, keys,
                                [&](std::size_t i, const YamlNode &value) -> ReadResult<void> {
                                  switch (i) {
                                  case 0:
                                    return store(r.auth, value, ctx, read_auth);
                                  case 1:
                                    return store(r.variables, value, ctx, read_env_vars);
                                  default:
                                    return store(r.runtime, value, ctx, read_opt_runtime);
                                  }
                                }));
        return {};
      });
}

ReadResult<OcRequestFile> read_request_file(const YamlNode &v, ReadContext &ctx) {
  static constexpr std::array keys{k("info"), k("http"), k("settings"), k("runtime"),
                                   k("examples")};
  return read_record<OcRequestFile>(
      v, ctx, "struct OcRequestFile",
      [&](const YamlNode &map, OcRequestFile &r) -> ReadResult<void> {
        SELVOR_TRY(read_entries(
            map, ctx, keys, [&](std::size_t i, const YamlNode &value) -> ReadResult<void> {
              switch (i) {
              case 0:
                return store(r.info, value, ctx, read_info);
              case 1:
                return store(r.http, value, ctx, read_http);
              case 2:
                return store(r.settings, value, ctx, read_settings);
              case 3:
                return store(r.runtime, value, ctx, read_opt_runtime);
              default:
                return store(r.examples, value, ctx, [](const YamlNode &x, ReadContext &c) {
                  return read_list(x, c,
                                   [](const YamlNode &item, ReadContext &) -> ReadResult<YamlNode> {
                                     return item;
                                   });
                });
              }
            }));
        return {};
      });
}

} // namespace

std::expected<OcRequestFile, YamlError> request_file_from_text(std::string_view text) {
  return from_text<OcRequestFile>(text, read_request_file, true);
}

std::expected<OcRequestFile, YamlError> request_file_from_yaml(const YamlNode &node) {
  ReadContext ctx{Way::node, {}};
  return read_request_file(node, ctx);
}

std::expected<OcRuntime, YamlError> oc_runtime_from_node(const YamlNode &node) {
  ReadContext ctx{Way::node, {}};
  return read_runtime_record(node, ctx);
}

std::expected<CollectionRoot, YamlError> collection_root_from_text(std::string_view text) {
  return from_text<CollectionRoot>(text, [](const YamlNode &v, ReadContext &ctx) {
    static constexpr std::array keys{k("info"), k("request"), k("variables"), k("runtime")};
    static constexpr std::array info_keys{k("name")};
    return read_record<CollectionRoot>(
        v, ctx, "struct CollectionRoot",
        [&](const YamlNode &map, CollectionRoot &r) -> ReadResult<void> {
          SELVOR_TRY(read_entries(
              map, ctx, keys, [&](std::size_t i, const YamlNode &value) -> ReadResult<void> {
                switch (i) {
                case 0:
                  return store(r.info, value, ctx, [](const YamlNode &x, ReadContext &c) {
                    return read_auth_sub<CollectionInfo>(
                        x, c, "struct CollectionInfo", info_keys,
                        [](CollectionInfo &s, std::size_t, const YamlNode &y, ReadContext &cc)
                            -> ReadResult<void> { return store(s.name, y, cc, read_opt_text); });
                  });
                case 1:
                  return store(r.request, value, ctx, read_request_defaults);
                case 2:
                  return store(r.variables, value, ctx, read_env_vars);
                default:
                  return store(r.runtime, value, ctx, read_opt_runtime);
                }
              }));
          return {};
        });
  });
}

std::expected<FolderFile, YamlError> folder_file_from_text(std::string_view text) {
  return from_text<FolderFile>(text, [](const YamlNode &v, ReadContext &ctx) {
    static constexpr std::array keys{k("info"), k("request"), k("variables"), k("runtime")};
    return read_record<FolderFile>(
        v, ctx, "struct FolderFile", [&](const YamlNode &map, FolderFile &r) -> ReadResult<void> {
          SELVOR_TRY(read_entries(map, ctx, keys,
                                  [&](std::size_t i, const YamlNode &value) -> ReadResult<void> {
                                    switch (i) {
                                    case 0:
                                      return store(r.info, value, ctx, read_info);
                                    case 1:
                                      return store(r.request, value, ctx, read_request_defaults);
                                    case 2:
                                      return store(r.variables, value, ctx, read_env_vars);
                                    default:
                                      return store(r.runtime, value, ctx, read_opt_runtime);
                                    }
                                  }));
          return {};
        });
  });
}

std::expected<RequestDefaultsFile, YamlError>
request_defaults_file_from_text(std::string_view text) {
  return from_text<RequestDefaultsFile>(text, [](const YamlNode &v, ReadContext &ctx) {
    static constexpr std::array keys{k("request")};
    return read_record<RequestDefaultsFile>(
        v, ctx, "struct RequestDefaultsFile",
        [&](const YamlNode &map, RequestDefaultsFile &r) -> ReadResult<void> {
          SELVOR_TRY(read_entries(map, ctx, keys,
                                  [&](std::size_t, const YamlNode &value) -> ReadResult<void> {
                                    return store(r.request, value, ctx, read_request_defaults);
                                  }));
          return {};
        });
  });
}

std::expected<OcEnvironmentFile, YamlError> environment_file_from_text(std::string_view text) {
  return from_text<OcEnvironmentFile>(text, [](const YamlNode &v, ReadContext &ctx) {
    static constexpr std::array keys{k("name"), k("variables")};
    return read_record<OcEnvironmentFile>(
        v, ctx, "struct OcEnvironmentFile",
        [&](const YamlNode &map, OcEnvironmentFile &r) -> ReadResult<void> {
          SELVOR_TRY(read_entries(map, ctx, keys,
                                  [&](std::size_t i, const YamlNode &value) -> ReadResult<void> {
                                    if (i == 0) {
                                      return store(r.name, value, ctx, read_opt_text);
                                    }
                                    if (is_null(value)) {
                                      r.variables.reset();
                                      return {};
                                    }
                                    return store(r.variables, value, ctx, read_env_vars);
                                  }));
          return {};
        });
  });
}

} // namespace selvor::opencollection
