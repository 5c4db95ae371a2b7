#pragma once

#include <string>
#include <string_view>

namespace selvor {

// Full Unicode lower-casing of a UTF-8 text, for the filters that match as users read.
std::string unicode_lower(std::string_view text);
std::string unicode_upper(std::string_view text);

} // namespace selvor
