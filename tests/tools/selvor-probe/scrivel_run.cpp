/*
 * Compiles a script file with a fresh engine, evaluates it in an empty scope and prints the debug
 * text of its value. Compile and evaluation errors share one three-line report on stdout, and
 * either exits 1.
 */
#include "probe.h"

#include "scrivel/api/engine.h"
#include "scrivel/api/script_file.h"
#include "scrivel/types/display.h"

#include <cstdio>
#include <string>

namespace {

int run_scrivel_run(probe::Args args) {
  if (args.empty()) {
    std::fprintf(stderr, "usage: selvor-probe scrivel run FILE [--optimize 0|1|2]\n");
    return 2;
  }
  std::string file(args[0]);
  // -1 means that no level was given, and the engine then keeps its own default.
  int level = -1;
  for (std::size_t i = 1; i < args.size(); ++i) {
    // Only a single digit from 0 to 2 passes: "2" becomes 2 by subtracting '0', while "3" and "10"
    // lead to the usage message.
    if (args[i] == "--optimize" && i + 1 < args.size() && args[i + 1].size() == 1 &&
        args[i + 1][0] >= '0' && args[i + 1][0] <= '2') {
      level = args[i + 1][0] - '0';
      ++i;
    } else {
      std::fprintf(stderr, "usage: selvor-probe scrivel run FILE [--optimize 0|1|2]\n");
      return 2;
    }
  }
  scrivel::Engine engine;
  if (level >= 0)
    engine.optimizer_level = static_cast<std::uint8_t>(level);
  auto print_error = [](const scrivel::EvalError &e) {
    scrivel::Position p = scrivel::error_position(e);
    std::printf("error: %s\nmessage: %s\nposition: %s\n",
                std::string(scrivel::error_kind_name(e.kind)).c_str(),
                scrivel::fmt_eval_error(e).c_str(), scrivel::fmt_debug_position(p).c_str());
    std::fflush(stdout);
  };
  auto program = scrivel::compile_script_file(engine, file);
  if (!program) {
    print_error(*program.error());
    return 1;
  }
  scrivel::Scope scope;
  // The compiled program is evaluated as it is, so the optimizer level has to be set before
  // compiling.
  auto result = engine.eval_program(**program, scope);
  if (!result) {
    print_error(*result.error());
    return 1;
  }
  std::printf("%s\n", scrivel::debug_text(*result).c_str());
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("scrivel run",
                     "scrivel run FILE [--optimize 0|1|2]   run a script, print its value",
                     run_scrivel_run);
