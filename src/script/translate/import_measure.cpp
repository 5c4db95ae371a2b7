#include "script/translate/import_measure.h"

#include "script/translate/lowering/prepare_script.h"

namespace selvor::import_script {

selvor::importing::ScriptMeasure measure_imported_script(ScriptSyntax syntax,
                                                         std::string_view text) {
  const bruno_script::PreparedScript prepared = bruno_script::prepare_script_text(syntax, text);
  selvor::importing::ScriptMeasure out;
  out.scripts = 1;
  std::string_view rest = prepared.text;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    if (rest.substr(0, end).find("TODO (script)") != std::string_view::npos)
      ++out.attention_lines;
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  out.attention_lines += prepared.diagnostics.size();
  out.notes.reserve(prepared.diagnostics.size());
  for (const auto &diagnostic : prepared.diagnostics)
    out.notes.push_back(diagnostic.message);
  return out;
}

selvor::importing::ScriptMeasurer import_script_measurer() { return &measure_imported_script; }

} // namespace selvor::import_script
