#pragma once

#include "domain/opencollection/oc_records.h"
#include "domain/records/runtime.h"
#include "domain/records/variables.h"

#include <optional>
#include <vector>

namespace selvor::opencollection {

// The syntax of a script written without `syntax`: Scrivel in a folder the system marks as its
// own (`extensions` → `selvor` in its opencollection.yml), Bruno JavaScript in one another client
// wrote. `root_text` is that opencollection.yml.
ScriptSyntax unstated_script_syntax(std::string_view root_text);

// Reading the file form into the request model; unknown kinds, syntaxes and targets drop the
// row or take the default, they never fail. `unstated` is the syntax of a script without one.
RequestRuntime runtime_from_file_record(const std::optional<OcRuntime> &runtime,
                                        ScriptSyntax unstated = ScriptSyntax::scrivel);
RequestVars request_vars_from_file_record(const std::optional<OcRuntime> &runtime);
// The runtime of a collection or folder file: its top-level `runtime` when present, else the
// one inside `request`, else the `scripts` written straight under `request`.
RequestRuntime scope_runtime_from_file(const std::optional<OcRuntime> &top,
                                       const std::optional<OcRequestDefaults> &request,
                                       ScriptSyntax unstated);
std::optional<RuntimeAssertion> runtime_assertion_from_file(const OcAssertion &row);
// A typed value written as a mapping {type, data} keeps its kind (number, boolean, object).
std::optional<EnvVar> pre_request_var_from_row(const OcEnvVar &row);
std::vector<EnvVar> env_vars_from_rows(const std::vector<OcEnvVar> &rows);
std::optional<PostResponseVar> post_response_var_from_action(const OcAction &action);

std::optional<ScriptKind> parse_script_kind(std::string_view text);
std::optional<ScriptSyntax> parse_script_syntax(std::string_view text);

// Writing. Rows kept in machine-local overlays (`local`) are not written to shared files.
// A row `old` (the file's list) holds as it reads keeps its item: a `value: ""` the writer
// would leave out stays.
YamlNode variable_rows_to_yaml(const std::vector<EnvVar> &rows, const YamlNode *old = nullptr);
// Replaces the `runtime` entry of a file's top-level mapping, or removes it when empty. Where a
// missing `syntax` would be read as something other than Scrivel, every script states its own.
void write_runtime_block(YamlNode &record, const RequestRuntime &runtime, const RequestVars &vars,
                         ScriptSyntax unstated = ScriptSyntax::scrivel);

} // namespace selvor::opencollection
