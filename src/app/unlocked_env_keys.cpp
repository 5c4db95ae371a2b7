/*
 * Stores and reads the environment keys unlocked on this machine. The file is protected with a
 * random key that lives in the system keyring, found by the data folder's path. Reading turns the
 * file into JSON and checks every entry before accepting it. UnlockedEnvKeys does that on a
 * background thread and takes in the result at the first access that finds it ready; `keys_` and
 * `read_` have no lock of their own, so its methods belong on one thread.
 */
#include "app/unlocked_env_keys.h"

#include "base/hex.h"
#include "base/read_file.h"
#include "domain/crypto/digest.h"
#include "domain/sync/recovery_key.h"
#include "domain/sync/sealed_blob.h"
#include "domain/sync/sync_files.h"
#include "domain/text/base64.h"
#include "platform/atomic_file.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

namespace selvor {
namespace {

// The `false` turns parser exceptions off: bad text comes back as a discarded value, which
// protected bytes are expected to produce.
std::optional<nlohmann::json> parse_object(const std::string &text) {
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object())
    return std::nullopt;
  return j;
}

// Accepts a record either as an object with `keyfile` and `recovery_key` or as an array of those
// two in that order. Types are checked before each `get`, which would throw on a mismatch.
std::optional<UnlockedEnvKey> check_entry(const nlohmann::json &record) {
  const nlohmann::json *keyfile = nullptr;
  const nlohmann::json *recovery = nullptr;
  if (record.is_object()) {
    if (!record.contains("keyfile") || !record.contains("recovery_key"))
      return std::nullopt;
    keyfile = &record["keyfile"];
    recovery = &record["recovery_key"];
  } else if (record.is_array() && record.size() == 2) {
    keyfile = &record[0];
    recovery = &record[1];
  } else {
    return std::nullopt;
  }
  if (!keyfile->is_object() || !recovery->is_string() || !keyfile->contains("challenge") ||
      !(*keyfile)["challenge"].is_string())
    return std::nullopt;
  auto key = parse_recovery_key(recovery->get<std::string>());
  if (!key)
    return std::nullopt;
  auto challenge = base64_decode_strict((*keyfile)["challenge"].get<std::string>());
  // The opened bytes are dropped; that they open at all proves the recovery key belongs to this
  // key file.
  if (!challenge || !open_sealed_bytes(*key, *challenge, challenge_label))
    return std::nullopt;
  return UnlockedEnvKey{recovery->get<std::string>(), keyfile->dump(), *key};
}

constexpr std::size_t file_key_bytes = 32;

// The key in the keyring's text form: its hex digits. None for anything else.
std::optional<std::string> file_key_from_text(std::string_view text) {
  // Exactly 64 digits are needed for 32 bytes, which also keeps `i + 1` in range below.
  if (text.size() != 2 * file_key_bytes)
    return std::nullopt;
  std::string key;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = hex_digit_value(text[i]), low = hex_digit_value(text[i + 1]);
    if (high < 0 || low < 0)
      return std::nullopt;
    // Two digits make one byte: "4f" gives 4 * 16 + 15 = 79.
    key.push_back(static_cast<char>(high * 16 + low));
  }
  return key;
}

} // namespace

// The path is made absolute and normalized so that different spellings of a folder, such as
// "/data/./x" and "/data/x", find the same item. Symbolic links are not resolved.
platform::KeyringItem env_keys_keyring_item(const std::filesystem::path &data_folder) {
  return {"dev.selvor.Selvor.SyncEnvKeys",
          {{"data-folder", std::filesystem::absolute(data_folder).lexically_normal().string()}}};
}

std::optional<std::string> open_env_keys_file_bytes(const std::filesystem::path &data_folder,
                                                    const std::string &bytes) {
  auto stored = platform::find_keyring_secret(env_keys_keyring_item(data_folder));
  // The outer optional is empty when the lookup failed, the inner one when there is no such
  // secret. Reading needs no distinction between them, but saving does.
  if (!stored || !*stored)
    return std::nullopt;
  auto key = file_key_from_text(**stored);
  if (!key)
    return std::nullopt;
  return open_protected_env_keys(*key, bytes);
}

