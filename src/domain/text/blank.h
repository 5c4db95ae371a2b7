#pragma once

#include "domain/text/ascii.h"

#include <string_view>

// White space as the Unicode White_Space property has it, for the trims and blank tests of
// request fields.
namespace selvor {

bool is_unicode_white_space(char32_t c);
// Removes White_Space characters at both ends of a UTF-8 text.
std::string_view trim_unicode(std::string_view text);
bool is_blank(std::string_view text);
// True when the text holds a White_Space character anywhere.
bool contains_unicode_white_space(std::string_view text);
// Byte offset of the first White_Space character, or npos.
std::size_t find_unicode_white_space(std::string_view text);

} // namespace selvor
