#pragma once

#include <string>
#include <string_view>

// Small text rules shared by the collection file readers and writers.
namespace selvor::opencollection {

std::string_view trim_view(std::string_view text);
inline bool is_blank(std::string_view text) { return trim_view(text).empty(); }
std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);
bool iequals(std::string_view a, std::string_view b);

} // namespace selvor::opencollection
