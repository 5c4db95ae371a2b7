#pragma once

#include <string>
#include <string_view>

namespace selvor {

// The message of the crash self-test: one of every kind of secret the masking removes, with
// plainly made-up values.
inline constexpr std::string_view crash_self_test_sentence =
    "crash self-test: request to https://api.example.com/v1?api_key=abc123 failed: "
    "Authorization: Bearer test_key_FAKE_0000000000000000 and password=hunter2 for "
    "someone@example.com";

// A crash text with URLs, credentials, keys, e-mail addresses and user folder names replaced
// by markers, cut to 1024 characters. Masking a masked text changes nothing.
std::string mask_crash_message(std::string_view text);

} // namespace selvor
