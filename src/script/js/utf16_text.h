#pragma once

#include <string>
#include <string_view>

namespace selvor::script {

// JavaScript counts text in UTF-16 code units; scripts hold UTF-8. A lone surrogate turned
// back into UTF-8 becomes U+FFFD.
std::u16string utf16_of(std::string_view utf8);
std::string utf8_of(std::u16string_view utf16);
// Unicode White_Space and U+FEFF, as JavaScript's trim removes them.
bool is_js_space(char16_t c) noexcept;

} // namespace selvor::script
