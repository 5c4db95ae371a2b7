#include "app/unlocked_env_keys.h"

#include "base/read_file.h"
#include "domain/sync/recovery_key.h"
#include "domain/sync/sealed_blob.h"
#include "domain/text/base64.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace selvor {
namespace {

std::optional<nlohmann::json> parse_object(const std::string &text) {
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object())
    return std::nullopt;
  return j;
}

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
  if (!challenge || !open_sealed_bytes(*key, *challenge, challenge_label))
    return std::nullopt;
  return UnlockedEnvKey{recovery->get<std::string>(), keyfile->dump(), *key};
}

} // namespace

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
  for (const auto &[workspace, record] : object->items())
    if (auto unlocked = check_entry(record))
      out[workspace] = std::move(*unlocked);
  return out;
}

} // namespace selvor
