#pragma once

#include <cstdint>
#include <optional>

namespace selvor::platform {

// The running process's id, to keep apart what several instances write side by side.
std::uint64_t current_process_id();

// When a running process started, in nanoseconds since 1970 (whole seconds precise); none when
// no such process is seen.
std::optional<std::uint64_t> process_start_ns(std::uint64_t pid);

} // namespace selvor::platform
