/*
 * Fills 16 raw bytes, stamps the version and variant bits over them, and prints them through one
 * shared formatter. uuid_v7 only reads the system clock and leaves the layout to uuid_v7_at.
 */
#include "domain/uuid/uuid.h"

#include "domain/crypto/digest.h"
#include "domain/text/ascii.h"
#include "platform/secure_random.h"

#include <chrono>
#include <cstdint>

namespace selvor {

namespace {

std::string format_uuid(const unsigned char bytes[16]) {
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 digits, 36 characters in all.
    if (i == 4 || i == 6 || i == 8 || i == 10)
      out += '-';
    append_hex_byte(out, bytes[i]);
  }
  return out;
}

} // namespace

std::string uuid_v7_at(std::uint64_t unix_ms) {
  unsigned char bytes[16];
  const std::string random = crypto::random_bytes(10);
  // Most significant byte first, so the text sorts by time; bits above the low 48 are dropped.
  for (int i = 0; i < 6; ++i)
    bytes[i] = static_cast<unsigned char>(unix_ms >> (40 - 8 * i));
  for (int i = 0; i < 10; ++i)
    bytes[6 + i] = static_cast<unsigned char>(random[i]);
  // Must follow the random fill, which would overwrite it: 0xAB becomes 0x7B.
  bytes[6] = static_cast<unsigned char>(0x70 | (bytes[6] & 0x0f));
  bytes[8] = static_cast<unsigned char>(0x80 | (bytes[8] & 0x3f));
  return format_uuid(bytes);
}

std::string uuid_v7() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return uuid_v7_at(static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
}

// The kernel's generator with the version and variant bits set: no library to map for it.
std::string uuid_v4() {
  std::uint8_t id[16];
  platform::fill_secure_random(id);
  id[6] = static_cast<std::uint8_t>(0x40 | (id[6] & 0x0f));
  id[8] = static_cast<std::uint8_t>(0x80 | (id[8] & 0x3f));
  return format_uuid(id);
}

} // namespace selvor
