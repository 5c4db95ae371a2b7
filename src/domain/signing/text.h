#pragma once

#include <string>
#include <string_view>

#include "domain/text/blank.h"

// Small ASCII text helpers shared by the signing schemes.
namespace selvor::signing {

std::string_view trim_ascii(std::string_view s);
std::string ascii_lower(std::string_view s);
std::string ascii_upper(std::string_view s);

} // namespace selvor::signing
