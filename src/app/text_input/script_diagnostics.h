#pragma once

#include "domain/records/runtime.h"
#include "input/field_id.h"
#include "script/script_host.h"

#include <optional>
#include <vector>

namespace selvor {

struct SelvorApp;

// The syntax of the script a field edits and what its translation and compilation found.
struct ScriptDiagnostics {
  ScriptSyntax syntax = ScriptSyntax::scrivel;
  std::vector<script::ScriptDiagnostic> diagnostics;
};

// The script kind a script field edits; none for the other fields.
std::optional<ScriptKind> script_field_kind(FieldId field);

// For the request's three script fields and the shared-script editor: the first script of the
// field's phase that is not blank, or the default syntax with nothing found when there is none.
// None for every other field.
std::optional<ScriptDiagnostics> script_input_diagnostics(const SelvorApp &app, FieldId field);

} // namespace selvor
