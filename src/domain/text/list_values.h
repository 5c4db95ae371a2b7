#pragma once

#include <string_view>
#include <vector>

namespace selvor {

// The non-empty pieces of a list text, split at every comma and White_Space character:
// "200, 201 204" gives three.
std::vector<std::string_view> split_list_values(std::string_view text);

} // namespace selvor
