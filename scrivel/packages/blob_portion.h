#pragma once

#include "scrivel/func/native_fn.h"

#include <cstddef>

namespace scrivel {

// The bytes a (start, len) or range argument selects: [from, from + count).
struct BlobPortion {
  std::size_t from = 0;
  std::size_t count = 0;
  // A length was asked for, but the start lies at or beyond the end.
  bool past_end = false;
  bool empty() const noexcept { return count == 0; }
};
// Arguments a[1] (a range) or a[1], a[2] (start and length) against a blob of n bytes.
BlobPortion blob_portion(CallArgs a, std::size_t n);

} // namespace scrivel
