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
// A size check right after a push onto the array it measured last adds the new element to
// that measure instead of walking the whole array again, so a loop of pushes stays linear.
// The last measure is forgotten by every other check of a changed value, by any measure that
// meets the array inside another value, and by the array's release.
struct LastMeasure {
  const Array *array = nullptr;
  std::size_t size = 0;
  std::size_t pushed_size = 0;
  DataSizes sizes;
};
// A check of a changed value takes the last measure at its start (a check that ends early
// forgets it too).
LastMeasure take_last_measure() noexcept;
DataSizes measure_changed(const Dynamic &v, const LastMeasure &last);
// After push_back onto a: the next check of a may be the incremental one.
void note_array_push(const Array &a) noexcept;
// Before an array goes: its address may be reused.
void forget_array_measure(const Array *a) noexcept;

// ErrorDataTooLarge (no position) when a count is beyond its non-zero limit.
EvalErrorPtr check_data_sizes(const EngineLimits &limits, const DataSizes &s);

} // namespace scrivel
