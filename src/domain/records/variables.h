#pragma once

#include "domain/records/enum_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace selvor {

// text: declared text, as a Postman variable of the string type: a Postman script's write is
// kept as the value's text, where a variable of no kind takes the value's own.
// undefined: a script's value set to undefined, which the later scripts of its run read back
// as such; it is never written to a file.
enum class EnvVarKind : std::uint8_t { number, boolean, json, text, undefined };
SELVOR_ENUM_TEXTS(EnvVarKind, "number", "boolean", "json", "text", "undefined");

// Tier codes of the variable store use the same numbers.
enum class VarTarget : std::uint8_t { request, folder, environment, collection, global };
SELVOR_ENUM_TEXTS(VarTarget, "request", "folder", "environment", "collection", "global");

// One variable row: environments, collection, folder, global and request variables.
struct EnvVar {
  std::string key;
  std::string value;
  bool enabled = true;
  // Secret values stay out of shared files (machine-local overlays) and are encrypted by sync.
  bool secret = false;
  // Kept in the ".local.yml" override of the file that holds the row.
  bool local = false;
  // None: plain text, which a script's write may turn into another kind.
  std::optional<EnvVarKind> kind{};

  bool operator==(const EnvVar &) const = default;
};

// A capture rule applied after the response arrives.
struct PostResponseVar {
  std::string name;
  std::string expression;
  VarTarget target = VarTarget::environment;
  bool enabled = true;

  bool operator==(const PostResponseVar &) const = default;
};

struct RequestVars {
  std::vector<EnvVar> pre_request;
  std::vector<PostResponseVar> post_response;

  bool empty() const { return pre_request.empty() && post_response.empty(); }
  bool operator==(const RequestVars &) const = default;
};

} // namespace selvor
