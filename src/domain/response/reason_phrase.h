#pragma once

#include <cstdint>
#include <string_view>

namespace selvor {

// The canonical reason phrase of a status code, "" for a code without one.
std::string_view reason_phrase(std::uint16_t status);

} // namespace selvor
