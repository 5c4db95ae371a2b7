#include "domain/text/masked_text.h"

namespace selvor {

std::string masked_text(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char b : text)
    // Continuation bytes (10xxxxxx) belong to the character before them.
    if ((b & 0xC0) != 0x80)
      ++count;
  return std::string(count, '*');
}

} // namespace selvor
