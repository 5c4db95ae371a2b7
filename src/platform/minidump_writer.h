#pragma once

#include "base/error.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace selvor::platform {

struct DumpRequest {
  int pid = 0;
  int tid = 0;             // the crashing thread
  std::uint32_t code = 0;  // the signal, or the simulated-crash code
  std::uint64_t block = 0; // address of the crashing thread's CrashContextBlock
};

// Reads the stopped process from outside (every thread's registers, the memory around each
// stack pointer, its mapped programs with their build ids) and writes a minidump of it to
// `file`: system info, threads, modules, stack memory, the exception, and the process's
// maps, status and command line as text.
std::expected<void, Error> write_minidump(const DumpRequest &request,
                                          const std::filesystem::path &file);

} // namespace selvor::platform
