#pragma once

#include <string>

namespace support {

// A shell line's exit status (-1 when it did not exit normally) and all it wrote to stdout.
struct CommandResult {
  int status = -1;
  std::string out;
};

// Runs a shell line made of the test's own text.
CommandResult run_command(const std::string &command);

} // namespace support
