#pragma once

#include "base/error.h"

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace selvor {

// An Ed25519 public key in the minisign format: its 8-byte id and the key.
struct MinisignKey {
  std::array<std::uint8_t, 8> id{};
  std::array<std::uint8_t, 32> key{};
};

// The key from a public key file's text or from its one base64 line alone.
std::expected<MinisignKey, Error> read_minisign_key(std::string_view text);

// Checks `file` against the text of its ".minisig" file, signed over the file's BLAKE2b-512
// digest, and the trusted comment against its own signature; the trusted comment when both
// hold.
std::expected<std::string, Error> verify_minisign(const MinisignKey &key,
                                                  std::string_view signature_text,
                                                  const std::filesystem::path &file);

} // namespace selvor
