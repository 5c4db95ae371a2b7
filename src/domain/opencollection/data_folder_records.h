#pragma once

#include "domain/records/runtime.h"
#include "domain/yaml/yaml_error.h"
#include "domain/yaml/yaml_node.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The records of the collection copies and environment files kept in the data folder, as read.
// They carry the system's own metadata under `extensions` → `selvor`.
namespace selvor::opencollection {

using yaml::YamlNode;

// The strict variable row: a name is required.
struct OpenCollectionVar {
  std::string name;
  std::string value;
  bool enabled = true;
  bool secret = false;
  bool operator==(const OpenCollectionVar &) const = default;
};

struct NamedInfo {
  std::string name;
  bool operator==(const NamedInfo &) const = default;
};

struct EntityExtension {
  std::string id;
  std::int64_t order = 0;
  bool operator==(const EntityExtension &) const = default;
};

struct EntityExtensions {
  EntityExtension selvor;
  bool operator==(const EntityExtensions &) const = default;
};

struct CollectionFile {
  std::optional<NamedInfo> info;
  std::vector<OpenCollectionVar> variables;
  RequestRuntime runtime;
  EntityExtensions extensions;
  bool operator==(const CollectionFile &) const = default;
};

struct EnvironmentFile {
  std::string name;
  std::vector<OpenCollectionVar> variables;
  EntityExtensions extensions;
  bool operator==(const EnvironmentFile &) const = default;
};

// What the data folder keeps about a history entry or a favorite.
struct SnapshotExtension {
  std::string kind;
  std::uint32_t schema_version = 0;
  std::string id;
  std::optional<std::uint64_t> sent_at_ms;
  std::optional<std::uint64_t> saved_at_ms;
  std::optional<std::string> request_fingerprint;
  std::optional<std::string> response_id;
  bool operator==(const SnapshotExtension &) const = default;
};

std::expected<CollectionFile, Error> collection_file_from_text(std::string_view text);
std::expected<EnvironmentFile, Error> stored_environment_file_from_text(std::string_view text);

// From the node at `extensions` → `selvor` of a file's document tree.
std::expected<EntityExtension, Error> entity_extension_from_node(const YamlNode &node);
std::expected<SnapshotExtension, Error> snapshot_extension_from_node(const YamlNode &node);
// A `variables` block read on its own from a node.
std::expected<std::vector<OpenCollectionVar>, Error>
open_collection_vars_from_node(const YamlNode &node);
// A `runtime` block of a scope file of the data folder, read on its own from a node.
std::expected<RequestRuntime, Error> request_runtime_from_node(const YamlNode &node);

} // namespace selvor::opencollection
