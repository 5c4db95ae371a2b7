#pragma once

#include "scrivel/tokenizer/string_literal.h"
#include "scrivel/types/dynamic.h"

#include <string>
#include <string_view>

namespace scrivel {

// What print, string building and messages show of a value.
void fmt_display_dynamic(std::string &out, const Dynamic &v);
std::string display_text(const Dynamic &v);
// The quoted, unambiguous form (strings in double quotes, containers by their items' debug).
void fmt_debug_dynamic(std::string &out, const Dynamic &v);
std::string debug_text(const Dynamic &v);

std::string float_display_text(double x);
std::string float_debug_text(double x);
// A text in double quotes with the debug escapes.
void fmt_debug_text(std::string &out, std::string_view text);
void fmt_debug_char(std::string &out, char32_t c);

} // namespace scrivel
