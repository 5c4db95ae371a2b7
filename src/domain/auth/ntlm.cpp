/*
 * Builds the client's side of an NTLMv2 login: the opening header, the reading of the server's
 * challenge, and the header that answers it. The password becomes an MD4 hash, which keys an
 * HMAC-MD5 over user and domain; that result keys the proofs over the server's and client's
 * challenges. ntlm_message takes the client challenge and time as arguments, so equal input gives
 * equal output, while ntlm_authenticate_for supplies fresh ones. Numbers in the messages are
 * little-endian.
 */
#include "domain/auth/ntlm.h"

#include "domain/crypto/crypto_library.h"
#include "domain/crypto/digest.h"
#include "domain/dynamic/random_source.h"
#include "domain/text/base64.h"
#include "domain/text/blank.h"

#include <openssl/evp.h>
#include <openssl/provider.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace selvor {

namespace {

constexpr std::uint32_t negotiate_unicode = 0x00000001;
constexpr std::uint32_t negotiate_oem = 0x00000002;
constexpr std::uint32_t negotiate_target_info = 0x00800000;

// Overwrites bytes that must already exist, so the message is resized before its fields are set.
// 0x0102 is stored as 02 01.
void put16(std::string &out, std::size_t at, std::uint16_t v) {
  out[at] = static_cast<char>(v & 0xFF);
  out[at + 1] = static_cast<char>(v >> 8);
}
void put32(std::string &out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void append64(std::string &out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i)
    out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Goes through unsigned char because a signed char of 0xFF would spread its sign over the high
// bits. The readers check no bounds; callers do that first.
std::uint16_t get16(std::string_view s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) |
                                    (static_cast<unsigned char>(s[at + 1]) << 8));
}
std::uint32_t get32(std::string_view s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
  return v;
}
std::uint64_t get64(std::string_view s, std::size_t at) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
  return v;
}

std::string bytes_of(const std::array<std::uint8_t, 8> &a) {
  return std::string(reinterpret_cast<const char *>(a.data()), a.size());
}

