/*
 * Two small predicates for text handling: one tells whether a trim takes a character away, the
 * other orders two names for a stable sort.
 */
#include "domain/text/trim_chars.h"

#include "domain/text/ascii.h"

#include <limits>

namespace selvor {

bool is_trim_char(std::optional<std::string_view> set, char32_t c) {
  if (set) {
    std::string encoded;
    append_utf8(encoded, c);
    return !set->empty() && set->find(encoded) != std::string_view::npos;
  }
  return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f ||
         c == 0x3000;
}

bool position_order_before(const std::map<std::string, std::uint64_t, std::less<>> &positions,
                           std::string_view a, std::string_view b) {
  if (positions.empty())
    return false;
  auto position = [&](std::string_view name) {
    auto it = positions.find(name);
    // Absent names share the largest value, so with {a: 3} "a" goes before "x", while "x" and "y"
    // compare equal.
    return it == positions.end() ? std::numeric_limits<std::uint64_t>::max() : it->second;
  };
  return position(a) < position(b);
}

} // namespace selvor
