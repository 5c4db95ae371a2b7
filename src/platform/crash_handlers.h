#pragma once

#include "base/error.h"

#include <cstdint>
#include <expected>
#include <string>

namespace selvor::platform {

// The exception code of a crash the program raised itself (a panic).
inline constexpr std::uint32_t simulated_crash_code = 0x0CCA11ED;

// What the crashing thread leaves for the dump server to read from outside: the signal, its
// code and address, and the thread's registers at the fault (the order of the kernel's
// general registers). The dump request carries this block's address.
struct CrashContextBlock {
  std::int32_t signal = 0;
  std::int32_t code = 0;
  std::uint64_t address = 0;
  std::uint64_t registers[23] = {};
};

// Installs handlers for the fatal signals that, on the first crash of the process, send one
// dump request over `fd`, wait for the answer, then let the signal end the process. An
// alternate stack is set for the calling thread.
std::expected<void, Error> attach_crash_handlers(int fd);

// An alternate signal stack for the calling thread, so that a stack overflow still reaches
// the handler. Threads the program starts call it once.
void install_crash_signal_stack();

// From an ordinary thread: the same dump request with the caller's own registers and
// `code`; true once the server wrote the dump.
bool request_crash_dump_here(std::uint32_t code);

} // namespace selvor::platform
