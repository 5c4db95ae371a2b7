#pragma once

#include <string>
#include <string_view>

namespace selvor {

// What a secret field shows: one "*" per character (Unicode scalar value), whatever the
// number of bytes each takes. A stray byte of broken UTF-8 counts as one character.
std::string masked_text(std::string_view text);

} // namespace selvor
