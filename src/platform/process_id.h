#pragma once

#include <cstdint>

namespace selvor::platform {

// The running process's id, to keep apart what several instances write side by side.
std::uint64_t current_process_id();

} // namespace selvor::platform
