#include "domain/opencollection/data_folder_records.h"

#include "base/try.h"
#include "domain/opencollection/record_reading.h"

namespace selvor::opencollection {
namespace {

using namespace reading;
using yaml::YamlKind;

template <std::size_t N>
ReadResult<void> require(const std::array<bool, N> &seen,
                         std::initializer_list<std::pair<std::size_t, std::string_view>> fields) {
  for (const auto &[index, name] : fields) {
    if (!seen[index]) {
      return std::unexpected(yaml::missing_field(name));
    }
  }
  return {};
}

ReadResult<std::int64_t> read_i64(const YamlNode &v, ReadContext &ctx) {
  if (is_null(v)) {
    return ctx.fail(v, yaml::invalid_type(v, "i64"));
  }
  auto value = SELVOR_TRY(read_opt_i64(v, ctx));
  return *value;
}

ReadResult<std::optional<std::uint64_t>> read_opt_u64(const YamlNode &v, ReadContext &ctx) {
  if (is_null(v)) {
    return std::nullopt;
  }
  if (v.kind != YamlKind::integer) {
    return ctx.fail(v, yaml::invalid_type(v, "u64"));
  }
  if (v.negative || v.wide) {
    return ctx.fail(v, yaml::invalid_value(v, "u64"));
  }
  return v.magnitude;
}

ReadResult<std::uint32_t> read_u32(const YamlNode &v, ReadContext &ctx) {
  if (is_null(v)) {
    return ctx.fail(v, yaml::invalid_type(v, "u32"));
  }
  auto value = SELVOR_TRY(read_opt_u32(v, ctx));
  return *value;
}

template <class E> ReadResult<E> read_variant(const YamlNode &v, ReadContext &ctx) {
  if (!v.is_scalar()) {
    return ctx.fail(v, yaml::invalid_type(v, "a string"));
  }
  if (auto value = enum_from_text<E>(v.text)) {
    return *value;
  }
  std::string names;
  for (auto text : enum_texts<E>()) {
    names += (names.empty() ? "`" : ", `") + std::string(text) + "`";
  }
  return ctx.fail(
      v, yaml::yaml_error_from_message("unknown variant `{}`, expected one of {}", v.text, names));
}

ReadResult<OpenCollectionVar> read_var(const YamlNode &v, ReadContext &ctx) {
  static constexpr std::array keys{k("name"), k("value"), k("enabled"), k("secret")};
  return read_record<OpenCollectionVar>(
      v, ctx, "struct OpenCollectionVar",
      [&](const YamlNode &map, OpenCollectionVar &r) -> ReadResult<void> {
        auto seen = SELVOR_TRY(read_entries(
            map, ctx, keys, [&](std::size_t i, const YamlNode &value) -> ReadResult<void> {
              switch (i) {
              case 0:
                return store(r.name, value, ctx, read_text);
              case 1:
                return store(r.value, value, ctx, read_text);
              case 2:
                return store(r.enabled, value, ctx, read_bool);
              default:
                return store(r.secret, value, ctx, read_bool);
              }
            }));
        return require(seen, {{0, "name"}});
      });
}

ReadResult<std::vector<OpenCollectionVar>> read_vars(const YamlNode &v, ReadContext &ctx) {
  return read_list(v, ctx, read_var);
}

ReadResult<NamedInfo> read_named_info(const YamlNode &v, ReadContext &ctx) {
  static constexpr std::array keys{k("name")};
  return read_record<NamedInfo>(
      v, ctx, "struct NamedInfo", [&](const YamlNode &map, NamedInfo &r) -> ReadResult<void> {
        SELVOR_TRY(read_entries(map, ctx, keys, [&](std::size_t, const YamlNode &value) {
          return store(r.name, value, ctx, read_text);
        }));
        return {};
      });
}

ReadResult<std::optional<NamedInfo>> read_opt_named_info(const YamlNode &v, ReadContext &ctx) {
  if (is_null(v)) {
    return std::nullopt;
  }
  return SELVOR_TRY(read_named_info(v, ctx));
}

ReadResult<EntityExtension> read_entity(const YamlNode &v, ReadContext &ctx) {
  static constexpr std::array keys{k("id"), k("order")};
  return read_record<EntityExtension>(
      v, ctx, "struct EntityExtension",
      [&](const YamlNode &map, EntityExtension &r) -> ReadResult<void> {
        auto seen = SELVOR_TRY(read_entries(
            map, ctx, keys, [&](std::size_t i, const YamlNode &value) -> ReadResult<void> {
              return i == 0 ? store(r.id, value, ctx, read_text)
                            : store(r.order, value, ctx, read_i64);
            }));
        return require(seen, {{0, "id"}, {1, "order"}});
      });
}

ReadResult<EntityExtensions> read_extensions(const YamlNode &v, ReadContext &ctx) {
  static constexpr std::array keys{k("selvor")};
  return read_record<EntityExtensions>(
      v, ctx, "struct EntityExtensions",
      [&](const YamlNode &map, EntityExtensions &r) -> ReadResult<void> {
        auto seen =
            SELVOR_TRY(read_entries(map, ctx, keys, [&](std::size_t, const YamlNode &value) {
              return store(r.selvor, value, ctx, read_entity);
            }));
        return require(seen, {{0, "selvor"}});
      });
}

ReadResult<std::optional<LinkedManifestExtensions>> read_linked_extensions(const YamlNode &v,
                                                                           ReadContext &ctx) {
  static constexpr std::array keys{k("selvor")};
  if (is_null(v) && !v.is_empty_plain()) {
    return std::nullopt;
  }
  return SELVOR_TRY(read_record<LinkedManifestExtensions>(
      v, ctx, "struct LinkedManifestExtensions",
      [&](const YamlNode &map, LinkedManifestExtensions &r) -> ReadResult<void> {
        SELVOR_TRY(read_entries(map, ctx, keys,
                                [&](std::size_t, const YamlNode &value) -> ReadResult<void> {
                                  if (is_null(value)) {
                                    return {};
                                  }
                                  return store(r.selvor, value, ctx, read_entity);
                                }));
        return {};
      }));
}

ReadResult<RuntimeScript> read_runtime_script(const YamlNode &v, ReadContext &ctx) {
  static constexpr std::array keys{k("kind"), k("code"), k("syntax")};
  return read_record<RuntimeScript>(
      v, ctx, "struct RuntimeScript",
      [&](const YamlNode &map, RuntimeScript &r) -> ReadResult<void> {
        auto seen = SELVOR_TRY(read_entries(
            map, ctx, keys, [&](std::size_t i, const YamlNode &value) -> ReadResult<void> {
              switch (i) {
              case 0:
                return store(r.kind, value, ctx, read_variant<ScriptKind>);
              case 1:
                return store(r.code, value, ctx, read_text);
              default:
                return store(r.syntax, value, ctx, read_variant<ScriptSyntax>);
              }
            }));
        return require(seen, {{0, "kind"}, {1, "code"}});
      });
}

ReadResult<RuntimeAssertion> read_runtime_assertion(const YamlNode &v, ReadContext &ctx) {
  static constexpr std::array keys{k("expression"), k("operator"), k("value"), k("description"),
                                   k("disabled")};
  return read_record<RuntimeAssertion>(
      v, ctx, "struct RuntimeAssertion",
      [&](const YamlNode &map, RuntimeAssertion &r) -> ReadResult<void> {
        auto seen = SELVOR_TRY(read_entries(
            map, ctx, keys, [&](std::size_t i, const YamlNode &value) -> ReadResult<void> {
              switch (i) {
              case 0:
                return store(r.expression, value, ctx, read_text);
              case 1:
                return store(r.comparison, value, ctx, read_text);
              case 2:
                return store(r.value, value, ctx, read_opt_text);
              case 3:
                return store(r.description, value, ctx, read_text);
              default:
                return store(r.disabled, value, ctx, read_bool);
              }
            }));
        return require(seen, {{0, "expression"}, {1, "operator"}});
      });
}

ReadResult<RequestRuntime> read_request_runtime(const YamlNode &v, ReadContext &ctx) {
  static constexpr std::array keys{k("scripts"), k("assertions"), k("skip_inherited")};
  return read_record<RequestRuntime>(
      v, ctx, "struct RequestRuntime",
      [&](const YamlNode &map, RequestRuntime &r) -> ReadResult<void> {
        SELVOR_TRY(read_entries(
            map, ctx, keys, [&](std::size_t i, const YamlNode &value) -> ReadResult<void> {
              switch (i) {
              case 0:
                return store(r.scripts, value, ctx, [](const YamlNode &x, ReadContext &c) {
                  return read_list(x, c, read_runtime_script);
                });
              case 1:
                return store(r.assertions, value, ctx, [](const YamlNode &x, ReadContext &c) {
                  return read_list(x, c, read_runtime_assertion);
                });
              default:
                return store(r.skip_inherited, value, ctx, read_text_list);
              }
            }));
        return {};
      });
}

} // namespace

std::expected<CollectionFile, YamlError> collection_file_from_text(std::string_view text) {
  return from_text<CollectionFile>(text, [](const YamlNode &v, ReadContext &ctx) {
    static constexpr std::array keys{k("info"), k("variables"), k("runtime"), k("extensions")};
    return read_record<CollectionFile>(
        v, ctx, "struct CollectionFile",
        [&](const YamlNode &map, CollectionFile &r) -> ReadResult<void> {
          auto seen = SELVOR_TRY(read_entries(
              map, ctx, keys, [&](std::size_t i, const YamlNode &value) -> ReadResult<void> {
                switch (i) {
                case 0:
                  return store(r.info, value, ctx, read_opt_named_info);
                case 1:
                  return store(r.variables, value, ctx, read_vars);
                case 2:
                  return store(r.runtime, value, ctx, read_request_runtime);
                default:
                  return store(r.extensions, value, ctx, read_extensions);
                }
              }));
          return require(seen, {{3, "extensions"}});
        });
  });
}

std::expected<EnvironmentFile, YamlError> stored_environment_file_from_text(std::string_view text) {
  return from_text<EnvironmentFile>(text, [](const YamlNode &v, ReadContext &ctx) {
    static constexpr std::array keys{k("name"), k("variables"), k("extensions")};
    return read_record<EnvironmentFile>(
        v, ctx, "struct EnvironmentFile",
        [&](const YamlNode &map, EnvironmentFile &r) -> ReadResult<void> {
          auto seen = SELVOR_TRY(read_entries(
              map, ctx, keys, [&](std::size_t i, const YamlNode &value) -> ReadResult<void> {
                switch (i) {
                case 0:
                  return store(r.name, value, ctx, read_text);
                case 1:
                  return store(r.variables, value, ctx, read_vars);
                default:
                  return store(r.extensions, value, ctx, read_extensions);
                }
              }));
          return require(seen, {{2, "extensions"}});
        });
  });
}

std::expected<LinkedCollectionManifest, YamlError>
linked_collection_manifest_from_text(std::string_view text) {
  return from_text<LinkedCollectionManifest>(text, [](const YamlNode &v, ReadContext &ctx) {
    static constexpr std::array keys{k("info"), k("variables"), k("extensions")};
    return read_record<LinkedCollectionManifest>(
        v, ctx, "struct LinkedCollectionManifest",
        [&](const YamlNode &map, LinkedCollectionManifest &r) -> ReadResult<void> {
          SELVOR_TRY(read_entries(
              map, ctx, keys, [&](std::size_t i, const YamlNode &value) -> ReadResult<void> {
                switch (i) {
                case 0:
                  return store(r.info, value, ctx, read_opt_named_info);
                case 1:
                  return store(r.variables, value, ctx, read_vars);
                default:
                  return store(r.extensions, value, ctx, read_linked_extensions);
                }
              }));
          return {};
        });
  });
}

std::expected<EntityExtension, YamlError> entity_extension_from_node(const YamlNode &node) {
  ReadContext ctx{Way::node, {}};
  return read_entity(node, ctx);
}

std::expected<SnapshotExtension, YamlError> snapshot_extension_from_node(const YamlNode &node) {
  static constexpr std::array keys{k("kind"),       k("schema_version"), k("id"),
                                   k("sent_at_ms"), k("saved_at_ms"),    k("request_fingerprint"),
                                   k("response_id")};
  ReadContext ctx{Way::node, {}};
  return read_record<SnapshotExtension>(
      node, ctx, "struct SnapshotExtension",
      [&](const YamlNode &map, SnapshotExtension &r) -> ReadResult<void> {
        auto seen = SELVOR_TRY(read_entries(
            map, ctx, keys, [&](std::size_t i, const YamlNode &value) -> ReadResult<void> {
              switch (i) {
              case 0:
                return store(r.kind, value, ctx, read_text);
              case 1:
                return store(r.schema_version, value, ctx, read_u32);
              case 2:
                return store(r.id, value, ctx, read_text);
              case 3:
                return store(r.sent_at_ms, value, ctx, read_opt_u64);
              case 4:
                return store(r.saved_at_ms, value, ctx, read_opt_u64);
              case 5:
                return store(r.request_fingerprint, value, ctx, read_opt_text);
              default:
                return store(r.response_id, value, ctx, read_opt_text);
              }
            }));
        return require(seen, {{0, "kind"}, {1, "schema_version"}, {2, "id"}});
      });
}

std::expected<std::vector<OpenCollectionVar>, YamlError>
open_collection_vars_from_node(const YamlNode &node) {
  ReadContext ctx{Way::node, {}};
  return read_vars(node, ctx);
}

std::expected<RequestRuntime, YamlError> request_runtime_from_node(const YamlNode &node) {
  ReadContext ctx{Way::node, {}};
  return read_request_runtime(node, ctx);
}

} // namespace selvor::opencollection