bool save_protected_env_keys(const std::filesystem::path &data_folder, const std::string &text) {
  const auto item = env_keys_keyring_item(data_folder);
  auto stored = platform::find_keyring_secret(item);
  // A failed lookup says nothing about whether a key exists, so saving stops here instead of
  // replacing one that may be there.
  if (!stored)
    return false;
  std::optional<std::string> key;
  if (*stored)
    key = file_key_from_text(**stored);
  // A missing or malformed secret gets a new key. It goes into the keyring before the file is
  // written, so the file is not protected with a key that was never stored.
  if (!key) {
    key = crypto::random_bytes(file_key_bytes);
    if (!platform::store_keyring_secret(item, "Selvor sync environment keys", hex_text(*key)))
      return false;
  }
  (void)platform::write_file_atomically(sync_env_keys_path(data_folder),
                                        protect_env_keys_text(*key, text),
                                        platform::FileAccess::private_to_user);
  return true;
}

std::filesystem::path sync_env_keys_path(const std::filesystem::path &data_folder) {
  return data_folder / "local" / "sync-env-keys.json";
}

std::map<std::string, UnlockedEnvKey> read_unlocked_env_keys(const std::filesystem::path &file,
                                                             const EnvKeysUnprotect &unprotect) {
  std::map<std::string, UnlockedEnvKey> out;
  auto bytes = whole_file_if_readable(file);
  if (!bytes)
    return out;
  auto object = parse_object(*bytes);
  // Plain JSON never reaches `unprotect`, so a readable file causes no keyring lookup.
  if (!object && unprotect)
    if (auto text = unprotect(*bytes))
      object = parse_object(*text);
  if (!object)
    return out;
  for (const auto &[workspace, record] : object->items())
    if (auto unlocked = check_entry(record))
      out[workspace] = std::move(*unlocked);
  return out;
}

void UnlockedEnvKeys::read_in_background(std::filesystem::path file, EnvKeysUnprotect unprotect) {
  auto read = std::make_shared<Read>();
  // Starting another read drops the link to the earlier one, whose thread then finishes into a
  // `Read` that is no longer consulted.
  read_ = read;
  // Detached: a keyring that never answers must not hold the window's close either; the
  // thread owns everything it touches.
  std::thread([read, file = std::move(file), unprotect = std::move(unprotect)] {
    auto keys = read_unlocked_env_keys(file, unprotect);
    {
      std::lock_guard lock(read->mutex);
      read->keys = std::move(keys);
    }
    read->done.notify_all();
  }).detach();
}

void UnlockedEnvKeys::take(Map read) const {
  // A key unlocked while the read ran stays: merge leaves it and moves in only the others.
  keys_.merge(read);
  read_.reset();
}

// The const overload takes in any pending read first, so callers that modify the map start from
// the complete set.
UnlockedEnvKeys::Map &UnlockedEnvKeys::all() {
  (void)std::as_const(*this).all();
  return keys_;
}

const UnlockedEnvKeys::Map &UnlockedEnvKeys::all() const {
  if (read_) {
    std::unique_lock lock(read_->mutex);
    // Blocks until the thread has delivered; the predicate also covers a result that arrived
    // before the wait began.
    read_->done.wait(lock, [&] { return read_->keys.has_value(); });
    Map read = std::move(*read_->keys);
    // `take` drops `read_`, perhaps the last owner of this mutex, so the lock must be released
    // first.
    lock.unlock();
    take(std::move(read));
  }
  return keys_;
}

// Does not wait for the file or the keyring, as the thread holds the mutex only while handing over
// its result. When that result is there, this call also moves it into `keys_`.
bool UnlockedEnvKeys::reading() const {
  if (!read_)
    return false;
  std::unique_lock lock(read_->mutex);
  if (!read_->keys)
    return true;
  Map read = std::move(*read_->keys);
  lock.unlock();
  take(std::move(read));
  return false;
}

// `reading()` must come first because it may bring in the keys looked up next. While a read runs,
// the answer is false for every workspace.
bool UnlockedEnvKeys::holds_now(const std::string &workspace) const {
  return !reading() && keys_.contains(workspace);
}

} // namespace selvor
