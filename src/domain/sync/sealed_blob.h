#pragma once

#include "base/error.h"

#include <expected>
#include <string>
#include <string_view>

namespace selvor {

// The associated data of a key file's challenge.
inline constexpr std::string_view challenge_label = "challenge";

// Opens a sealed blob (magic "sElV0rE", version 1, 24-byte nonce, XChaCha20-Poly1305
// ciphertext and tag) with a 32-byte key and the associated data it was sealed with.
std::expected<std::string, Error> open_sealed_bytes(std::string_view key, std::string_view blob,
                                                    std::string_view associated_data);

// Seals `plaintext` under the 32-byte key with the given 24-byte nonce; other lengths stop
// the program.
std::string seal_bytes(std::string_view key, std::string_view nonce, std::string_view plaintext,
                       std::string_view associated_data);

} // namespace selvor
