#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace selvor {

// Whether a trim removes `c`: without a set, exactly the Unicode white space (U+0009 to
// U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F,
// U+3000); with a set, whether the set's text holds the character.
bool is_trim_char(std::optional<std::string_view> set, char32_t c);

// The "less than" of a stable sort by remembered positions: absent names go last, in input
// order; an empty map keeps the input order.
bool position_order_before(const std::map<std::string, std::uint64_t, std::less<>> &positions,
                           std::string_view a, std::string_view b);

} // namespace selvor
