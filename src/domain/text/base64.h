#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace selvor {

// Standard alphabet with "=" padding.
std::string base64_standard(std::string_view bytes);
// URL-safe alphabet without padding (PKCE, the OAuth 2.0 state).
std::string base64_url_nopad(std::string_view bytes);
// Standard alphabet; the padding must be canonical. None for any other text.
std::optional<std::string> base64_decode_strict(std::string_view text);

} // namespace selvor
