#pragma once

#include "base/error.h"

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

// The values a Yaak workspace keeps encrypted with its 32-byte workspace key.
namespace selvor::importing {

using YaakWorkspaceKey = std::array<std::uint8_t, 32>;

// The key as Yaak's Reveal Key shows it ("YK" and Crockford Base32, "-" and spaces anywhere).
std::expected<YaakWorkspaceKey, Error> parse_yaak_workspace_key(std::string_view text);
// A "YENC_" value opened with the key.
std::expected<std::string, Error> decrypt_yaak_value(const YaakWorkspaceKey &key,
                                                     std::string_view text);
std::expected<std::string, Error> decrypt_yaak_bytes(const YaakWorkspaceKey &key,
                                                     std::string_view bytes);

enum class YaakKeyCheck : std::uint8_t { opens, wrong, unchecked, no_challenge };
// Whether the key opens the workspace's challenge; `unchecked` when the challenge does not
// decode, so nothing can be said of the key; `no_challenge` when the workspace has none.
YaakKeyCheck check_yaak_key(const YaakWorkspaceKey &key,
                            const std::optional<std::string> &challenge);

// Crockford's Base32 (I and L as 1, O as 0, either case); none for a character outside it.
std::optional<std::string> crockford_base32_decode(std::string_view text);

} // namespace selvor::importing
