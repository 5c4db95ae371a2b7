/*
 * Reads minisign public keys and checks a downloaded file against its signature text. Both texts
 * are first split into non-blank lines, whose base64 payloads are then checked for exact length
 * and algorithm tag before any bytes are copied or compared. Verification hashes the file, checks
 * the signature over the digest, and then checks a second signature that covers the first one and
 * the comment. The comment is handed back only after both hold.
 */
#include "domain/update/minisign.h"

#include "domain/text/base64.h"

#include <cstring>
#include <fstream>
#include <sodium.h>
#include <vector>

namespace selvor {
namespace {

constexpr std::string_view trusted_prefix = "trusted comment: ";

// The returned views point into the given text, which must outlive them. Blank lines are dropped
// and a trailing carriage return is cut, so files with Windows line ends split the same way.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    if (!line.empty())
      lines.push_back(line);
    if (nl == std::string_view::npos)
      break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

const Error not_verified("the update's signature could not be verified");

} // namespace

std::expected<MinisignKey, Error> read_minisign_key(std::string_view text) {
  auto lines = lines_of(text);
  std::string_view line;
  // The last line that is not an untrusted comment is taken, which lets a bare base64 line work as
  // well as a full key file.
  for (auto l : lines)
    if (!l.starts_with("untrusted comment:"))
      line = l;
  auto bytes = base64_decode_strict(line);
  // The 42 bytes are a 2-byte tag, the 8-byte id and the 32-byte key, hence the offsets 2 and 10
  // below.
  if (!bytes || bytes->size() != 42 || bytes->compare(0, 2, "Ed") != 0)
    return std::unexpected(Error("the update key is not a minisign public key"));
  MinisignKey key;
  std::memcpy(key.id.data(), bytes->data() + 2, 8);
  std::memcpy(key.key.data(), bytes->data() + 10, 32);
  return key;
}

std::expected<std::string, Error> verify_minisign(const MinisignKey &key,
                                                  std::string_view signature_text,
                                                  const std::filesystem::path &file) {
  // A repeated call returns 1, so only a negative result is a failure.
  if (sodium_init() < 0)
    return std::unexpected(not_verified);
  auto lines = lines_of(signature_text);
  if (lines.size() != 4 || !lines[0].starts_with("untrusted comment:") ||
      !lines[2].starts_with(trusted_prefix))
    return std::unexpected(not_verified);
  auto sig = base64_decode_strict(lines[1]);
  auto global = base64_decode_strict(lines[3]);
  // Only the pre-hashed form: the legacy one reads the whole file into the signature check.
  if (!sig || sig->size() != 74 || sig->compare(0, 2, "ED") != 0 || !global ||
      global->size() != crypto_sign_BYTES)
    return std::unexpected(not_verified);
  // The id is compared before the file is opened, so a signature from another key gets its own
  // message without the cost of hashing.
  if (std::memcmp(sig->data() + 2, key.id.data(), 8) != 0)
    return std::unexpected(Error("the update was signed with another key"));

  std::ifstream in(file, std::ios::binary);
  if (!in)
    return std::unexpected(not_verified);
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  std::vector<char> buffer(65536);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The last read usually comes up short and sets the fail state, yet its bytes still belong to
    // the digest. They are added before the loop tests the stream again.
    auto got = in.gcount();
    if (got > 0)
      crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(buffer.data()),
                                static_cast<unsigned long long>(got));
  }
  // Reaching the end also stops the loop; the bad state tells a real read error from it, so a
  // partly read file is not judged by its digest.
  if (in.bad())
    return std::unexpected(not_verified);
  unsigned char digest[crypto_generichash_BYTES_MAX];
  crypto_generichash_final(&state, digest, sizeof digest);
  const auto *signature = reinterpret_cast<const unsigned char *>(sig->data() + 10);
  if (crypto_sign_verify_detached(signature, digest, sizeof digest, key.key.data()) != 0)
    return std::unexpected(not_verified);

  std::string_view comment = lines[2].substr(trusted_prefix.size());
  // The second signature covers the 64 raw signature bytes followed by the comment without its
  // prefix. This ties the comment to this signature, so one copied from another release does not
  // pass.
  std::string signed_comment(sig->data() + 10, crypto_sign_BYTES);
  signed_comment.append(comment);
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(global->data()),
                                  reinterpret_cast<const unsigned char *>(signed_comment.data()),
                                  signed_comment.size(), key.key.data()) != 0)
    return std::unexpected(not_verified);
  return std::string(comment);
}

} // namespace selvor
