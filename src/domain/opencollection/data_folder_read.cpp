/*
 * Turns YAML into the typed records of the data folder, either from a whole file's text or from a
 * node already parsed. Each record has a constexpr table that ties a YAML key to a struct member
 * and to the function that reads it, and larger tables nest smaller ones through `record_of` and
 * `list_of`. The public functions at the end only pick a table and an entry point: `from_text` for
 * whole files, `read_record` or a list reader for nodes. Failures go through the `ReadContext`
 * handed down to every reader, and come back as the error of the result.
 */
#include "domain/opencollection/data_folder_records.h"

#include "base/try.h"
#include "domain/opencollection/record_reading.h"

namespace selvor::opencollection {
namespace {

using namespace reading;
using yaml::YamlKind;

// Null is refused before delegating, because `read_opt_i64` returns an optional that is
// dereferenced without another check.
ReadResult<std::int64_t> read_i64(const YamlNode &v, ReadContext &ctx) {
  if (is_null(v)) {
    return ctx.fail(v, yaml::invalid_type(v, "i64"));
  }
  auto value = SELVOR_TRY(read_opt_i64(v, ctx));
  return *value;
}

// Null reads as no value, which suits keys that may be left empty. A quoted "5" is a string node
// and fails as a wrong type, while -5 is an integer node and fails as a wrong value.
ReadResult<std::optional<std::uint64_t>> read_opt_u64(const YamlNode &v, ReadContext &ctx) {
  if (is_null(v)) {
    return std::nullopt;
  }
  if (v.kind != YamlKind::integer) {
    return ctx.fail(v, yaml::invalid_type(v, "u64"));
  }
  // `magnitude` holds no sign, so without this check -5 would be returned as 5.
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

// Matches a scalar's text against the texts of enum `E`. For `!tests` with no text, the tag is six
// characters long and `substr(1)` drops the `!`, leaving `tests`. A lone `!` fails the size check,
// so the empty text is looked up instead.
template <class E> ReadResult<E> read_variant(const YamlNode &v, ReadContext &ctx) {
  if (!v.is_scalar()) {
    return ctx.fail(v, yaml::invalid_type(v, "a string"));
  }
  // A tag with nothing after it names the variant too (`kind: !tests`).
  const std::string_view name = v.is_tagged() && v.text.empty() && v.tag.size() > 1
                                    ? std::string_view(v.tag).substr(1)
                                    : std::string_view(v.text);
  if (auto value = enum_from_text<E>(name)) {
    return *value;
  }
  // Built only on failure: two texts a and b give "`a`, `b`" in the message.
  std::string names;
  for (auto text : enum_texts<E>()) {
    names += (names.empty() ? "`" : ", `") + std::string(text) + "`";
  }
  return ctx.fail(
      v, yaml::yaml_error_from_message("unknown variant `{}`, expected one of {}", name, names));
}

constexpr auto var_fields = record_fields<OpenCollectionVar>(
    "struct OpenCollectionVar", field<&OpenCollectionVar::name, read_text>(k("name"), required),
    field<&OpenCollectionVar::value, read_text>(k("value")),
    field<&OpenCollectionVar::enabled, read_bool>(k("enabled")),
    field<&OpenCollectionVar::secret, read_bool>(k("secret")));

// Shared by collection files, environment files and `open_collection_vars_from_node`, so a change
// to the row table reaches all three.
constexpr auto read_vars = list_of<record_of<var_fields>>;

constexpr auto named_info_fields =
    record_fields<NamedInfo>("struct NamedInfo", field<&NamedInfo::name, read_text>(k("name")));

ReadResult<std::optional<NamedInfo>> read_opt_named_info(const YamlNode &v, ReadContext &ctx) {
  if (is_null(v)) {
    return std::nullopt;
  }
  return SELVOR_TRY(read_record(v, ctx, named_info_fields));
}

// `order` goes through `read_i64`, so an explicit null is an error and does not become the
// struct's 0.
constexpr auto entity_fields = record_fields<EntityExtension>(
    "struct EntityExtension", field<&EntityExtension::id, read_text>(k("id"), required),
    field<&EntityExtension::order, read_i64>(k("order"), required));

constexpr auto extensions_fields = record_fields<EntityExtensions>(
    "struct EntityExtensions",
    field<&EntityExtensions::selvor, record_of<entity_fields>>(k("selvor"), required));

constexpr auto runtime_script_fields = record_fields<RuntimeScript>(
    "struct RuntimeScript",
    field<&RuntimeScript::kind, read_variant<ScriptKind>>(k("kind"), required),
    field<&RuntimeScript::code, read_text>(k("code"), required),
    field<&RuntimeScript::syntax, read_variant<ScriptSyntax>>(k("syntax")));

constexpr auto runtime_assertion_fields =
    assertion_fields<RuntimeAssertion, read_opt_text>("struct RuntimeAssertion", required);

// Serves both as the `runtime` block nested in a collection file and as a block read on its own.
constexpr auto request_runtime_fields = record_fields<RequestRuntime>(
    "struct RequestRuntime",
    field<&RequestRuntime::scripts, list_of<record_of<runtime_script_fields>>>(k("scripts")),
    field<&RequestRuntime::assertions, list_of<record_of<runtime_assertion_fields>>>(
        k("assertions")),
    field<&RequestRuntime::skip_inherited, read_text_list>(k("skip_inherited")));

constexpr auto collection_file_fields = record_fields<CollectionFile>(
    "struct CollectionFile", field<&CollectionFile::info, read_opt_named_info>(k("info")),
    field<&CollectionFile::variables, read_vars>(k("variables")),
    field<&CollectionFile::runtime, record_of<request_runtime_fields>>(k("runtime")),
    field<&CollectionFile::extensions, record_of<extensions_fields>>(k("extensions"), required));

constexpr auto environment_file_fields = record_fields<EnvironmentFile>(
    "struct EnvironmentFile", field<&EnvironmentFile::name, read_text>(k("name")),
    field<&EnvironmentFile::variables, read_vars>(k("variables")),
    field<&EnvironmentFile::extensions, record_of<extensions_fields>>(k("extensions"), required));

// `kind` is read as plain text, not through `read_variant`, so an unfamiliar kind does not fail
// here. Both times accept null as absent but refuse negative numbers.
constexpr auto snapshot_fields = record_fields<SnapshotExtension>(
    "struct SnapshotExtension", field<&SnapshotExtension::kind, read_text>(k("kind"), required),
    field<&SnapshotExtension::schema_version, read_u32>(k("schema_version"), required),
    field<&SnapshotExtension::id, read_text>(k("id"), required),
    field<&SnapshotExtension::sent_at_ms, read_opt_u64>(k("sent_at_ms")),
    field<&SnapshotExtension::saved_at_ms, read_opt_u64>(k("saved_at_ms")),
    field<&SnapshotExtension::request_fingerprint, read_opt_text>(k("request_fingerprint")),
    field<&SnapshotExtension::response_id, read_opt_text>(k("response_id")));

// Each reader on a parsed node.
template <const auto &Table> auto from_node(const YamlNode &node) {
  // `Table` is a reference template argument, so a table passed here needs static storage, as the
  // namespace-level constexpr ones have.
  ReadContext ctx{Way::node, {}};
  return read_record(node, ctx, Table);
}

} // namespace

std::expected<CollectionFile, Error> collection_file_from_text(std::string_view text) {
  return from_text<CollectionFile>(text, record_of<collection_file_fields>);
}

std::expected<EnvironmentFile, Error> stored_environment_file_from_text(std::string_view text) {
  return from_text<EnvironmentFile>(text, record_of<environment_file_fields>);
}

std::expected<EntityExtension, Error> entity_extension_from_node(const YamlNode &node) {
  return from_node<entity_fields>(node);
}

std::expected<SnapshotExtension, Error> snapshot_extension_from_node(const YamlNode &node) {
  return from_node<snapshot_fields>(node);
}

std::expected<std::vector<OpenCollectionVar>, Error>
open_collection_vars_from_node(const YamlNode &node) {
  // The block is a list, not a record, so it calls `read_vars` with its own context instead of
  // going through `from_node`.
  ReadContext ctx{Way::node, {}};
  return read_vars(node, ctx);
}

std::expected<RequestRuntime, Error> request_runtime_from_node(const YamlNode &node) {
  return from_node<request_runtime_fields>(node);
}

} // namespace selvor::opencollection
