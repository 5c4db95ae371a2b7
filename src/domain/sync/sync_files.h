#pragma once

#include "domain/records/sync.h"
#include "domain/sync/key_file.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace selvor {

// The machine-local sync files under "<data root>/local/".
std::filesystem::path sync_remote_path(const std::filesystem::path &data_root);
std::filesystem::path sync_bases_path(const std::filesystem::path &data_root);

// "sync-remote.json": the record, or none for anything else (null after a disconnect included).
std::optional<SyncRemote> parse_sync_remote(std::string_view text);
std::optional<SyncRemote> load_sync_remote(const std::filesystem::path &file);
// "null" for none; one newline after it.
std::string sync_remote_text(const std::optional<SyncRemote> &remote);

// "sync-bases.json", keyed by the URL, "#" and the branch. Any flaw in the file gives no bases.
std::string sync_base_key(std::string_view url, std::string_view branch);
std::map<std::string, SyncBase> parse_sync_bases(std::string_view text);
std::string sync_bases_text(const std::map<std::string, SyncBase> &bases);
std::map<std::string, SyncBase> load_sync_bases(const std::filesystem::path &file);
std::optional<SyncBase> find_sync_base(const std::filesystem::path &file, std::string_view url,
                                       std::string_view branch);
// Reads, changes and replaces the whole file in one step, so that a kill leaves either the old
// or the new map; the other bases stay as read. Failures are ignored: the next lookup reads
// the old file.
void record_sync_base(const std::filesystem::path &file, std::string_view url,
                      std::string_view branch, std::string_view sha, const SyncScope &scope);

// "sync-env-removals.json": the branches, keyed as the bases are, whose next push takes the
// environments off the repository, since their syncing was turned off here. Without that,
// environments a push does not seal stay on the branch. Any flaw in the file gives none.
std::filesystem::path sync_env_removals_path(const std::filesystem::path &data_root);
bool env_removal_pending(const std::filesystem::path &file, std::string_view url,
                         std::string_view branch);
// Reads, changes and replaces the whole file in one step; false when it could not be written.
bool set_env_removal(const std::filesystem::path &file, std::string_view url,
                     std::string_view branch, bool pending);

// This machine's copy of one workspace's unlocked environment key.
struct StoredEnvKey {
  KeyFile keyfile;
  std::string key; // 32 bytes
  bool operator==(const StoredEnvKey &) const = default;
};

// The text of "sync-env-keys.json" before it is protected: per workspace id, the recovery key
// text then the key file; one newline after it.
std::string stored_env_keys_text(const std::map<std::string, StoredEnvKey> &keys);

// The bytes "sync-env-keys.json" holds: the text sealed under this user's 32-byte file key
// (kept by the keyring, never on disk) with a fresh nonce, bound to the file's name.
std::string protect_env_keys_text(std::string_view file_key, std::string_view text);
// The text back; none for bytes that are not sealed under that key.
std::optional<std::string> open_protected_env_keys(std::string_view file_key,
                                                   std::string_view bytes);

} // namespace selvor
