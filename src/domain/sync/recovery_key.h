#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace selvor {

// "SV", the 32-byte key in Crockford's Base32 (52 symbols), in groups of six joined by "-".
std::string recovery_key_text(std::string_view key);

// The 32-byte key of a recovery key text: white space and "-" ignored, any letter case, one
// leading "SV" dropped, I and L read as 1 and O as 0. None unless it decodes to 32 bytes.
std::optional<std::string> parse_recovery_key(std::string_view text);

} // namespace selvor
