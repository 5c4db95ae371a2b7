/*
 * Computes digests and HMACs through OpenSSL calls looked up at run time, and writes bytes as
 * hexadecimal text. digest() and hmac() share two helpers: digest_calls() holds the table of bound
 * functions, and evp() picks from it the descriptor for an algorithm. The SHA-256 shorthands are
 * built on those two. Random bytes come from the platform layer and leave the table untouched.
 */
#include "domain/crypto/digest.h"

#include "domain/crypto/crypto_library.h"
#include "domain/text/ascii.h"
#include "platform/secure_random.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdint>
#include <span>

namespace selvor::crypto {
namespace {

// Each pointer takes its type from the OpenSSL header through decltype, which does not evaluate
// its operand, so calls are type-checked without a link-time reference to the library.
struct DigestCalls {
  decltype(&::EVP_Digest) digest;
  decltype(&::HMAC) hmac;
  decltype(&::EVP_md5) md5;
  decltype(&::EVP_sha1) sha1;
  decltype(&::EVP_sha256) sha256;
  decltype(&::EVP_sha384) sha384;
  decltype(&::EVP_sha512) sha512;
  decltype(&::EVP_sha512_256) sha512_256;
};

// The first caller binds the whole table while concurrent callers wait on the static's
// initialisation. A name that cannot be bound ends the process, so a returned table has no null
// entry.
const DigestCalls &digest_calls() {
  static const DigestCalls calls = [] {
    DigestCalls c{};
    bind_crypto_call(c.digest, "EVP_Digest");
    bind_crypto_call(c.hmac, "HMAC");
    bind_crypto_call(c.md5, "EVP_md5");
    bind_crypto_call(c.sha1, "EVP_sha1");
    bind_crypto_call(c.sha256, "EVP_sha256");
    bind_crypto_call(c.sha384, "EVP_sha384");
    bind_crypto_call(c.sha512, "EVP_sha512");
    bind_crypto_call(c.sha512_256, "EVP_sha512_256");
    return c;
  }();
  return calls;
}

const EVP_MD *evp(HashAlgorithm algorithm) {
  const DigestCalls &c = digest_calls();
  switch (algorithm) {
  case HashAlgorithm::md5:
    return c.md5();
  case HashAlgorithm::sha1:
    return c.sha1();
  case HashAlgorithm::sha256:
    return c.sha256();
  case HashAlgorithm::sha384:
    return c.sha384();
  case HashAlgorithm::sha512:
    return c.sha512();
  case HashAlgorithm::sha512_256:
    return c.sha512_256();
  }
  // Reached only by a value outside the enumerators, such as one made by a cast.
  return c.sha256();
}

} // namespace

std::string digest(HashAlgorithm algorithm, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  digest_calls().digest(data.data(), data.size(), out, &size, evp(algorithm), nullptr);
  // The result is raw bytes that may contain zeros, hence the explicit length: 32 of the buffer's
  // bytes for SHA-256.
  return std::string(reinterpret_cast<const char *>(out), size);
}

std::string hmac(HashAlgorithm algorithm, std::string_view key, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // HMAC() takes a null key pointer as "no key"; an empty key must still be a key.
  static const unsigned char empty = 0;
  const void *key_ptr = key.empty() ? static_cast<const void *>(&empty) : key.data();
  digest_calls().hmac(evp(algorithm), key_ptr, static_cast<int>(key.size()),
                      reinterpret_cast<const unsigned char *>(data.data()), data.size(), out,
                      &size);
  return std::string(reinterpret_cast<const char *>(out), size);
}

std::string hex_lower(std::string_view bytes) { return hex_text(bytes); }

std::string sha256_hex(std::string_view data) {
  return hex_lower(digest(HashAlgorithm::sha256, data));
}

std::string hmac_sha256(std::string_view key, std::string_view data) {
  return hmac(HashAlgorithm::sha256, key, data);
}

std::string random_bytes(std::size_t count) {
  // The kernel's generator: new ids at start need no crypto library.
  std::string out(count, '\0');
  platform::fill_secure_random(std::span(reinterpret_cast<std::uint8_t *>(out.data()), out.size()));
  return out;
}

std::string random_hex(std::size_t count) { return hex_lower(random_bytes(count)); }

} // namespace selvor::crypto
