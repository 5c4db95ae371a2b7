#pragma once

#include <cstddef>
#include <string_view>

namespace selvor {

// Length of the well-formed UTF-8 sequence at the start of `s` (not empty, first byte 0x80 or
// above), or 0 for a byte that begins none.
std::size_t utf8_sequence_length(std::string_view s);

} // namespace selvor
