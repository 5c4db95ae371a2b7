/*
 * Converts script text between UTF-8 and UTF-16 code units and tests for JavaScript white space.
 */
#include "script/js/utf16_text.h"

#include "domain/text/ascii.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace selvor::script {

std::u16string utf16_of(std::string_view utf8) { return utf16_of_utf8(utf8); }

std::string utf8_of(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    // A lead unit followed by a trail unit is one code point: D83D and DE00 join into U+1F600, and
    // both units are consumed.
    if (U16_IS_LEAD(c) && i + 1 < utf16.size() && U16_IS_TRAIL(utf16[i + 1])) {
      c = static_cast<char32_t>(U16_GET_SUPPLEMENTARY(c, utf16[i + 1]));
      ++i;
    } else if (U16_IS_SURROGATE(c)) {
      c = 0xFFFD;
    }
    append_utf8(out, c);
  }
  return out;
}

bool is_js_space(char16_t c) noexcept { return c == 0xFEFF || u_isUWhiteSpace(c); }

} // namespace selvor::script
