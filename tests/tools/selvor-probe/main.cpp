/*
 * Dispatches the command line to commands that registered themselves before main ran. Each
 * Registrar appends to one shared list; main searches that list, hands the remaining arguments to
 * the handler it finds and returns the handler's result as the exit status. A missing or unknown
 * command prints the usage list and gives 2.
 */
#include "probe.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace probe {
namespace {

// Built on first call, so a Registrar in another file can append before this file's own statics
// are set up.
std::vector<Command> &commands() {
  static std::vector<Command> all;
  return all;
}

// A command's one line in the list, name first: the commands' own texts come in several forms
// ("ARGS  what", "NAME ARGS  what", an error's "usage: selvor-probe NAME ARGS\n").
std::string listed_line(const Command &c) {
  std::string_view text = c.usage;
  for (std::string_view prefix : {"usage: selvor-probe ", "usage: "})
    if (text.starts_with(prefix)) {
      text.remove_prefix(prefix.size());
      break;
    }
  text = text.substr(0, text.find('\n'));
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  // The name must end at a space or at the end of the text; otherwise it is put in front, so "FILE
  // what" is listed as "NAME FILE  what".
  const bool named =
      text.starts_with(c.name) && (text.size() == c.name.size() || text[c.name.size()] == ' ');
  return named ? std::string(text)
               : std::string(c.name) + (text.empty() ? "" : " ") + std::string(text);
}

void print_usage(std::FILE *out) {
  std::fputs("usage: selvor-probe COMMAND [ARGS...]\n\ncommands:\n", out);
  auto sorted = commands();
  std::sort(sorted.begin(), sorted.end(),
            [](const Command &a, const Command &b) { return a.name < b.name; });
  for (const Command &c : sorted)
    std::fprintf(out, "  %s\n", listed_line(c).c_str());
}

} // namespace

Registrar::Registrar(Command command) { commands().push_back(command); }

} // namespace probe

int main(int argc, char **argv) {
  if (argc < 2) {
    probe::print_usage(stderr);
    return 2;
  }
  std::string_view name = argv[1];
  if (name == "help" || name == "--help") {
    probe::print_usage(stdout);
    return 0;
  }
  // Two-word commands ("scrivel run") are matched before one-word ones.
  if (argc >= 3) {
    std::string two = std::string(name) + " " + argv[2];
    // With "rows bulk a.txt" the lookup is "rows bulk" and the handler gets only "a.txt".
    std::vector<std::string_view> args(argv + 3, argv + argc);
    for (const probe::Command &c : probe::commands())
      if (c.name == two)
        return c.run(args);
  }
  std::vector<std::string_view> args(argv + 2, argv + argc);
  for (const probe::Command &c : probe::commands())
    if (c.name == name)
      return c.run(args);
  std::fprintf(stderr, "selvor-probe: unknown command \"%s\"\n", argv[1]);
  probe::print_usage(stderr);
  return 2;
}
