#pragma once

#include "domain/opencollection/oc_records.h"
#include "domain/records/runtime.h"
#include "domain/records/variables.h"

#include <optional>
#include <vector>

namespace selvor::opencollection {

// Reading the file form into the request model; unknown kinds, syntaxes and targets drop the
// row or take the default, they never fail.
RequestRuntime runtime_from_file_record(const std::optional<OcRuntime> &runtime);
RequestVars request_vars_from_file_record(const std::optional<OcRuntime> &runtime);
std::optional<RuntimeAssertion> runtime_assertion_from_file(const OcAssertion &row);
// A typed value written as a mapping {type, data} keeps its kind (number, boolean, object).
std::optional<EnvVar> pre_request_var_from_row(const OcEnvVar &row);
std::vector<EnvVar> env_vars_from_rows(const std::vector<OcEnvVar> &rows);
std::optional<PostResponseVar> post_response_var_from_action(const OcAction &action);

std::optional<ScriptKind> parse_script_kind(std::string_view text);
std::optional<ScriptSyntax> parse_script_syntax(std::string_view text);
std::optional<VarTarget> parse_variable_target(std::string_view text);

// Writing. Rows kept in machine-local overlays (`local`) are not written to shared files.
YamlNode variable_rows_to_yaml(const std::vector<EnvVar> &rows);
// Replaces the `runtime` entry of a file's top-level mapping, or removes it when empty.
void write_runtime_block(YamlNode &record, const RequestRuntime &runtime, const RequestVars &vars);

} // namespace selvor::opencollection
