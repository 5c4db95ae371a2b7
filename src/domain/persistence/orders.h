#pragma once

#include <cstdint>
#include <vector>

namespace selvor::persistence {

// New order numbers for a list of siblings: the longest strictly increasing run of set orders
// (above 0) is kept, the others are spread into the gaps, and a list without room is numbered
// 1000, 2000, ... afresh.
std::vector<std::int64_t> assign_orders(const std::vector<std::int64_t> &stored);

} // namespace selvor::persistence
