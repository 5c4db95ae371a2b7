#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace selvor {

// One workspace's environment key unlocked on this machine.
struct UnlockedEnvKey {
  std::string recovery_key; // its text, as stored
  std::string keyfile_json; // the key file, as stored
  std::string key;          // the 32 bytes
  bool operator==(const UnlockedEnvKey &) const = default;
};

// "sync-env-keys.json" in the folder "local" of the data folder.
std::filesystem::path sync_env_keys_path(const std::filesystem::path &data_folder);

// Turns protected file bytes back into their text; none when they are not protected data.
using EnvKeysUnprotect = std::function<std::optional<std::string>(const std::string &bytes)>;

// This machine's stored keys, each checked: the recovery key gives 32 bytes, the key file's
// challenge is Base64 and that key opens it. Entries that fail are left locked, silently; a
// missing or unreadable file, or one of another shape, gives none. Plain JSON is read as it
// is; anything else goes through `unprotect` first.
std::map<std::string, UnlockedEnvKey> read_unlocked_env_keys(const std::filesystem::path &file,
                                                             const EnvKeysUnprotect &unprotect);

} // namespace selvor
