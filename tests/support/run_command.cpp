/*
 * Runs a shell line through popen and reads its stdout to the end before pclose collects the
 * status; stderr is not captured unless redirected.
 */
#include "support/run_command.h"

#include <sys/wait.h>

#include <cstdio>

namespace support {

CommandResult run_command(const std::string &command) {
  CommandResult r;
  FILE *pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr)
    return r;
  char buf[4096];
  for (std::size_t n = 0; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;)
    r.out.append(buf, n);
  const int status = ::pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

} // namespace support
