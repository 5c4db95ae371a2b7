/*
 * Posts a folder's pending crash reports to the given address and prints how many were uploaded.
 * The --endpoint option is required and must stand second; a failed upload prints its message on
 * stdout and exits with 1.
 */
#include "probe.h"

#include "crash_reports/crash_upload.h"

#include <cstdio>
#include <string>

namespace {

int run_crash_upload(probe::Args args) {
  if (args.size() != 3 || args[1] != "--endpoint") {
    std::fprintf(stderr, "usage: selvor-probe crash upload FOLDER --endpoint URL\n");
    return 2;
  }
  auto sent = selvor::crash::upload_crash_reports(std::string(args[0]), std::string(args[2]));
  if (!sent) {
    std::printf("crash reports: %s\n", sent.error().message.c_str());
    return 1;
  }
  std::printf("uploaded %zu\n", *sent);
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("crash upload",
                     "crash upload FOLDER --endpoint URL   post the folder's pending crash reports",
                     run_crash_upload);
