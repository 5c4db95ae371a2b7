/*
 * Translates a Bruno or Postman script and reports problems by their place in the original text.
 * The source is read whole and kept, because the preparation, the optional compile check and the
 * position lookup all work from it. Stdout carries only the translation, so it can be redirected
 * while diagnostics go to stderr.
 */
#include "probe.h"

#include "script/translate/lowering/compile_check.h"
#include "script/translate/lowering/lowered_script.h"
#include "script/translate/lowering/prepare_script.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace selvor::bruno_script;

// Prints the prepared Scrivel translation of a JavaScript script, and one "LINE:COLUMN: message"
// line on stderr per diagnostic; --check also compiles the translation. Exit 1 with diagnostics.
int run_script_translate(probe::Args args) {
  std::string path;
  std::string syntax;
  bool check = false;
  // Arguments other than the two options set the path, and the last one wins.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--syntax" && i + 1 < args.size())
      syntax = std::string(args[++i]);
    else if (args[i] == "--check")
      check = true;
    else
      path = std::string(args[i]);
  }
  if (path.empty() || (syntax != "bruno" && syntax != "postman")) {
    std::fprintf(stderr,
                 "usage: selvor-probe script translate FILE.js --syntax bruno|postman [--check]\n");
    return 2;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "Cannot read %s\n", path.c_str());
    return 2;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string source = buffer.str();
  const PreparedScript prepared = prepare_script_text(
      syntax == "postman" ? selvor::ScriptSyntax::postman : selvor::ScriptSyntax::bruno, source);
  // The translation is written before the diagnostics are looked at, so it appears even when the
  // exit status is 1.
  std::fwrite(prepared.text.data(), 1, prepared.text.size(), stdout);
  std::vector<ScriptDiagnostic> diagnostics = prepared.diagnostics;
  if (check) {
    // The check needs the line origins as well as the text, so both are copied from the prepared
    // script.
    LoweredScript lowered;
    lowered.text = prepared.text;
    lowered.line_origins = prepared.line_origins;
    // The preparation compiles its output too: a failure it found is reported once.
    if (auto failure = compile_check(source, lowered);
        failure && std::ranges::none_of(diagnostics, [&](const ScriptDiagnostic &d) {
          return d.message == failure->message && d.offset == failure->offset;
        }))
      diagnostics.push_back(*failure);
  }
  // A diagnostic without an offset is placed at offset 0, the start of the source.
  for (const ScriptDiagnostic &d : diagnostics)
    std::fprintf(stderr, "%s: %s\n", source_position(source, d.offset.value_or(0)).c_str(),
                 d.message.c_str());
  return diagnostics.empty() ? 0 : 1;
}

} // namespace

SELVOR_PROBE_COMMAND("script translate",
                     "script translate FILE.js --syntax bruno|postman [--check]\n"
                     "                          print the Scrivel translation and its diagnostics",
                     run_script_translate);
