#include "core/unlocked_env_keys.h"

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
#include <set>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

namespace selvor {
namespace {

// A member named twice, at any depth, is refused: which of the two counts would be a guess.
std::optional<nlohmann::json> parse_object(const std::string &text) {
  std::vector<std::set<std::string>> names;
  bool repeated = false;
  auto refuse_repeats = [&](int, nlohmann::json::parse_event_t event, nlohmann::json &parsed) {
    using Event = nlohmann::json::parse_event_t;
    if (event == Event::object_start)
      names.emplace_back();
    else if (event == Event::object_end && !names.empty())
      names.pop_back();
    else if (event == Event::key && !names.empty() &&
             !names.back().insert(parsed.get<std::string>()).second)
      repeated = true;
    return true;
  };
  auto j = nlohmann::json::parse(text, refuse_repeats, false);
  if (repeated || j.is_discarded() || !j.is_object())
    return std::nullopt;
  return j;
}

// One entry in file form: an object with `recovery_key` and `keyfile` (other members skipped),
// or the array of the two in that order. None for any other shape.
struct EntryForm {
  const nlohmann::json *recovery = nullptr;
  const nlohmann::json *keyfile = nullptr;
};

std::optional<EntryForm> entry_form(const nlohmann::json &record) {
  EntryForm form;
  if (record.is_object()) {
    if (!record.contains("recovery_key") || !record.contains("keyfile"))
      return std::nullopt;
    form.recovery = &record["recovery_key"];
    form.keyfile = &record["keyfile"];
  } else if (record.is_array() && record.size() == 2) {
    form.recovery = &record[0];
    form.keyfile = &record[1];
  } else {
    return std::nullopt;
  }
  if (!form.recovery->is_string() || !form.keyfile->is_object())
    return std::nullopt;
  return form;
}

// The checks that lock an entry it could read: the key, its challenge, and that one opens the
// other.
std::optional<UnlockedEnvKey> check_entry(const EntryForm &form) {
  const auto &keyfile = *form.keyfile;
  if (!keyfile.contains("challenge") || !keyfile["challenge"].is_string())
    return std::nullopt;
  auto key = parse_recovery_key(form.recovery->get<std::string>());
  if (!key)
    return std::nullopt;
  auto challenge = base64_decode_strict(keyfile["challenge"].get<std::string>());
  if (!challenge || !open_sealed_bytes(*key, *challenge, challenge_label))
    return std::nullopt;
  return UnlockedEnvKey{form.recovery->get<std::string>(), keyfile.dump(), *key};
}

constexpr std::size_t file_key_bytes = 32;

// The key in the keyring's text form: its hex digits. None for anything else.
std::optional<std::string> file_key_from_text(std::string_view text) {
  if (text.size() != 2 * file_key_bytes)
    return std::nullopt;
  std::string key;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = hex_digit_value(text[i]), low = hex_digit_value(text[i + 1]);
    if (high < 0 || low < 0)
      return std::nullopt;
    key.push_back(static_cast<char>(high * 16 + low));
  }
  return key;
}

} // namespace

platform::KeyringItem env_keys_keyring_item(const std::filesystem::path &data_folder) {
  return {"dev.selvor.Selvor.SyncEnvKeys",
          {{"data-folder", std::filesystem::absolute(data_folder).lexically_normal().string()}}};
}

std::optional<std::string> open_env_keys_file_bytes(const std::filesystem::path &data_folder,
                                                    const std::string &bytes) {
  auto stored = platform::find_keyring_secret(env_keys_keyring_item(data_folder));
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
  if (!stored)
    return false;
  std::optional<std::string> key;
  if (*stored)
    key = file_key_from_text(**stored);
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
  if (!object && unprotect)
    if (auto text = unprotect(*bytes))
      object = parse_object(*text);
  if (!object)
    return out;
  // A file that does not read as a whole gives no keys; a read entry that fails its checks is
  // left locked alone.
  std::vector<std::pair<std::string, EntryForm>> entries;
  for (const auto &[workspace, record] : object->items()) {
    auto form = entry_form(record);
    if (!form)
      return out;
    entries.emplace_back(workspace, *form);
  }
  for (const auto &[workspace, form] : entries)
    if (auto unlocked = check_entry(form))
      out[workspace] = std::move(*unlocked);
  return out;
}

void UnlockedEnvKeys::read_in_background(std::filesystem::path file, EnvKeysUnprotect unprotect) {
  auto read = std::make_shared<Read>();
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

UnlockedEnvKeys::Map &UnlockedEnvKeys::all() {
  (void)std::as_const(*this).all();
  return keys_;
}

const UnlockedEnvKeys::Map &UnlockedEnvKeys::all() const {
  if (read_) {
    std::unique_lock lock(read_->mutex);
    read_->done.wait(lock, [&] { return read_->keys.has_value(); });
    Map read = std::move(*read_->keys);
    lock.unlock();
    take(std::move(read));
  }
  return keys_;
}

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

void UnlockedEnvKeys::save_in_background(std::filesystem::path data_folder, std::string text,
                                         std::function<void(bool kept)> done) {
  auto saves = saves_;
  std::uint64_t mine = 0;
  {
    std::lock_guard lock(saves->mutex);
    mine = ++saves->latest;
    ++saves->running;
  }
  // Detached, as the start-up read: a keyring that never answers must not hold the close.
  std::thread([saves, mine, data_folder = std::move(data_folder), text = std::move(text),
               done = std::move(done)] {
    bool kept = true;
    {
      std::lock_guard turn(saves->turn);
      bool newest = false;
      {
        std::lock_guard lock(saves->mutex);
        newest = saves->latest == mine;
      }
      if (newest)
        kept = save_protected_env_keys(data_folder, text);
    }
    if (done)
      done(kept);
    {
      std::lock_guard lock(saves->mutex);
      --saves->running;
    }
    saves->idle.notify_all();
  }).detach();
}

bool UnlockedEnvKeys::saving() const {
  std::lock_guard lock(saves_->mutex);
  return saves_->running > 0;
}

void UnlockedEnvKeys::wait_for_saves() const {
  std::unique_lock lock(saves_->mutex);
  saves_->idle.wait(lock, [&] { return saves_->running == 0; });
}

bool UnlockedEnvKeys::holds_now(const std::string &workspace) const {
  return !reading() && keys_.contains(workspace);
}

} // namespace selvor
