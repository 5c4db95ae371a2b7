/*
 * Keeps a 32-byte key in a JSON record without storing it in clear. The password goes through
 * Argon2id to a derived key that seals the real one, while the challenge, random bytes sealed
 * under the real key, shows whether a candidate key is right. Unlocking tries the entered text as
 * a recovery key, then as a password, and both ways end at the challenge. Reading a file checks
 * its size and JSON shape; its costs are checked only at unlock.
 */
#include "domain/sync/key_file.h"

#include "base/try.h"
#include "domain/crypto/argon2id.h"
#include "domain/crypto/digest.h"
#include "domain/json/fields.h"
#include "domain/records/sync_json.h"
#include "domain/sync/recovery_key.h"
#include "domain/sync/sealed_blob.h"
#include "domain/text/base64.h"

#include <chrono>
#include <fstream>
#include <iterator>

namespace selvor {
namespace {

constexpr crypto::Argon2idCost default_cost{password_wrap_m_cost, password_wrap_t_cost,
                                            password_wrap_p_cost};
// Bounds a repository's key file cannot pass: beyond them an unlock would take gigabytes or
// minutes before it could fail.
constexpr std::uint32_t max_m_cost = 1024 * 1024;
constexpr std::uint32_t max_t_cost = 16;
constexpr std::uint32_t max_p_cost = 16;

// The writer leaves out `updated_at` when it is 0 and `replaces` when there is none, so both may
// be missing (read as 0 and none); the other four are required.
constexpr JsonField key_file_fields[] = {{"version", true},  {"cipher", true}, {"challenge", true},
                                         {"password", true}, {"updated_at"},   {"replaces"}};
constexpr JsonStruct key_file_struct{"KeyFile", key_file_fields};

std::uint64_t now_seconds() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  // A clock set before the epoch gives 0, which `write_value` treats as no time at all.
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

// The nonce is drawn anew for each call, so sealing twice under one key doesn't repeat it. Opening
// needs the same `label`.
std::string seal_fresh(std::string_view key, std::string_view plaintext, std::string_view label) {
  return seal_bytes(key, crypto::random_bytes(24), plaintext, label);
}

// Argon2 needs at least 8 KiB of memory per lane, so a `p_cost` of 4 needs an `m_cost` of 32 or
// more. `p_cost` is bounded first, which keeps `8 * w.p_cost` at 128 or less and free of overflow.
bool costs_in_bounds(const PasswordWrap &w) {
  return w.p_cost >= 1 && w.p_cost <= max_p_cost && w.t_cost >= 1 && w.t_cost <= max_t_cost &&
         w.m_cost >= 8 && w.m_cost >= 8 * w.p_cost && w.m_cost <= max_m_cost;
}

std::optional<std::string> unlock_by_password(const KeyFile &file, std::string_view password) {
  const PasswordWrap &w = file.password;
  if (w.kdf != password_wrap_kdf || !costs_in_bounds(w))
    return std::nullopt;
  auto salt = base64_decode_strict(w.salt);
  auto wrapped = base64_decode_strict(w.wrapped_key);
  if (!salt || !wrapped)
    return std::nullopt;
  auto derived = crypto::argon2id(password, *salt, {w.m_cost, w.t_cost, w.p_cost}, 32);
  if (!derived)
    return std::nullopt;
  // A wrong password shows up here, as a blob that doesn't open. The challenge then proves that
  // the unwrapped key belongs to this file and not just to this password.
  auto key = open_sealed_bytes(*derived, *wrapped, wrap_label);
  if (!key || key->size() != 32 || !key_opens_challenge(file, *key))
    return std::nullopt;
  return *key;
}

} // namespace

JsonResult<void> read_into(JsonReader &r, KeyFile &k) {
  return read_record(r, key_file_struct, k.version, k.cipher, k.challenge, k.password, k.updated_at,
                     k.replaces);
}

std::expected<KeyFile, Error> new_key_file(std::string_view key, std::string_view password) {
  KeyFile file;
  file.version = 1;
  file.cipher = "xchacha20poly1305";
  // The random plaintext isn't kept: later checks ask only whether the blob opens.
  file.challenge = base64_standard(seal_fresh(key, crypto::random_bytes(32), challenge_label));
  const std::string salt = crypto::random_bytes(16);
  auto derived = crypto::argon2id(password, salt, default_cost, 32);
  if (!derived)
    return std::unexpected(
        Error("Could not derive a key from the password: " + derived.error().message));
  // The costs are stored beside the salt because `unlock_by_password` derives with the file's
  // values, so files already written still open after the defaults change.
  file.password = {std::string(password_wrap_kdf),
                   default_cost.m_cost,
                   default_cost.t_cost,
                   default_cost.p_cost,
                   base64_standard(salt),
                   base64_standard(seal_fresh(*derived, key, wrap_label))};
  file.updated_at = now_seconds();
  return file;
}

bool key_opens_challenge(const KeyFile &file, std::string_view key) {
  auto blob = base64_decode_strict(file.challenge);
  return blob && open_sealed_bytes(key, *blob, challenge_label).has_value();
}

std::expected<std::string, Error> unlock_key_file(const KeyFile &file, std::string_view entered) {
  // A password that happens to parse as a recovery key fails the challenge and is still tried as a
  // password below. This way also comes first because it needs no Argon2id run.
  if (auto key = parse_recovery_key(entered); key && key_opens_challenge(file, *key))
    return *key;
  if (auto key = unlock_by_password(file, entered))
    return *key;
  return std::unexpected(Error(std::string(unlock_failed_message)));
}

bool key_file_compatible(const KeyFile &local, const KeyFile &remote, std::string_view key) {
  // A `replaces` that is none never equals a string, so such a file passes only through the
  // challenge.
  return key_opens_challenge(remote, key) || local.replaces == remote.challenge;
}

void write_value(JsonWriter &w, const KeyFile &file) {
  w.begin_object();
  w.key("version");
  w.number(file.version);
  w.key("cipher");
  w.string(file.cipher);
  w.key("challenge");
  w.string(file.challenge);
  w.key("password");
  write_value(w, file.password);
  if (file.updated_at != 0) {
    w.key("updated_at");
    w.number(file.updated_at);
  }
  if (file.replaces) {
    w.key("replaces");
    w.string(*file.replaces);
  }
  w.end_object();
}

std::string serialize_key_file(const KeyFile &file) {
  JsonWriter w(JsonLayout::pretty);
  write_value(w, file);
  return w.take();
}

std::expected<KeyFile, Error> deserialize_key_file(std::string_view text) {
  if (text.size() > key_file_size_limit)
    return std::unexpected(Error("The key file is larger than 64 KiB"));
  return read_whole<KeyFile>(text, [](JsonReader &r) { return read_as<KeyFile>(r); });
}

std::optional<KeyFile> read_tree_key_file(const std::filesystem::path &folder) {
  std::ifstream in(folder / "encryption.json", std::ios::binary);
  if (!in)
    return std::nullopt;
  std::string text;
  // One byte more than the limit is asked for: a file of 65536 bytes passes, while a longer one
  // yields 65537 and is refused by `deserialize_key_file`. A shorter file sets the end and fail
  // bits, hence the test of `bad()` alone.
  text.resize(key_file_size_limit + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad())
    return std::nullopt;
  text.resize(static_cast<std::size_t>(in.gcount()));
  auto file = deserialize_key_file(text);
  if (!file)
    return std::nullopt;
  return std::move(*file);
}

} // namespace selvor
