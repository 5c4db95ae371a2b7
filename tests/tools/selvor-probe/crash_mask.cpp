/*
 * Prints its one argument after the masking that crash messages go through, so the result can be
 * seen without a crash.
 */
#include "probe.h"

#include "domain/crash/crash_mask.h"

#include <cstdio>
#include <string>

namespace {

int run_crash_mask(probe::Args args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: selvor-probe crash mask TEXT\n");
    return 2;
  }
  std::printf("%s\n", selvor::mask_crash_message(args[0]).c_str());
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("crash mask",
                     "crash mask TEXT         print the text as crash reports send it",
                     run_crash_mask);
