// selvor-probe script help: the help tables the script editor offers, per syntax and kind.
#include "probe.h"

#include "script/help/script_help.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

using namespace selvor::script;

constexpr const char *usage = "usage: selvor-probe script help --syntax scrivel|postman|bruno "
                              "[--kind before-request|after-response|tests] [--filter TEXT]\n";

// Prints one heading with the row count, then the completions that script_completions returns for
// the filter. No rows gives a heading with (0) and nothing below it.
void print_table(selvor::ScriptSyntax syntax, selvor::ScriptKind kind, const std::string &filter) {
  const auto rows = script_completions(syntax, kind, filter);
  // The longest signature sets the column width, so the rows must be walked once before printing
  // starts.
  std::size_t width = 0;
  for (const auto &r : rows)
    width = std::max(width, r.entry->signature.size());
  std::printf("%s, %s scripts (%zu)\n", selvor::enum_text(syntax).data(),
              kind == selvor::ScriptKind::before_request ? "before-request"
                                                         : "after-response and tests",
              rows.size());
  for (const auto &r : rows)
    std::printf("  %-*s  %s\n", static_cast<int>(width), std::string(r.entry->signature).c_str(),
                std::string(r.entry->description).c_str());
}

int run_script_help(probe::Args args) {
  std::optional<selvor::ScriptSyntax> syntax;
  std::optional<selvor::ScriptKind> kind;
  std::string filter;
  // Options come in pairs, so an odd count means that one lacks its value. The loop reads two
  // arguments at a time and stays in range even then.
  bool bad = args.size() % 2 != 0;
  // An unknown syntax or kind name yields an empty optional, which marks the command line as bad;
  // the usage is printed once, after the loop.
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    const std::string value(args[i + 1]);
    if (args[i] == "--syntax")
      bad = bad || !(syntax = selvor::enum_from_text<selvor::ScriptSyntax>(value));
    else if (args[i] == "--kind")
      bad = bad || !(kind = selvor::enum_from_text<selvor::ScriptKind>(value));
    else if (args[i] == "--filter")
      filter = value;
    else
      bad = true;
  }
  if (bad || !syntax) {
    std::fputs(usage, stderr);
    return 2;
  }
  if (kind) {
    print_table(*syntax, *kind, filter);
    return 0;
  }
  // Without --kind, two tables cover the three kinds: tests stands in for after-response too, as
  // the heading in print_table says.
  print_table(*syntax, selvor::ScriptKind::before_request, filter);
  print_table(*syntax, selvor::ScriptKind::tests, filter);
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("script help",
                     "script help --syntax S [--kind K] [--filter TEXT]\n"
                     "                          print the script editor's help tables",
                     run_script_help);
