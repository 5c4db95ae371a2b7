#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace selvor {

// Fills the buffer with random bytes and says whether it could.
using RandomFill = std::function<bool(std::span<std::uint8_t>)>;

// The operating system's cryptographic random generator; always succeeds.
bool system_random_fill(std::span<std::uint8_t> out);

} // namespace selvor
