#include "domain/text/unicode_case.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace selvor {

std::string unicode_lower(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower()
      .toUTF8String(out);
  return out;
}

// The root locale: the same letters whatever the user's locale ("i" stays "I" in Turkish).
std::string unicode_upper(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toUpper(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

} // namespace selvor
