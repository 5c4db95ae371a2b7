#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Digests, HMAC, hex and random bytes for the signing schemes and the script
// library. Byte strings are std::string.
namespace selvor::crypto {

enum class HashAlgorithm { md5, sha1, sha256, sha384, sha512, sha512_256 };

std::string digest(HashAlgorithm algorithm, std::string_view data);
// RFC 2104; a key longer than the block is first replaced by its digest.
std::string hmac(HashAlgorithm algorithm, std::string_view key, std::string_view data);

std::string hex_lower(std::string_view bytes);
std::string sha256_hex(std::string_view data);
std::string hmac_sha256(std::string_view key, std::string_view data);

// Bytes from the system's random source.
std::string random_bytes(std::size_t count);
// `count` random bytes written as 2*count lower-case hexadecimal digits.
std::string random_hex(std::size_t count);

} // namespace selvor::crypto
