#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace selvor {

// Which kinds of data git sync carries.
struct SyncScope {
  bool history = true;
  bool favorites = true;
  bool collections = true;
  bool environments = false;
  bool settings = true;

  bool operator==(const SyncScope &) const = default;
};

// The sync repository this machine is connected to, as the user entered its URL.
struct SyncRemote {
  std::string url;
  SyncScope scope;

  bool operator==(const SyncRemote &) const = default;
};

// The commit this machine last synced on one branch. A base without a scope is a bare commit
// id from an older file: it is read and written back as it was, and covers every list.
struct SyncBase {
  std::string sha;
  std::optional<SyncScope> scope;

  bool operator==(const SyncBase &) const = default;
};

// The environment key wrapped under the user's sync password. Holds parameters only, never the
// password or the derived key.
struct PasswordWrap {
  std::string kdf;
  std::uint32_t m_cost = 0;
  std::uint32_t t_cost = 0;
  std::uint32_t p_cost = 0;
  // Standard Base64 with padding.
  std::string salt;
  std::string wrapped_key;

  bool operator==(const PasswordWrap &) const = default;
};

// What the system writes into a new wrap.
inline constexpr std::string_view password_wrap_kdf = "argon2id";
inline constexpr std::uint32_t password_wrap_m_cost = 19456;
inline constexpr std::uint32_t password_wrap_t_cost = 2;
inline constexpr std::uint32_t password_wrap_p_cost = 1;

} // namespace selvor
