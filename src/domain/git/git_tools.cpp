/*
 * Probes a command-line program by starting it with `--version` and keeps the answer in a
 * function-local static, so later calls start no process.
 */
#include "domain/git/git_tools.h"

#include "platform/child_process.h"

namespace selvor::git {
namespace {

bool runs(const char *program) {
  auto out = platform::run_child({program, {"--version"}, {}, {}, {}});
  return out && out->exit_code == 0;
}

} // namespace

bool git_cli_available() {
  static const bool available = runs("git");
  return available;
}

bool github_cli_available() {
  static const bool available = runs("gh");
  return available;
}

} // namespace selvor::git
