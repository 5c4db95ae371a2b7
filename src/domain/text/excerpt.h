#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace selvor {

// How much of a value a message quotes.
inline constexpr std::size_t kMessageExcerptBytes = 240;

// The text as a message quotes it: whole when short, else its first bytes (never ending inside
// a character) and "…", so that a 1 MB value does not make a 1 MB message.
std::string message_excerpt(std::string_view text, std::size_t max_bytes = kMessageExcerptBytes);

} // namespace selvor
