/*
 * Converts environment files to and from a small text envelope with a marker line and a base64
 * data line. Sealing and opening must be given the same key and path.
 */
#include "domain/sync/env_file.h"

#include "domain/crypto/digest.h"
#include "domain/sync/sealed_blob.h"
#include "domain/text/ascii.h"
#include "domain/text/base64.h"

#include <fmt/format.h>

#include <optional>

namespace selvor {
std::string seal_env_file(std::string_view key, std::string_view path, std::string_view plaintext) {
  std::string input(nonce_label);
  // The zero bytes mark where the path ends: path "a" with content "bc" and path "ab" with content
  // "c" give different HMAC inputs.
  input.push_back('\0');
  input.append(path);
  input.push_back('\0');
  input.append(plaintext);
  const std::string nonce = crypto::hmac_sha256(key, input).substr(0, 24);
  const std::string blob = seal_bytes(key, nonce, plaintext, path);
  return "# Encrypted by Selvor Git Sync. Unlock it in Selvor with the sync password\n"
         "# or the recovery key.\n"
         "selvor_encrypted: 1\n"
         "data: " +
         base64_standard(blob) + "\n";
}

std::expected<std::string, Error> open_env_file(std::string_view key, std::string_view path,
                                                std::string_view text) {
  bool encrypted = false;
  std::optional<std::string_view> data;
  // Lines may come in any order and unknown ones are ignored; if a field is repeated, the last one
  // counts.
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = trim_ascii(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // 17 is the length of the prefix, so "selvor_encrypted: 1" leaves "1" after trimming. Another
    // value turns the flag off.
    if (line.size() >= 17 && line.starts_with("selvor_encrypted:"))
      encrypted = trim_ascii(line.substr(17)) == "1";
    else if (line.size() >= 5 && line.starts_with("data:"))
      data = trim_ascii(line.substr(5));
  }
  if (!encrypted || !data)
    return std::unexpected(Error(fmt::format("{} is not encrypted", path)));
  auto blob = base64_decode_strict(*data);
  if (!blob)
    return std::unexpected(Error(fmt::format("{} is not valid encrypted data", path)));
  auto plain = open_sealed_bytes(key, *blob, path);
  // The path is put in front of the message so the user can tell which file failed.
  if (!plain)
    return std::unexpected(Error(fmt::format("{}: {}", path, plain.error().message)));
  return std::move(*plain);
}

} // namespace selvor
