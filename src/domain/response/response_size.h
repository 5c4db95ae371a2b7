#pragma once

#include <cstdint>
#include <string>

namespace selvor {

// "512 B", "1.5 KB", "1.0 MB": one decimal above a kilobyte, no unit above megabytes.
std::string response_size_text(std::uint64_t bytes);

} // namespace selvor
