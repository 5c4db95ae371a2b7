/*
 * Turns plaintext into a self-contained encrypted blob and back with libsodium's
 * XChaCha20-Poly1305. Sealing writes a clear header of magic, version and nonce, then the
 * ciphertext with its tag; opening checks the header in that order before it decrypts. The two
 * sides treat trouble differently: opening returns an Error, while sealing ends the process.
 */
#include "domain/sync/sealed_blob.h"

#include <fmt/format.h>
#include <sodium.h>

#include <cstdio>
#include <cstdlib>

namespace selvor {
namespace {

constexpr std::string_view magic = "sElV0rE";
// 7 bytes of magic, 1 of version and 24 of nonce. The literal offsets 7 and 8 in open_sealed_bytes
// rest on the same sum, so a change to one part must reach them all.
constexpr size_t header_size = 32;

const unsigned char *bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char *>(s.data());
}

// Every key and nonce here is checked where it is made: a seal that cannot run is a broken
// invariant, and an empty blob would be committed as the sealed file.
[[noreturn]] void stop_sealing() {
  std::fputs("selvor: XChaCha20-Poly1305 encryption cannot fail for in-memory input\n", stderr);
  std::abort();
}

} // namespace

std::expected<std::string, Error> open_sealed_bytes(std::string_view key, std::string_view blob,
                                                    std::string_view associated_data) {
  if (blob.size() < magic.size() || blob.substr(0, magic.size()) != magic)
    return std::unexpected(Error("Not a Selvor encrypted file"));
  if (blob.size() == magic.size())
    return std::unexpected(Error("Truncated encrypted file"));
  // The version is read before the full header length is checked, so a short blob of another
  // version is reported by its version and not as truncated.
  auto version = static_cast<unsigned char>(blob[7]);
  if (version != 1)
    return std::unexpected(
        Error(fmt::format("Encrypted with format v{}; update Selvor on this machine", version)));
  if (blob.size() < header_size)
    return std::unexpected(Error("Truncated encrypted file"));
  std::string_view sealed = blob.substr(header_size);
  // The size test must come before the subtraction below: input shorter than the 16-byte tag would
  // wrap the unsigned length. Exactly 16 bytes is a valid size, that of a sealed empty text.
  if (key.size() != crypto_aead_xchacha20poly1305_ietf_KEYBYTES ||
      sealed.size() < crypto_aead_xchacha20poly1305_ietf_ABYTES || sodium_init() < 0)
    return std::unexpected(Error("Wrong key, or the file was changed"));
  std::string plain(sealed.size() - crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
  unsigned long long plain_size = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char *>(plain.data()),
                                                 &plain_size, nullptr, bytes(sealed), sealed.size(),
                                                 bytes(associated_data), associated_data.size(),
                                                 bytes(blob.substr(8, 24)), bytes(key)) != 0)
    return std::unexpected(Error("Wrong key, or the file was changed"));
  plain.resize(plain_size);
  return plain;
}

// The nonce is stored in the blob, so opening needs just the key and the same associated data. The
// caller must not use one key and nonce for two different plaintexts; nothing here checks that.
std::string seal_bytes(std::string_view key, std::string_view nonce, std::string_view plaintext,
                       std::string_view associated_data) {
  if (sodium_init() < 0 || key.size() != crypto_aead_xchacha20poly1305_ietf_KEYBYTES ||
      nonce.size() != crypto_aead_xchacha20poly1305_ietf_NPUBBYTES)
    stop_sealing();
  std::string out(magic);
  out.push_back('\x01');
  out.append(nonce);
  std::string sealed(plaintext.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
  unsigned long long sealed_size = 0;
  if (crypto_aead_xchacha20poly1305_ietf_encrypt(reinterpret_cast<unsigned char *>(sealed.data()),
                                                 &sealed_size, bytes(plaintext), plaintext.size(),
                                                 bytes(associated_data), associated_data.size(),
                                                 nullptr, bytes(nonce), bytes(key)) != 0)
    stop_sealing();
  sealed.resize(sealed_size);
  return out + sealed;
}

} // namespace selvor
