#pragma once

#include "base/error.h"
#include "domain/records/sync.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace selvor {

// Associated data of the wrapped environment key.
inline constexpr std::string_view wrap_label = "env-key";

// "encryption.json" at the root of a workspace branch.
struct KeyFile {
  std::uint32_t version = 1;
  std::string cipher;
  std::string challenge; // Base64 of a sealed blob of random bytes under the environment key
  PasswordWrap password;
  std::uint64_t updated_at = 0; // seconds since the epoch; 0 is left out when written
  std::optional<std::string> replaces;
  bool operator==(const KeyFile &) const = default;
};

// Key files are small; a bigger one is refused before it is parsed.
inline constexpr std::size_t key_file_size_limit = 64 * 1024;

inline constexpr std::string_view unlock_failed_message =
    "That password or recovery key doesn't unlock these environments";

// A fresh key file for `key` (32 bytes) under `password`: new challenge, salt and nonces.
std::expected<KeyFile, Error> new_key_file(std::string_view key, std::string_view password);

// The environment key the entered text (a recovery key, else a password) unlocks; any failure
// gives the one unlock message. The key file's own costs are used, within bounds that keep a
// hostile file from taking the machine's memory or time.
std::expected<std::string, Error> unlock_key_file(const KeyFile &file, std::string_view entered);

bool key_opens_challenge(const KeyFile &file, std::string_view key);

// Whether this machine's key file may replace the repository's: this machine's key opens the
// repository's challenge, or this file says it replaces that challenge.
bool key_file_compatible(const KeyFile &local, const KeyFile &remote, std::string_view key);

class JsonWriter;
// The key file object, members in their fixed order.
void write_value(JsonWriter &writer, const KeyFile &file);

// Pretty JSON, members in their fixed order, no final line feed.
std::string serialize_key_file(const KeyFile &file);
std::expected<KeyFile, Error> deserialize_key_file(std::string_view text);

// "encryption.json" of `folder`; none for any problem.
std::optional<KeyFile> read_tree_key_file(const std::filesystem::path &folder);

} // namespace selvor
