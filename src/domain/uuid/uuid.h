#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace selvor {

// Time-ordered identifiers: 48 bits of Unix milliseconds, then random bits (RFC 9562 version 7),
// in the 36-character lower-case hyphenated form.
std::string uuid_v7();
std::string uuid_v7_at(std::uint64_t unix_ms);
// Random identifiers (version 4).
std::string uuid_v4();

} // namespace selvor
