#pragma once

#include "domain/import/yaak/yaak_crypto.h"
#include "domain/text/base64.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <string>
#include <string_view>

namespace yaak_test {

// A key whose bytes count up from `seed`.
inline selvor::importing::YaakWorkspaceKey key_of(std::uint8_t seed) {
  selvor::importing::YaakWorkspaceKey key{};
  for (std::size_t i = 0; i < key.size(); ++i)
    key[i] = static_cast<std::uint8_t>(seed + i);
  return key;
}

// Crockford's Base32 without padding, as Reveal Key writes a key after "YK".
inline std::string crockford(std::string_view bytes) {
  static constexpr std::string_view alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : bytes) {
    bits = (bits << 8) | static_cast<unsigned char>(c);
    count += 8;
    while (count >= 5) {
      count -= 5;
      out += alphabet[(bits >> count) & 31];
    }
  }
  if (count > 0)
    out += alphabet[(bits << (5 - count)) & 31];
  return out;
}

// Bytes as Yaak seals a value: magic, version, nonce, then the text and its tag.
inline std::string sealed(const selvor::importing::YaakWorkspaceKey &key, std::string_view plain,
                          char version = 1) {
  EXPECT_GE(sodium_init(), 0);
  std::string out = std::string("yA4k3nC") + version;
  std::string nonce(24, '\0');
  randombytes_buf(nonce.data(), nonce.size());
  out += nonce;
  std::string cipher(plain.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
  unsigned long long n = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(
      reinterpret_cast<unsigned char *>(cipher.data()), &n,
      reinterpret_cast<const unsigned char *>(plain.data()), plain.size(), nullptr, 0, nullptr,
      reinterpret_cast<const unsigned char *>(nonce.data()), key.data());
  return out + cipher;
}

// The value text of a secure() call.
inline std::string encrypted(const selvor::importing::YaakWorkspaceKey &key,
                             std::string_view plain) {
  return "YENC_" + selvor::base64_standard(sealed(key, plain));
}

// The key as Reveal Key shows it.
inline std::string key_text(const selvor::importing::YaakWorkspaceKey &key) {
  return "YK" + crockford({reinterpret_cast<const char *>(key.data()), key.size()});
}

} // namespace yaak_test
