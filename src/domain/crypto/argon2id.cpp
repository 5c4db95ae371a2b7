#include "domain/crypto/argon2id.h"

#include "platform/shared_library.h"

#include <argon2.h>
#include <sodium.h>

#include <vector>

namespace selvor::crypto {
namespace {

// libargon2 is opened by the first derivation sodium cannot do, not at start.
struct Argon2Calls {
  decltype(&::argon2_ctx) ctx;
  decltype(&::argon2_error_message) error_message;
};

std::expected<Argon2Calls, Error> bind_argon2_calls() {
  auto library = platform::SharedLibrary::open("libargon2.so.1", "to derive keys from passwords");
  if (!library)
    return std::unexpected(std::move(library.error()));
  Argon2Calls c{};
  for (auto bound :
       {library->bind(c.ctx, "argon2_ctx"), library->bind(c.error_message, "argon2_error_message")})
    if (!bound)
      return std::unexpected(std::move(bound.error()));
  return c;
}

const std::expected<Argon2Calls, Error> &argon2_calls() {
  static const std::expected<Argon2Calls, Error> calls = bind_argon2_calls();
  return calls;
}

// libargon2's context takes mutable pointers; it reads them only.
std::uint8_t *bytes(std::string_view s) {
  return reinterpret_cast<std::uint8_t *>(const_cast<char *>(s.data()));
}

std::expected<std::string, Error> by_libargon2(std::string_view password, std::string_view salt,
                                               Argon2idCost cost, std::size_t length,
                                               std::string_view secret,
                                               std::string_view associated_data) {
  const auto &calls = argon2_calls();
  if (!calls)
    return std::unexpected(calls.error());
  std::string out(length, '\0');
  argon2_context ctx{};
  ctx.out = reinterpret_cast<std::uint8_t *>(out.data());
  ctx.outlen = static_cast<std::uint32_t>(length);
  ctx.pwd = bytes(password);
  ctx.pwdlen = static_cast<std::uint32_t>(password.size());
  ctx.salt = bytes(salt);
  ctx.saltlen = static_cast<std::uint32_t>(salt.size());
  ctx.secret = secret.empty() ? nullptr : bytes(secret);
  ctx.secretlen = static_cast<std::uint32_t>(secret.size());
  ctx.ad = associated_data.empty() ? nullptr : bytes(associated_data);
  ctx.adlen = static_cast<std::uint32_t>(associated_data.size());
  ctx.t_cost = cost.t_cost;
  ctx.m_cost = cost.m_cost;
  ctx.lanes = cost.p_cost;
  ctx.threads = cost.p_cost;
  ctx.version = ARGON2_VERSION_13;
  ctx.flags = ARGON2_DEFAULT_FLAGS;
  const int rc = calls->ctx(&ctx, Argon2_id);
  if (rc != ARGON2_OK)
    return std::unexpected(Error(calls->error_message(rc)));
  return out;
}

} // namespace

std::expected<std::string, Error> argon2id(std::string_view password, std::string_view salt,
                                           Argon2idCost cost, std::size_t length,
                                           std::string_view secret,
                                           std::string_view associated_data) {
  const bool sodium_fits = cost.p_cost == 1 && secret.empty() && associated_data.empty() &&
                           salt.size() == crypto_pwhash_SALTBYTES &&
                           length >= crypto_pwhash_BYTES_MIN;
  if (!sodium_fits)
    return by_libargon2(password, salt, cost, length, secret, associated_data);
  if (sodium_init() < 0)
    return std::unexpected(Error("libsodium could not start"));
  if (cost.t_cost < crypto_pwhash_argon2id_OPSLIMIT_MIN)
    return std::unexpected(Error("Time cost is too small"));
  if (std::size_t{cost.m_cost} * 1024 < crypto_pwhash_argon2id_MEMLIMIT_MIN)
    return std::unexpected(Error("Memory cost is too small"));
  std::string out(length, '\0');
  if (crypto_pwhash(reinterpret_cast<unsigned char *>(out.data()), length, password.data(),
                    password.size(), reinterpret_cast<const unsigned char *>(salt.data()),
                    cost.t_cost, std::size_t{cost.m_cost} * 1024,
                    crypto_pwhash_ALG_ARGON2ID13) != 0)
    return std::unexpected(Error("Memory allocation error"));
  return out;
}

} // namespace selvor::crypto
