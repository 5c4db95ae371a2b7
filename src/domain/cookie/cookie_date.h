#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace selvor {

// An Expires attribute as milliseconds since the Unix epoch (0 for instants before 1970);
// none when no accepted date form reads the whole text.
std::optional<std::uint64_t> parse_cookie_expires(std::string_view value);

} // namespace selvor
