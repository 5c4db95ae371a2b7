#pragma once

#include "base/error.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace selvor::input {

// Word boundaries of the window's own editing, across lines: skip white space, then the run
// of the same word-ness.
size_t word_left_of(std::string_view text, size_t pos);
size_t word_right_of(std::string_view text, size_t pos);

// Whether the text is a curl command line (its first word, after the last "/", is "curl").
bool is_curl_command(std::string_view text);

// The number typed in the maximum-redirects or time-out field: none for an empty text, the
// value, or a message for text that is not a whole number within `max`.
std::expected<std::optional<uint64_t>, selvor::Error> parse_setting_number(std::string_view text,
                                                                           uint64_t max);
inline constexpr uint64_t max_redirects_limit = UINT32_MAX;

} // namespace selvor::input
