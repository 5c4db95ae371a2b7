#pragma once

#include "domain/records/environment.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

// The variables that one expansion of double-brace placeholders sees.
struct VariableContext {
  std::vector<Environment> global_environments;
  Environment globals;
  std::vector<EnvVar> collection_variables;
  std::vector<Environment> collection_environments;
  // The request's own folder first, then its parent, up to the top folder.
  std::vector<EnvVar> folder_variables;
  std::optional<std::string> selected_collection_environment;
  std::vector<EnvVar> request_variables;
  std::optional<std::string> selected_global_environment;

  bool operator==(const VariableContext &) const = default;
};

// The winning row of `name` in one list: the first enabled row with that key, unless a later
// enabled row of that key is a local override and the first is not.
const EnvVar *select_variable_row(const std::vector<EnvVar> &rows, std::string_view name);

std::optional<std::string_view> lookup_in_environment(const Environment &environment,
                                                      std::string_view name);

// {{name}}: request, folder, selected collection environment, selected global environment,
// collection variables, globals; the first hit wins. Values come back as stored.
std::optional<std::string_view> lookup_variable(const VariableContext &context,
                                                std::string_view name);

// {{env.name}}, given the text after "env.". "Staging.url" reads the environment named
// Staging (any ASCII case) alone; other names read the two selected environments.
std::optional<std::string_view> lookup_dotted_variable(const VariableContext &context,
                                                       std::string_view name);

const Environment *selected_environment(const std::vector<Environment> &environments,
                                        const std::optional<std::string> &id);

} // namespace selvor
