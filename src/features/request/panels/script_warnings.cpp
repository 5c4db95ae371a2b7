/*
 * Turns a script in another syntax than Scrivel into the warning lines its editor shows.
 * script_warning_lines picks the first script of the kind that has text, takes its syntax and
 * hands the code to prepare_script_text. The result stays in a slot per kind, so the next frame
 * with the same code and syntax gets it back.
 */
#include "features/request/panels/script_warnings.h"

#include "domain/text/blank.h"
#include "script/script_host.h"

#include <array>

namespace selvor::panels {

namespace {

// A blank script counts as none: the warnings read the first script of the kind with text.
const RuntimeScript *first_of_kind(const RequestState &request, ScriptKind kind) {
  for (const RuntimeScript &s : request.runtime.scripts)
    if (s.kind == kind && !is_blank(s.code))
      return &s;
  return nullptr;
}

struct Kept {
  ScriptSyntax syntax = ScriptSyntax::scrivel;
  std::string code;
  std::vector<std::string> lines;
};

} // namespace

ScriptSyntax script_kind_syntax(const RequestState &request, ScriptKind kind,
                                ScriptSyntax default_syntax) {
  for (const RuntimeScript &s : request.runtime.scripts)
    if (s.kind == kind && !is_blank(s.code))
      return s.syntax;
  return default_syntax;
}

std::vector<std::string> script_warning_lines(const RequestState &request, ScriptKind kind,
                                              ScriptSyntax default_syntax) {
  const RuntimeScript *script = first_of_kind(request, kind);
  const ScriptSyntax syntax = script_kind_syntax(request, kind, default_syntax);
  if (!script || syntax == ScriptSyntax::scrivel)
    return {};
  // Main thread only: the views ask once per frame.
  static std::array<Kept, 3> kept;
  // A slot not yet filled holds the scrivel syntax, which has already returned above, so its empty
  // lines are never taken for a kept result.
  Kept &k = kept[static_cast<std::size_t>(kind) % kept.size()];
  if (k.syntax == syntax && k.code == script->code)
    return k.lines;
  const auto prepared = bruno_script::prepare_script_text(syntax, script->code);
  std::vector<std::string> lines;
  if (!prepared.diagnostics.empty()) {
    lines.push_back(std::to_string(prepared.diagnostics.size()) +
                    " line(s) won't run as written in Scrivel:");
    for (const auto &d : prepared.diagnostics)
      lines.push_back(d.line ? "• Line " + std::to_string(*d.line + 1) + ": " + d.message
                             : "• " + d.message);
  }
  k = {syntax, script->code, lines};
  return lines;
}

} // namespace selvor::panels
