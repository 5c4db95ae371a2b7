/*
 * Reads a script file, hands its text and source syntax to rewrite_postman_script, and writes the
 * rewritten text to stdout. Both syntax names go through syntax_of, so an unknown word and a
 * missing option end in the same usage message. The rewrite changes the script object in place,
 * which is why the output is taken from that object afterwards.
 */
#include "probe.h"

#include "script/translate/postman/rewrite_script.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::optional<selvor::ScriptSyntax> syntax_of(std::string_view word) {
  if (word == "scrivel")
    return selvor::ScriptSyntax::scrivel;
  if (word == "postman")
    return selvor::ScriptSyntax::postman;
  if (word == "bruno")
    return selvor::ScriptSyntax::bruno;
  return std::nullopt;
}

// Converts a script between the Postman, Bruno and Scrivel syntaxes; prints the converted text,
// or "kept: <reason>" when the script stays as written.
int run_script_convert(probe::Args args) {
  std::string path;
  std::optional<selvor::ScriptSyntax> from, to;
  // An argument that isn't an option followed by a value becomes the path, and the last such
  // argument wins.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--from" && i + 1 < args.size())
      from = syntax_of(args[++i]);
    else if (args[i] == "--to" && i + 1 < args.size())
      to = syntax_of(args[++i]);
    else
      path = std::string(args[i]);
  }
  if (path.empty() || !from || !to) {
    std::fprintf(stderr, "usage: selvor-probe script convert FILE --from S --to T "
                         "(S, T: scrivel, postman or bruno)\n");
    return 2;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "Cannot read %s\n", path.c_str());
    return 2;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  selvor::RuntimeScript script;
  script.code = buffer.str();
  script.syntax = *from;
  std::string why;
  // A refused rewrite still exits 0, so callers must look for the "kept:" prefix.
  if (!selvor::postman_script::rewrite_postman_script(script, *to, &why)) {
    std::printf("kept: %s\n", why.c_str());
    return 0;
  }
  // Writing by length adds no newline and doesn't stop at a null byte.
  std::fwrite(script.code.data(), 1, script.code.size(), stdout);
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("script convert",
                     "script convert FILE --from S --to T\n"
                     "                          convert a script between syntaxes, or say why not",
                     run_script_convert);
