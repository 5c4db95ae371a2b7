#pragma once

#include <string>
#include <string_view>

// Small ASCII text helpers shared by the signing schemes.
namespace selvor::signing {

std::string_view trim_ascii(std::string_view s);
std::string ascii_lower(std::string_view s);
std::string ascii_upper(std::string_view s);
bool iequals_ascii(std::string_view a, std::string_view b);

} // namespace selvor::signing
