#pragma once

#include "domain/records/runtime.h"
#include "script/translate/lowering/lowered_script.h"

#include <string>
#include <string_view>
#include <vector>

namespace selvor::bruno_script {

struct PreparedScript {
  // The Scrivel text the engine compiles.
  std::string text;
  std::vector<ScriptDiagnostic> diagnostics;
  // As in LoweredScript, against the script as stored.
  std::vector<std::pair<std::size_t, std::uint32_t>> line_origins;
  // False when the parser reported an error or gave up: the script cannot run as written.
  bool parsed = true;
  std::vector<CallText> call_texts;
};

// The form of a stored script that the engine runs: Bruno and Postman scripts are translated
// (never failing: what has no translation is marked), Scrivel scripts pass unchanged.
PreparedScript prepare_script_text(ScriptSyntax syntax, std::string_view text);

// The distinct pm. and postman. member paths a script uses outside comments and strings, in
// order of first use ("pm.environment.get").
std::vector<std::string> list_postman_references(std::string_view text);

} // namespace selvor::bruno_script
