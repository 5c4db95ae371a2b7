/*
 * Opens values encrypted under a 32-byte workspace key. The key text is stripped of dashes and
 * spaces and decoded from Base32; a value loses its prefix and its base64 before its bytes are
 * opened. Those bytes are laid out as magic, one version byte, a 24-byte nonce, then
 * XChaCha20-Poly1305 ciphertext with its tag. The key check sends the workspace's challenge
 * through the same decryption as the values.
 */
#include "domain/import/yaak/yaak_crypto.h"

#include "domain/text/base64.h"
#include "domain/text/blank.h"
#include "domain/url/percent_encoding.h"
#include "scrivel/types/utf8.h"

#include <fmt/format.h>
#include <sodium.h>

namespace selvor::importing {
namespace {

constexpr std::string_view magic = "yA4k3nC";
// Where the ciphertext starts: 7 magic bytes, 1 version byte and 24 nonce bytes make 32.
constexpr std::size_t nonce_end = 32;

int crockford_value(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'z')
    c = static_cast<char>(c - 'a' + 'A');
  switch (c) {
  case 'I':
  case 'L':
    return 1;
  case 'O':
    return 0;
  case 'U':
    return -1;
  default:
    break;
  }
  if (c < 'A' || c > 'Z')
    return -1;
  // I, L, O and U are left out, so the values run on without a gap: H is 17, J is 18, Z is 31.
  static constexpr std::string_view letters = "ABCDEFGHJKMNPQRSTVWXYZ";
  const std::size_t at = letters.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(10 + at);
}

// What is wrong with a text the strict decoder refused.
std::string base64_fault(std::string_view text) {
  // Offsets count from the text handed in, so for a value they start after "YENC_". An "=" passes
  // here wherever it stands; a misplaced one, as in "ab=c", ends as a padding fault.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=';
    if (!alphabet)
      return fmt::format("invalid symbol at offset {}", i);
  }
  if (text.size() % 4 != 0)
    return "invalid length";
  return "invalid padding";
}

} // namespace

// Shifts in five bits per digit and takes a byte out once eight are waiting: "64" is 0011000100,
// which gives 00110001 ('1') and leaves two bits. Bits left at the end are dropped unchecked.
std::optional<std::string> crockford_base32_decode(std::string_view text) {
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    const int v = crockford_value(c);
    if (v < 0)
      return std::nullopt;
    bits = (bits << 5) | static_cast<std::uint32_t>(v);
    count += 5;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xff);
    }
  }
  return out;
}

std::expected<YaakWorkspaceKey, Error> parse_yaak_workspace_key(std::string_view text) {
  text = trim_unicode(text);
  if (text.starts_with("YK") || text.starts_with("yk"))
    text.remove_prefix(2);
  std::string digits;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t from = i;
    const char32_t c = scrivel::utf8_next(text, i);
    if (c == '-' || is_unicode_white_space(c))
      continue;
    // A character outside ASCII is outside the alphabet too.
    if (c >= 0x80)
      return std::unexpected(
          std::string("Not a Yaak workspace key: expected YK… as shown by Reveal Key"));
    // An ASCII character is one byte long, so the byte at its start is the whole of it.
    digits += text[from];
  }
  auto bytes = crockford_base32_decode(digits);
  if (!bytes)
    return std::unexpected(
        std::string("Not a Yaak workspace key: expected YK… as shown by Reveal Key"));
  YaakWorkspaceKey key{};
  // 52 digits carry 260 bits, which make 32 bytes with four bits dropped.
  if (bytes->size() != key.size())
    return std::unexpected(fmt::format("Not a Yaak workspace key: decodes to {} bytes, expected {}",
                                       bytes->size(), key.size()));
  for (std::size_t i = 0; i < key.size(); ++i)
    key[i] = static_cast<std::uint8_t>((*bytes)[i]);
  return key;
}

std::expected<std::string, Error> decrypt_yaak_bytes(const YaakWorkspaceKey &key,
                                                     std::string_view bytes) {
  if (bytes.size() < magic.size() || !bytes.starts_with(magic))
    return std::unexpected(std::string("not Yaak-encrypted data"));
  if (bytes.size() == magic.size())
    return std::unexpected(std::string("truncated"));
  // The two checks above make sure there is a byte after the magic to read.
  const auto version = static_cast<unsigned char>(bytes[magic.size()]);
  if (version != 1)
    return std::unexpected(fmt::format("unsupported encryption version {}", version));
  if (bytes.size() < nonce_end)
    return std::unexpected(std::string("truncated"));
  const std::string_view sealed = bytes.substr(nonce_end);
  // Data shorter than the 16-byte tag must stop here, or the subtraction below would wrap round to
  // a huge size.
  if (sodium_init() < 0 || sealed.size() < crypto_aead_xchacha20poly1305_ietf_ABYTES)
    return std::unexpected(std::string("wrong key"));
  std::string plain(sealed.size() - crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
  unsigned long long plain_size = 0;
  const auto *nonce = reinterpret_cast<const unsigned char *>(bytes.data() + magic.size() + 1);
  // The tag is checked with no additional data, so altered bytes fail in the same way as a wrong
  // key.
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(
          reinterpret_cast<unsigned char *>(plain.data()), &plain_size, nullptr,
          reinterpret_cast<const unsigned char *>(sealed.data()), sealed.size(), nullptr, 0, nonce,
          key.data()) != 0)
    return std::unexpected(std::string("wrong key"));
  plain.resize(plain_size);
  return plain;
}

std::expected<std::string, Error> decrypt_yaak_value(const YaakWorkspaceKey &key,
                                                     std::string_view text) {
  text = trim_unicode(text);
  if (text.size() < 5 || !text.starts_with("YENC_"))
    return std::unexpected(std::string("not an encrypted value"));
  const std::string_view encoded = text.substr(5);
  auto bytes = base64_decode_strict(encoded);
  if (!bytes)
    return std::unexpected("bad base64: " + base64_fault(encoded));
  auto plain = decrypt_yaak_bytes(key, *bytes);
  if (!plain)
    return plain;
  if (!url::is_valid_utf8(*plain))
    return std::unexpected(std::string("decrypted bytes are not UTF-8"));
  return plain;
}

YaakKeyCheck check_yaak_key(const YaakWorkspaceKey &key,
                            const std::optional<std::string> &challenge) {
  if (!challenge || is_blank(*challenge))
    return YaakKeyCheck::no_challenge;
  auto bytes = base64_decode_strict(trim_unicode(*challenge));
  if (!bytes)
    return YaakKeyCheck::unchecked;
  // Once the base64 decodes, each failure counts as wrong, a missing magic or an unsupported
  // version included.
  return decrypt_yaak_bytes(key, *bytes) ? YaakKeyCheck::opens : YaakKeyCheck::wrong;
}

} // namespace selvor::importing
