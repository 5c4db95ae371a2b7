#include "domain/crypto/digest.h"

#include "domain/text/ascii.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>

namespace selvor::crypto {
namespace {

const EVP_MD *evp(HashAlgorithm algorithm) {
  switch (algorithm) {
  case HashAlgorithm::md5:
    return EVP_md5();
  case HashAlgorithm::sha1:
    return EVP_sha1();
  case HashAlgorithm::sha256:
    return EVP_sha256();
  case HashAlgorithm::sha384:
    return EVP_sha384();
  case HashAlgorithm::sha512:
    return EVP_sha512();
  case HashAlgorithm::sha512_256:
    return EVP_sha512_256();
  }
  return EVP_sha256();
}

} // namespace

std::string digest(HashAlgorithm algorithm, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(data.data(), data.size(), out, &size, evp(algorithm), nullptr);
  return std::string(reinterpret_cast<const char *>(out), size);
}

std::string hmac(HashAlgorithm algorithm, std::string_view key, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // HMAC() takes a null key pointer as "no key"; an empty key must still be a key.
  static const unsigned char empty = 0;
  const void *key_ptr = key.empty() ? static_cast<const void *>(&empty) : key.data();
  HMAC(evp(algorithm), key_ptr, static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char *>(data.data()), data.size(), out, &size);
  return std::string(reinterpret_cast<const char *>(out), size);
}

std::string hex_lower(std::string_view bytes) { return hex_text(bytes); }

std::string md5_hex(std::string_view data) { return hex_lower(digest(HashAlgorithm::md5, data)); }

std::string sha256_hex(std::string_view data) {
  return hex_lower(digest(HashAlgorithm::sha256, data));
}

std::string hmac_sha256(std::string_view key, std::string_view data) {
  return hmac(HashAlgorithm::sha256, key, data);
}

std::string random_bytes(std::size_t count) {
  std::string out(count, '\0');
  if (count > 0 &&
      RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), static_cast<int>(count)) != 1) {
    // Without random bytes no nonce or key can be trusted; there is no safe way on.
    std::fputs("selvor: the system's random source failed\n", stderr);
    std::abort();
  }
  return out;
}

std::string random_hex(std::size_t count) { return hex_lower(random_bytes(count)); }

} // namespace selvor::crypto
