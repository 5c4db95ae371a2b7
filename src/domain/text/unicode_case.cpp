#include "domain/text/unicode_case.h"

#include <unicode/unistr.h>

namespace selvor {

std::string unicode_lower(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower()
      .toUTF8String(out);
  return out;
}

std::string unicode_upper(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toUpper()
      .toUTF8String(out);
  return out;
}

} // namespace selvor