std::u16string to_utf16(std::string_view text) {
  // UTF-8 never needs more UTF-16 units than it has bytes, so this size plus one for the
  // terminator is enough. Malformed input becomes U+FFFD instead of failing.
  std::u16string out(text.size() + 1, u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(reinterpret_cast<UChar *>(out.data()), static_cast<int32_t>(out.size()),
                       &length, text.data(), static_cast<int32_t>(text.size()), 0xFFFD, nullptr,
                       &status);
  if (U_FAILURE(status))
    return {};
  out.resize(static_cast<std::size_t>(length));
  return out;
}

// Splits each unit by shifting, so the low byte comes first on any host: "A" gives 41 00.
std::string utf16_bytes(const std::u16string &text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (const char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

std::u16string upper(const std::u16string &text) {
  // Upper-casing can lengthen text, as "ß" becomes "SS", hence the threefold room. The empty
  // locale asks for language-neutral rules, so a Turkish system still turns "i" into "I".
  std::u16string out(text.size() * 3 + 1, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = u_strToUpper(
      reinterpret_cast<UChar *>(out.data()), static_cast<int32_t>(out.size()),
      reinterpret_cast<const UChar *>(text.data()), static_cast<int32_t>(text.size()), "", &status);
  if (U_FAILURE(status))
    return text;
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// MD4 lives in OpenSSL's legacy provider; it is loaded into a library context of our own
// once, so the default context of the process stays as it was.
struct Md4Calls {
  decltype(&::OSSL_LIB_CTX_new) lib_ctx_new;
  decltype(&::OSSL_PROVIDER_load) provider_load;
  decltype(&::EVP_MD_fetch) md_fetch;
  decltype(&::EVP_Digest) digest;
};

const Md4Calls &md4_calls() {
  static const Md4Calls calls = [] {
    Md4Calls c{};
    crypto::bind_crypto_call(c.lib_ctx_new, "OSSL_LIB_CTX_new");
    crypto::bind_crypto_call(c.provider_load, "OSSL_PROVIDER_load");
    crypto::bind_crypto_call(c.md_fetch, "EVP_MD_fetch");
    crypto::bind_crypto_call(c.digest, "EVP_Digest");
    return c;
  }();
  return calls;
}

// Yields null when the context, the legacy provider or MD4 cannot be had, and that outcome is kept
// too. The context and algorithm are not freed, since later digests use them.
const EVP_MD *md4_algorithm() {
  static const EVP_MD *md = [] {
    const Md4Calls &c = md4_calls();
    OSSL_LIB_CTX *context = c.lib_ctx_new();
    if (context == nullptr || c.provider_load(context, "legacy") == nullptr)
      return (EVP_MD *)nullptr;
    // Loading one provider by name turns off the automatic loading of the default one in this
    // context, so it is named as well.
    c.provider_load(context, "default");
    return c.md_fetch(context, "MD4", nullptr);
  }();
  return md;
}

} // namespace

std::string md4(std::string_view bytes) {
  const EVP_MD *md = md4_algorithm();
  // Without the legacy provider OpenSSL is installed without its legacy module.
  if (md == nullptr)
    std::abort();
  // Sized for the longest digest OpenSSL has; MD4 fills 16 bytes and `length` cuts the rest.
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  md4_calls().digest(bytes.data(), bytes.size(), out, &length, md, nullptr);
  return std::string(reinterpret_cast<const char *>(out), length);
}

std::string hmac_md5(std::string_view key, std::string_view bytes) {
  return crypto::hmac(crypto::HashAlgorithm::md5, key, bytes);
}

std::string utf16le_bytes(std::string_view text) { return utf16_bytes(to_utf16(text)); }

// Only the user name is upper-cased: "User" in "Domain" is hashed as the UTF-16 of "USERDomain". A
// domain in another case gives another hash.
std::string ntlmv2_hash(std::string_view user, std::string_view password, std::string_view domain) {
  const std::string nt_hash = md4(utf16le_bytes(password));
  return hmac_md5(nt_hash, utf16_bytes(upper(to_utf16(user))) + utf16le_bytes(domain));
}

std::string ntlmv2_response(std::string_view hash,
                            const std::array<std::uint8_t, 8> &server_challenge,
                            const std::array<std::uint8_t, 8> &client_challenge,
                            std::uint64_t timestamp, std::string_view target_info) {
  // The length is given because the literal holds zero bytes and would otherwise end after two.
  std::string blob("\x01\x01\0\0\0\0\0\0", 8);
  append64(blob, timestamp);
  blob += bytes_of(client_challenge);
  blob.append(4, '\0');
  blob.append(target_info);
  blob.append(4, '\0');
  // The blob follows its 16-byte proof in the clear, so that the server can compute the same HMAC.
  // With n bytes of target info the blob is 32 + n bytes and the response 48 + n.
  return hmac_md5(hash, bytes_of(server_challenge) + blob) + blob;
}

std::string lmv2_response(std::string_view hash,
                          const std::array<std::uint8_t, 8> &server_challenge,
                          const std::array<std::uint8_t, 8> &client_challenge) {
  return hmac_md5(hash, bytes_of(server_challenge) + bytes_of(client_challenge)) +
         bytes_of(client_challenge);
}

std::string ntlm_negotiate_header() {
  std::string message("NTLMSSP\0", 8);
  message.resize(32, '\0');
  put32(message, 8, 1);
  // Includes both the Unicode and the OEM bit, leaving the choice of text encoding to the server.
  // Bytes 16 to 31 stay zero: no domain or workstation is named.
  put32(message, 12, 0xA0088207);
  return "NTLM " + base64_standard(message);
}

std::optional<NtlmChallenge> parse_ntlm_challenge(std::string_view value) {
  const std::string_view text = trim_unicode(value);
  const auto space = find_unicode_white_space(text);
  // A bare "NTLM" has no white space after trimming and is turned down here: it carries no
  // message.
  if (space == std::string_view::npos || !iequals_ascii(text.substr(0, space), "NTLM")) {
    return std::nullopt;
  }
  // Skip the one white-space character, whatever its width, then trim.
  std::size_t after = space + 1;
  while (after < text.size() && (static_cast<unsigned char>(text[after]) & 0xC0) == 0x80)
    ++after;
  const auto message = base64_decode_strict(trim_unicode(text.substr(after)));
  // The size test comes first because the fixed fields read below end at byte 31. The number at
  // byte 8 is the message type, 2 for a challenge.
  if (!message || message->size() < 32 ||
      message->compare(0, 8, std::string("NTLMSSP\0", 8)) != 0 || get32(*message, 8) != 2) {
    return std::nullopt;
  }
  NtlmChallenge challenge;
  challenge.flags = get32(*message, 20);
  for (std::size_t i = 0; i < 8; ++i) {
    challenge.server_challenge[i] = static_cast<std::uint8_t>((*message)[24 + i]);
  }
  // The target info's length and offset lie in bytes 40 to 47. Without the flag, or in a shorter
  // message, it stays empty and the challenge is still accepted.
  if (message->size() >= 48 && (challenge.flags & negotiate_target_info) != 0) {
    const std::size_t length = get16(*message, 40);
    const std::size_t offset = get32(*message, 44);
    // In a 60-byte message, offset 48 with length 12 just fits; length 13 rejects the whole
    // challenge.
    if (offset + length > message->size())
      return std::nullopt;
    challenge.target_info = message->substr(offset, length);
  }
  return challenge;
}

std::string ntlm_message(const NtlmChallenge &challenge, const NtlmCredentials &credentials,
                         const std::array<std::uint8_t, 8> &client_challenge,
                         std::uint64_t timestamp) {
  std::string domain(trim_unicode(credentials.domain));
  std::string user = credentials.username;
  if (domain.empty()) {
    // A separate domain setting wins, and the user name is then left whole. Otherwise "CORP\ann"
    // splits at the first backslash into CORP and ann.
    if (const auto slash = user.find('\\'); slash != std::string::npos) {
      domain = user.substr(0, slash);
      user = user.substr(slash + 1);
    }
  }
  const std::string hash = ntlmv2_hash(user, credentials.password, domain);

  std::optional<std::uint64_t> server_time;
  const std::string_view info = challenge.target_info;
  // Entries are a two-byte id, a two-byte length and the value, so an 8-byte value moves `at` by
  // 12. Id 0 ends the list; an entry running past the end stops the walk without an error.
  for (std::size_t at = 0; at + 4 <= info.size();) {
    const std::uint16_t id = get16(info, at);
    const std::uint16_t length = get16(info, at + 2);
    if (id == 0 || at + 4 + length > info.size())
      break;
    // The server's own time replaces the caller's in the proof, so a wrong local clock does not
    // matter.
    if (id == 7 && length == 8) {
      server_time = get64(info, at + 4);
      break;
    }
    at += 4 + length;
  }
  const std::string nt = ntlmv2_response(hash, challenge.server_challenge, client_challenge,
                                         server_time.value_or(timestamp), info);
  // With a server time the LM field is 24 zero bytes, the same length as a real LMv2 response.
  const std::string lm = server_time
                             ? std::string(24, '\0')
                             : lmv2_response(hash, challenge.server_challenge, client_challenge);

  // A server that sets both bits, or neither, gets UTF-16. OEM text is sent as the bytes it came
  // in, but the hash above is over UTF-16 either way.
  const bool oem =
      (challenge.flags & negotiate_oem) != 0 && (challenge.flags & negotiate_unicode) == 0;
  const std::string domain_bytes = oem ? domain : utf16le_bytes(domain);
  const std::string user_bytes = oem ? user : utf16le_bytes(user);
  const std::uint32_t charset = oem ? 2 : 1;

  std::string message("NTLMSSP\0", 8);
  message.resize(64, '\0');
  put32(message, 8, 3);
  std::size_t offset = 64;
  // Writes the length twice, as used and as allocated, then the offset, and moves the offset on.
  // The calls must therefore follow the order in which the payload is appended. With 8 domain
  // bytes and 6 user bytes, the user starts at 72, LM at 78 and NT at 102.
  const auto buffer = [&](std::size_t at, std::size_t length) {
    put16(message, at, static_cast<std::uint16_t>(length));
    put16(message, at + 2, static_cast<std::uint16_t>(length));
    put32(message, at + 4, static_cast<std::uint32_t>(offset));
    offset += length;
  };
  // Payload order: domain, user, workstation, LM, NT.
  buffer(28, domain_bytes.size());
  buffer(36, user_bytes.size());
  buffer(44, 0);
  buffer(12, lm.size());
  buffer(20, nt.size());
  buffer(52, 0);
  // Of the server's flags only those in the mask are echoed; 0x200 and the charset bit are added
  // whatever it sent.
  put32(message, 60, (challenge.flags & 0xA0088007) | 0x00000200 | charset);
  message += domain_bytes + user_bytes + lm + nt;
  return "NTLM " + base64_standard(message);
}

std::string ntlm_authenticate_for(const NtlmChallenge &challenge, const AuthState &auth) {
  std::array<std::uint8_t, 8> client_challenge{};
  // Drawn anew for each answer, so the same password and server challenge do not give the same
  // proof.
  system_random_fill(client_challenge);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  // Converts Unix seconds to 100-nanosecond steps since 1601: second 0 gives 116444736000000000,
  // and each further second adds 10000000.
  const std::uint64_t timestamp =
      static_cast<std::uint64_t>(seconds) * 10000000ULL + 116444736000000000ULL;
  return ntlm_message(challenge, {auth.username, auth.password, auth.ntlm_domain}, client_challenge,
                      timestamp);
}

} // namespace selvor
