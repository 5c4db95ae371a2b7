/*
 * Measures one imported script by translating it and counting what the user should look at. Bruno
 * scripts have their native patterns rewritten and are then lowered, which yields a count of its
 * own; the other syntaxes are prepared as text, which is scanned for marked lines. Both paths end
 * in a list of diagnostics whose messages become the notes.
 */
#include "script/translate/import_measure.h"

#include "script/translate/lowering/prepare_script.h"
#include "script/translate/postman/native_patterns.h"

namespace selvor::import_script {

selvor::importing::ScriptMeasure measure_imported_script(ScriptSyntax syntax,
                                                         std::string_view text) {
  selvor::importing::ScriptMeasure out;
  out.scripts = 1;
  std::vector<bruno_script::ScriptDiagnostic> diagnostics;
  if (syntax == ScriptSyntax::bruno) {
    bruno_script::ImportedScriptTranslation t = bruno_script::lower_javascript_for_import(
        postman_script::rewrite_native_script_patterns(text));
    out.attention_lines = t.attention_count;
    diagnostics = std::move(t.diagnostics);
  } else {
    bruno_script::PreparedScript prepared = bruno_script::prepare_script_text(syntax, text);
    std::string_view rest = prepared.text;
    while (!rest.empty()) {
      const auto end = rest.find('\n');
      // A line counts once however many markers it holds.
      if (rest.substr(0, end).find("TODO (script)") != std::string_view::npos)
        ++out.attention_lines;
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    // The size is added before the move below empties the list.
    out.attention_lines += prepared.diagnostics.size();
    diagnostics = std::move(prepared.diagnostics);
  }
  out.notes.reserve(diagnostics.size());
  for (const auto &diagnostic : diagnostics)
    out.notes.push_back(diagnostic.message);
  return out;
}

selvor::importing::ScriptMeasurer import_script_measurer() { return &measure_imported_script; }

} // namespace selvor::import_script
