#pragma once

#include "base/error.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace selvor::crypto {

struct Argon2idCost {
  std::uint32_t m_cost = 0; // KiB
  std::uint32_t t_cost = 0;
  std::uint32_t p_cost = 0;
};

// Argon2id version 19. One lane goes through libsodium; more lanes (which libsodium cannot do)
// and a secret or associated data go through libargon2. The error is the library's own text.
std::expected<std::string, Error> argon2id(std::string_view password, std::string_view salt,
                                           Argon2idCost cost, std::size_t length,
                                           std::string_view secret = {},
                                           std::string_view associated_data = {});

} // namespace selvor::crypto
