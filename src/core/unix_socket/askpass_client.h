#pragma once

#include <cstdio>
#include <string>

namespace selvor {

// Git's password helper: sends the prompt (trailing CR/LF removed, then one NUL unless it ends in
// one) to the application's listener at `socket_path`, reads the answer until the listener closes
// and writes it to `out`. Failures write one "selvor askpass: ..." line to `err`. Returns the exit
// status: 0, or 1 on failure.
int run_askpass_client(const std::string &socket_path, std::string prompt, std::FILE *out = stdout,
                       std::FILE *err = stderr);

} // namespace selvor
