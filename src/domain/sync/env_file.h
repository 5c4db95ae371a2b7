#pragma once

#include "base/error.h"

#include <expected>
#include <string>
#include <string_view>

namespace selvor {

// Input to the HMAC that makes an environment file's nonce.
inline constexpr std::string_view nonce_label = "selvor-env-nonce";

// The four-line text of an environment file sealed under `key` at its repository path. The
// nonce comes from key, path and content, so an unchanged file seals to the same text.
std::string seal_env_file(std::string_view key, std::string_view path, std::string_view plaintext);

// The plaintext of an encrypted environment file found at `path`.
std::expected<std::string, Error> open_env_file(std::string_view key, std::string_view path,
                                                std::string_view text);

} // namespace selvor
