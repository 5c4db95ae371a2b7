// selvor-probe script check: what preparing a Postman or Bruno script finds.
#include "probe.h"
#include "script_common.h"

#include "script/js/script_preparation.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace selvor::script;

constexpr const char *usage = "usage: selvor-probe script check FILE --syntax postman|bruno\n";

// Prints one "LINE: message" per diagnostic (lines from 1; "-" when none is known). Exit 1 with
// diagnostics.
int run_script_check(probe::Args args) {
  // The order is fixed: FILE, then --syntax, then its value.
  if (args.size() != 3 || args[1] != "--syntax") {
    std::fputs(usage, stderr);
    return 2;
  }
  auto syntax = selvor::enum_from_text<selvor::ScriptSyntax>(std::string(args[2]));
  // This syntax has a valid name but is refused like an unknown one, as only JavaScript scripts
  // are prepared here.
  if (!syntax || *syntax == selvor::ScriptSyntax::scrivel) {
    std::fputs(usage, stderr);
    return 2;
  }
  auto code = probe::read_text_file(std::string(args[0]));
  if (!code) {
    std::fprintf(stderr, "Couldn't read %.*s\n", static_cast<int>(args[0].size()), args[0].data());
    return 1;
  }
  const auto prepared = prepare_javascript_script(*syntax, selvor::ScriptKind::tests, *code);
  std::vector<std::size_t> feeds;
  for (std::size_t i = 0; i < code->size(); ++i)
    if ((*code)[i] == '\n')
      feeds.push_back(i);
  for (const auto &d : prepared.diagnostics) {
    // A range of 0 to 0 stands for no known place and prints "-".
    const bool known = d.start != 0 || d.end != 0;
    const auto line = std::lower_bound(feeds.begin(), feeds.end(), d.start) - feeds.begin() + 1;
    if (known)
      std::printf("%ld: %s\n", static_cast<long>(line), d.message.c_str());
    else
      std::printf("-: %s\n", d.message.c_str());
  }
  return prepared.diagnostics.empty() ? 0 : 1;
}

} // namespace

SELVOR_PROBE_COMMAND("script check",
                     "script check FILE --syntax postman|bruno   print what preparing a "
                     "script finds, one \"LINE: message\" each",
                     run_script_check);
