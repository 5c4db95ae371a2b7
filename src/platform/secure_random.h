#pragma once

#include <cstdint>
#include <span>

namespace selvor::platform {

// Fills the buffer from the operating system's cryptographic generator. It does not fail once
// the system is up; a failure there is a broken system and ends the process.
void fill_secure_random(std::span<std::uint8_t> out);

} // namespace selvor::platform
