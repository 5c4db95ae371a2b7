/*
 * Finds the script behind a script field and reports its syntax together with its diagnostics. The
 * field gives a script kind, and that kind selects a script from the active request or, for a
 * ScopeScript field, from the collection or folder in the sidebar's script scope.
 */
#include "app/text_input/script_diagnostics.h"

#include "app/selvor_app.h"
#include "domain/records/library_tree.h"
#include "domain/text/blank.h"
#include "shell/field_text.h"
#include "shell/tabs.h"

namespace selvor {

// A ScopeScript field carries its phase in `row`; a row that matches no phase gives none. Other
// fields are settled by their kind alone.
std::optional<ScriptKind> script_field_kind(FieldId field) {
  if (field.kind != FieldKind::ScopeScript)
    return shell::script_kind_of(field.kind);
  switch (static_cast<ScriptPhase>(field.row)) {
  case ScriptPhase::BeforeRequest:
    return ScriptKind::before_request;
  case ScriptPhase::AfterResponse:
    return ScriptKind::after_response;
  case ScriptPhase::Tests:
    return ScriptKind::tests;
  }
  return std::nullopt;
}

namespace {

// Points into the app's collections, so the result must not be kept across changes to them. Null
// when no scope is set or its collection or folder cannot be found.
const std::vector<RuntimeScript> *scope_scripts(const SelvorApp &app) {
  const auto &scope = app.sidebar.scripts_scope;
  if (!scope)
    return nullptr;
  for (const LibraryCollection &c : app.collections()) {
    if (c.id != scope->collection_id)
      continue;
    if (!scope->folder_id)
      return &c.runtime.scripts;
    const FolderNode *f = find_folder(c.items, *scope->folder_id);
    return f ? &f->runtime.scripts : nullptr;
  }
  return nullptr;
}

} // namespace

std::optional<ScriptDiagnostics> script_input_diagnostics(const SelvorApp &app, FieldId field) {
  const std::optional<ScriptKind> phase = script_field_kind(field);
  if (!phase)
    return std::nullopt;
  const std::vector<RuntimeScript> *scripts =
      field.kind == FieldKind::ScopeScript
          ? scope_scripts(app)
          : &shell::active_request_tab(app.shell).request.runtime.scripts;
  // The first script of the kind that holds text, past any blank one: a blank script runs
  // nothing, so its syntax says nothing about the script that runs.
  if (scripts)
    for (const RuntimeScript &s : *scripts)
      if (s.kind == *phase && !trim_unicode(s.code).empty())
        return ScriptDiagnostics{s.syntax, script::script_diagnostics(s)};
  // Also reached when the scope has no script list: the field still gets the syntax from the
  // settings.
  return ScriptDiagnostics{app.settings.script_syntax, {}};
}

} // namespace selvor
