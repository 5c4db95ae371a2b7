#pragma once

#include <string>
#include <string_view>

namespace scrivel {

bool is_unicode_white_space(char32_t c) noexcept;
// Full case mappings of a text (one character may become several).
std::string text_to_upper(std::string_view s);
std::string text_to_lower(std::string_view s);
// A character's mapping when it is one character; the character itself otherwise.
char32_t char_to_upper(char32_t c);
char32_t char_to_lower(char32_t c);

} // namespace scrivel
