/*
 * Takes the process id from getpid and widens it to 64 bits.
 */
#include "platform/process_id.h"

#include <unistd.h>

namespace selvor::platform {

std::uint64_t current_process_id() { return static_cast<std::uint64_t>(::getpid()); }

} // namespace selvor::platform
