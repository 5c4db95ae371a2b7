#pragma once

#include "base/error.h"
#include "domain/records/runtime.h"
#include "domain/records/variables.h"

#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace selvor::opencollection {

struct ScopeFileInput {
  // The file's current text; none when it does not exist yet.
  std::optional<std::string> existing;
  std::string name;
  // The directory's name: a file without a usable `info.name` carries it.
  std::string fallback_name;
  // Written into a new folder.yml only.
  std::optional<std::string> type;
  std::optional<std::int64_t> seq;
  std::vector<EnvVar> variables;
  std::optional<RequestRuntime> runtime;
  // The syntax of a script without one in this folder (`unstated_script_syntax`).
  ScriptSyntax unstated_syntax = ScriptSyntax::scrivel;
};

// The new text of an opencollection.yml or folder.yml with its name, variables and runtime;
// nothing when the file already says the same; or the error text. The patched text is read
// back, and the document is rendered whole when the patch does not read as intended.
std::expected<std::optional<std::string>, Error> write_scope_file(const ScopeFileInput &input);

} // namespace selvor::opencollection
