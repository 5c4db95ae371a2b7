#pragma once

#include "domain/records/auth.h"
#include "domain/records/request.h"
#include "domain/records/runtime.h"
#include "domain/records/variables.h"

#include <string>
#include <variant>
#include <vector>

namespace selvor {

// A saved request of a request tree.
struct RequestItem {
  std::string id;
  std::string name;
  RequestState request;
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
  bool operator==(const FolderNode &) const;
};

struct CollectionEnvironment {
  std::string id;
  std::string name;
  std::vector<EnvVar> variables;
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
  bool operator==(const LibraryCollection &) const = default;
};

inline bool FolderNode::operator==(const FolderNode &other) const {
  return id == other.id && name == other.name && variables == other.variables &&
         runtime == other.runtime && children == other.children;
}

} // namespace selvor
