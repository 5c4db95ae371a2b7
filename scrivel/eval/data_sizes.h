#pragma once

#include "scrivel/api/engine_limits.h"
#include "scrivel/types/dynamic.h"
#include "scrivel/types/eval_error.h"

#include <cstdint>

namespace scrivel {

// The measure of a value against the data-size limits.
struct DataSizes {
  std::uint64_t arrays = 0;
  std::uint64_t maps = 0;
  std::uint64_t strings = 0;
};

DataSizes calc_data_sizes(const Dynamic &v);
DataSizes calc_array_sizes(const Array &a);
DataSizes calc_map_sizes(const ScriptMap &m);
// ErrorDataTooLarge (no position) when a count is beyond its non-zero limit.
EvalErrorPtr check_data_sizes(const EngineLimits &limits, const DataSizes &s);

} // namespace scrivel
