#include "domain/sync/sync_files.h"

#include "base/read_file.h"

#include "domain/crypto/digest.h"
#include "domain/json/fields.h"
#include "domain/records/sync_json.h"
#include "domain/sync/recovery_key.h"
#include "domain/sync/sealed_blob.h"
#include "platform/atomic_file.h"

#include <fstream>
#include <set>
#include <sstream>

namespace selvor {
namespace {

constexpr JsonField base_fields[] = {{"sha", true}, {"scope", true}};
constexpr JsonStruct base_struct{"SyncBase", base_fields};

struct BaseObject {
  std::string sha;
  SyncScope scope;
};

JsonResult<void> read_into(JsonReader &r, BaseObject &b) {
  return read_record(r, base_struct, b.sha, b.scope);
}

} // namespace

std::filesystem::path sync_remote_path(const std::filesystem::path &data_root) {
  return data_root / "local" / "sync-remote.json";
}

std::filesystem::path sync_bases_path(const std::filesystem::path &data_root) {
  return data_root / "local" / "sync-bases.json";
}

std::optional<SyncRemote> parse_sync_remote(std::string_view text) {
  auto remote = read_whole<SyncRemote>(text, [](JsonReader &r) { return read_as<SyncRemote>(r); });
  if (!remote)
    return std::nullopt;
  return std::move(*remote);
}

std::optional<SyncRemote> load_sync_remote(const std::filesystem::path &file) {
  auto text = whole_file_if_readable(file);
  return text ? parse_sync_remote(*text) : std::nullopt;
}

std::string sync_remote_text(const std::optional<SyncRemote> &remote) {
  if (!remote)
    return "null\n";
  JsonWriter w(JsonLayout::pretty);
  write_value(w, *remote);
  return w.take() + "\n";
}

std::string sync_base_key(std::string_view url, std::string_view branch) {
  std::string key(url);
  key += '#';
  key += branch;
  return key;
}

std::map<std::string, SyncBase> parse_sync_bases(std::string_view text) {
  auto value = parse_json(text);
  if (!value || !value->is_object())
    return {};
  std::map<std::string, SyncBase> out;
  for (const auto &member : value->members()) {
    if (out.contains(member.name))
      return {};
    if (member.value.is_string()) {
      out[member.name] = SyncBase{member.value.text(), std::nullopt};
      continue;
    }
    auto object = read_from_value<BaseObject>(member.value);
    if (!object)
      return {};
    out[member.name] = SyncBase{std::move(object->sha), object->scope};
  }
  return out;
}

std::string sync_bases_text(const std::map<std::string, SyncBase> &bases) {
  JsonWriter w(JsonLayout::pretty);
  w.begin_object();
  for (const auto &[key, base] : bases)
    write_member(w, key, base);
  w.end_object();
  return w.take();
}

std::map<std::string, SyncBase> load_sync_bases(const std::filesystem::path &file) {
  auto text = whole_file_if_readable(file);
  return text ? parse_sync_bases(*text) : std::map<std::string, SyncBase>{};
}

std::optional<SyncBase> find_sync_base(const std::filesystem::path &file, std::string_view url,
                                       std::string_view branch) {
  auto bases = load_sync_bases(file);
  auto it = bases.find(sync_base_key(url, branch));
  if (it == bases.end())
    return std::nullopt;
  return it->second;
}

void record_sync_base(const std::filesystem::path &file, std::string_view url,
                      std::string_view branch, std::string_view sha, const SyncScope &scope) {
  auto bases = load_sync_bases(file);
  bases[sync_base_key(url, branch)] = SyncBase{std::string(sha), scope};
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  (void)platform::write_file_atomically(file, sync_bases_text(bases));
}

std::filesystem::path sync_env_removals_path(const std::filesystem::path &data_root) {
  return data_root / "local" / "sync-env-removals.json";
}

namespace {

std::set<std::string> load_env_removals(const std::filesystem::path &file) {
  auto text = whole_file_if_readable(file);
  if (!text)
    return {};
  auto value = parse_json(*text);
  if (!value || !value->is_array())
    return {};
  std::set<std::string> out;
  for (const auto &item : value->items()) {
    if (!item.is_string())
      return {};
    out.insert(item.text());
  }
  return out;
}

} // namespace

bool env_removal_pending(const std::filesystem::path &file, std::string_view url,
                         std::string_view branch) {
  return load_env_removals(file).contains(sync_base_key(url, branch));
}

bool set_env_removal(const std::filesystem::path &file, std::string_view url,
                     std::string_view branch, bool pending) {
  auto removals = load_env_removals(file);
  const std::string key = sync_base_key(url, branch);
  if (pending ? !removals.insert(key).second : removals.erase(key) == 0)
    return true;
  JsonWriter w(JsonLayout::pretty);
  w.begin_array();
  for (const auto &removal : removals)
    w.string(removal);
  w.end_array();
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  return platform::write_file_atomically(file, w.take() + "\n").has_value();
}

std::string stored_env_keys_text(const std::map<std::string, StoredEnvKey> &keys) {
  JsonWriter w(JsonLayout::pretty);
  w.begin_object();
  for (const auto &[workspace, stored] : keys) {
    w.key(workspace);
    w.begin_object();
    write_member(w, "recovery_key", recovery_key_text(stored.key));
    w.key("keyfile");
    write_value(w, stored.keyfile);
    w.end_object();
  }
  w.end_object();
  return w.take() + "\n";
}

namespace {
// Seals the stored keys for this one file, so that no other sealed file opens in its place.
constexpr std::string_view env_keys_label = "sync-env-keys.json";
constexpr std::size_t env_keys_nonce_bytes = 24;
} // namespace

std::string protect_env_keys_text(std::string_view file_key, std::string_view text) {
  return seal_bytes(file_key, crypto::random_bytes(env_keys_nonce_bytes), text, env_keys_label);
}

std::optional<std::string> open_protected_env_keys(std::string_view file_key,
                                                   std::string_view bytes) {
  auto text = open_sealed_bytes(file_key, bytes, env_keys_label);
  if (!text)
    return std::nullopt;
  return std::move(*text);
}

} // namespace selvor
