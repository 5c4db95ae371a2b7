#pragma once

#include "domain/records/auth.h"
#include "domain/records/request.h"
#include "domain/records/runtime.h"
#include "domain/records/variables.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace selvor {

// A saved request of a request tree. Texts derived from the request (fingerprints, path label,
// curl text, what a search matches) are not kept here: each reader computes them from
// `request`, so an edit never leaves a stale copy behind.
struct RequestItem {
  std::string id;
  std::string name;
  RequestState request;
  // The stored response document of the last response, when one was kept.
  std::optional<std::string> response_id;
  // When the entry was made (or, in the history, sent); milliseconds since the Unix epoch.
  std::uint64_t saved_at_ms = 0;
  // Sort key among siblings; 0 and below mean unset.
  std::int64_t order = 0;
  bool operator==(const RequestItem &) const = default;
};

struct FolderNode;
// One entry of a request tree: a request or a folder.
using CollectionNode = std::variant<RequestItem, FolderNode>;

struct FolderNode {
  std::string id;
  std::string name;
  std::vector<EnvVar> variables;
  RequestRuntime runtime;
  std::vector<CollectionNode> children;
  std::int64_t order = 0;
  bool operator==(const FolderNode &) const;
};

struct CollectionEnvironment {
  std::string id;
  std::string name;
  std::vector<EnvVar> variables;
  std::int64_t order = 0;
  bool operator==(const CollectionEnvironment &) const = default;
};

// One collection in memory. Copying copies everything; nothing is shared with the source.
struct LibraryCollection {
  std::string id;
  std::string name;
  std::vector<CollectionNode> items;
  std::vector<EnvVar> variables;
  RequestRuntime runtime;
  AuthState auth;
  std::vector<CollectionEnvironment> environments;
  // The folder of a collection linked from outside the data folder; empty for others.
  std::string linked_path;
  // Ascending order of the library; equal orders go by id.
  std::int64_t order = 0;
  std::optional<std::string> selected_environment_id;
  // Stands for a linked folder that could not be read; never written in its place.
  bool placeholder = false;
  // Read from the root file alone, before the full load: no requests or folders yet, so it is
  // never written in place of the collection.
  bool header_only = false;
  bool operator==(const LibraryCollection &) const = default;
};

inline bool FolderNode::operator==(const FolderNode &other) const {
  return id == other.id && name == other.name && variables == other.variables &&
         runtime == other.runtime && children == other.children && order == other.order;
}

} // namespace selvor
