/*
 * Adapts the platform's secure random fill to the bool-returning shape of RandomFill.
 */
#include "domain/dynamic/random_source.h"

#include "platform/secure_random.h"

namespace selvor {

bool system_random_fill(std::span<std::uint8_t> out) {
  platform::fill_secure_random(out);
  return true;
}

} // namespace selvor
