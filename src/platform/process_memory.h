#pragma once

#include <cstddef>

namespace selvor::platform {

// The memory the running process holds resident, in bytes; 0 when the system will not say.
std::size_t resident_set_bytes();

} // namespace selvor::platform
