/*
 * Cuts a list text at its nearest comma or white space, round by round, into views of the caller's
 * text.
 */
#include "domain/text/list_values.h"

#include "domain/text/blank.h"

#include <algorithm>

namespace selvor {

std::vector<std::string_view> split_list_values(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::size_t space = find_unicode_white_space(text);
    // npos is the largest value, so a separator that exists wins. "a, b" cuts at 1 for "a", then
    // at 0 for the space, which adds no piece, then finds none and keeps "b".
    const std::size_t cut = std::min(comma, space);
    if (cut > 0)
      out.push_back(text.substr(0, std::min(cut, text.size())));
    if (cut == std::string_view::npos)
      break;
    // The separator's own length: one byte for a comma, its UTF-8 length for a space.
    const auto lead = static_cast<unsigned char>(text[cut]);
    const std::size_t len = cut == comma   ? 1
                            : lead < 0x80  ? 1
                            : lead >= 0xF0 ? 4
                            : lead >= 0xE0 ? 3
                                           : 2;
    text.remove_prefix(std::min(text.size(), cut + len));
  }
  return out;
}

} // namespace selvor
