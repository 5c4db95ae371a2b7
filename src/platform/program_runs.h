#pragma once

#include <string>
#include <vector>

namespace selvor::platform {

// Whether `program`, looked up on PATH, runs with `args` and exits with status 0. Started
// directly (no shell), its output discarded.
bool program_runs(const std::string &program, const std::vector<std::string> &args);

} // namespace selvor::platform
