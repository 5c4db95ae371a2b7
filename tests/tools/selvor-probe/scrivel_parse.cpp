#include "probe.h"

#include "scrivel/ast/debug.h"
#include "scrivel/parser/parser.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// Closure names carry a hash that differs from run to run: number them in order of appearance.
std::string stable_names(const std::string &text, std::map<std::string, std::string> &names) {
  std::string out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t found = text.find("anon$", at);
    if (found == std::string::npos || found + 21 > text.size())
      break;
    out.append(text, at, found - at);
    const std::string name = text.substr(found, 21);
    auto it = names.try_emplace(name, "anon$" + std::to_string(names.size() + 1)).first;
    out += it->second;
    at = found + 21;
  }
  out.append(text, at);
  return out;
}

std::string indented(const std::string &text) {
  std::string out = "    ";
  for (char c : text) {
    out += c;
    if (c == '\n')
      out += "    ";
  }
  return out;
}

// Prints the syntax tree of a script: its functions, then its statements, in the tree's debug
// text with each item on a line of its own; call hashes are left out so that the output is the
// same on every run. A syntax error prints its message and position and exits 1.
int run_scrivel_parse(probe::Args args) {
  if (args.empty()) {
    std::fprintf(stderr, "usage: selvor-probe scrivel parse FILE\n");
    return 2;
  }
  const std::string path(args[0]);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "Cannot read %s\n", path.c_str());
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  const std::string source = text.str();
  const auto parsed = scrivel::parse_script(source);
  if (!parsed) {
    std::printf("%s\n", parsed.error().message_with_position().c_str());
    return 1;
  }
  const scrivel::DebugTextOptions options{true, false};
  std::map<std::string, std::string> names;
  for (const auto &fn : parsed->functions) {
    std::string params;
    for (const auto &p : fn->params)
      params += (params.empty() ? "" : ", ") + p.str();
    const std::string name = stable_names(fn->name.str(), names);
    std::printf("fn %s%s%s(%s)\n", fn->has_this_type ? fn->this_type.str().c_str() : "",
                fn->has_this_type ? "." : "", name.c_str(), params.c_str());
    for (const auto &stmt : fn->body.statements)
      std::printf("%s\n",
                  indented(stable_names(scrivel::fmt_debug_stmt(stmt, options), names)).c_str());
  }
  for (const auto &stmt : parsed->statements)
    std::printf("%s\n", stable_names(scrivel::fmt_debug_stmt(stmt, options), names).c_str());
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("scrivel parse",
                     "scrivel parse FILE      print the syntax tree of a script, or its error",
                     run_scrivel_parse);
