/*
 * Prints the build's version, passing its length explicitly so that no terminating zero is needed.
 */
#include "probe.h"

#include "app/build_info.h"

#include <cstdio>

namespace {

int run_version(probe::Args) {
  std::printf("%.*s\n", static_cast<int>(selvor::version().size()), selvor::version().data());
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("version", "version                 print the version", run_version);
