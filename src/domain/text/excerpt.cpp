/*
 * Shortens a text to a byte limit on a UTF-8 character boundary.
 */
#include "domain/text/excerpt.h"

namespace selvor {

std::string message_excerpt(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes)
    return std::string(text);
  std::size_t cut = max_bytes;
  // `text[cut]` is the first byte dropped; a continuation byte there means the cut splits a
  // character.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
    --cut;
  return std::string(text.substr(0, cut)) + "…";
}

} // namespace selvor
