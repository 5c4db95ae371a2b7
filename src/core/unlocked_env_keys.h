#pragma once

#include "platform/user_keyring.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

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

// This machine's unlocked keys. Opening the stored file asks the keyring, which may wait on its
// own unlock prompt or not answer for up to half a minute, so at start-up the file is read on a
// thread of its own: the window never waits for it, only the first use of the keys does.
class UnlockedEnvKeys {
public:
  using Map = std::map<std::string, UnlockedEnvKey>;

  // Reads `file` on a thread of its own. Keys put here before the read ends win over the read
  // ones, so a key unlocked meanwhile is kept and the next save holds both.
  void read_in_background(std::filesystem::path file, EnvKeysUnprotect unprotect);
  // The keys, once a read in progress has ended: waits for it.
  Map &all();
  const Map &all() const;
  // Whether the workspace's key is here now; a read still in progress counts as not yet.
  bool holds_now(const std::string &workspace) const;
  // Whether a read is still in progress; never waits, and takes the keys of one that ended.
  bool reading() const;

  // Seals `text` and writes it with save_protected_env_keys on a thread of its own, as the
  // start-up read is: the keyring may wait as long to answer. Saves run one at a time, and one
  // that a newer save overtook before its turn came writes nothing. `done` gets the answer on
  // that thread (true for an overtaken save).
  void save_in_background(std::filesystem::path data_folder, std::string text,
                          std::function<void(bool kept)> done);
  // Whether a save is still under way; never waits.
  bool saving() const;
  // Waits until no save is under way.
  void wait_for_saves() const;

private:
  struct Saves {
    std::mutex turn; // held by the save that is writing
    std::mutex mutex;
    std::condition_variable idle;
    std::uint64_t latest = 0;
    int running = 0;
  };
  std::shared_ptr<Saves> saves_ = std::make_shared<Saves>();

  struct Read {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<Map> keys;
  };
  void take(Map read) const;

  // Taking the ended read's keys changes nothing a reader of the keys could tell apart.
  mutable std::shared_ptr<Read> read_;
  mutable Map keys_;
};

// The keyring item that holds the data folder's file key: one per data folder, named by it.
platform::KeyringItem env_keys_keyring_item(const std::filesystem::path &data_folder);

// The bytes of "sync-env-keys.json" turned back into text with the file key this user's
// keyring keeps for the data folder; none without a keyring, without that key, or for bytes
// it did not seal. Reading asks the keyring only: it stores nothing.
std::optional<std::string> open_env_keys_file_bytes(const std::filesystem::path &data_folder,
                                                    const std::string &bytes);

// Replaces "sync-env-keys.json" with `text` sealed under the data folder's file key, which is
// made and put into the keyring on the first save. Without a keyring nothing is written, the
// file stays as it was and the keys live until the program ends: false then.
bool save_protected_env_keys(const std::filesystem::path &data_folder, const std::string &text);

// What the sync panel says, once, when no keyring keeps the keys.
inline constexpr std::string_view env_keys_not_kept_notice =
    "No keyring is available to keep the environment key on this machine, so it is not stored; "
    "unlock again after a restart";

} // namespace selvor
