#pragma once

#include "scrivel/module/script_module.h"

namespace scrivel {

// Type iterators of the built-in kinds; the `for` loop runs ranges and arrays without them
// once it has found that these are the registered ones.
std::unique_ptr<ValueIterator> iterate_array(Dynamic value);
std::unique_ptr<ValueIterator> iterate_string(Dynamic value);
std::unique_ptr<ValueIterator> iterate_blob(Dynamic value);
std::unique_ptr<ValueIterator> iterate_exclusive_range(Dynamic value);
std::unique_ptr<ValueIterator> iterate_inclusive_range(Dynamic value);
std::unique_ptr<ValueIterator> iterate_chars(Dynamic value);

} // namespace scrivel
