/*
 * Checks the length first and then each character against what its position allows, so upper-case
 * digits and braces are refused.
 */
#pragma once

#include <cstddef>
#include <string_view>

namespace selvor::testing {

// 36 characters, lower-case hexadecimal in 8-4-4-4-12 groups.
inline bool is_uuid_text(std::string_view text) {
  if (text.size() != 36)
    return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Eight digits put the first dash at 8; four digits and a dash move each next one by 5.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-')
        return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

} // namespace selvor::testing
