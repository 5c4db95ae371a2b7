#pragma once

// Bodies of the array package, shared by its registration table.

#include "scrivel/func/native_fn.h"

namespace scrivel::array_fns {

#define SCRIVEL_ARRAY_FN(name) NativeResult name(const CallContext &ctx, CallArgs a)
// Access and editing.
SCRIVEL_ARRAY_FN(len);
SCRIVEL_ARRAY_FN(is_empty);
SCRIVEL_ARRAY_FN(get);
SCRIVEL_ARRAY_FN(set);
SCRIVEL_ARRAY_FN(push);
SCRIVEL_ARRAY_FN(append);
SCRIVEL_ARRAY_FN(plus);
SCRIVEL_ARRAY_FN(insert);
SCRIVEL_ARRAY_FN(pad);
SCRIVEL_ARRAY_FN(pop);
SCRIVEL_ARRAY_FN(shift);
SCRIVEL_ARRAY_FN(remove);
SCRIVEL_ARRAY_FN(clear);
SCRIVEL_ARRAY_FN(truncate);
SCRIVEL_ARRAY_FN(chop);
SCRIVEL_ARRAY_FN(reverse);
SCRIVEL_ARRAY_FN(splice);
SCRIVEL_ARRAY_FN(extract);
SCRIVEL_ARRAY_FN(split);
SCRIVEL_ARRAY_FN(drain_range);
SCRIVEL_ARRAY_FN(retain_range);
// Callbacks: the second argument is a function pointer or a function's name.
SCRIVEL_ARRAY_FN(for_each);
SCRIVEL_ARRAY_FN(map);
SCRIVEL_ARRAY_FN(filter);
SCRIVEL_ARRAY_FN(index_of_fn);
SCRIVEL_ARRAY_FN(index_of_name);
SCRIVEL_ARRAY_FN(find);
SCRIVEL_ARRAY_FN(find_map);
SCRIVEL_ARRAY_FN(some);
SCRIVEL_ARRAY_FN(all);
SCRIVEL_ARRAY_FN(reduce);
SCRIVEL_ARRAY_FN(reduce_rev);
SCRIVEL_ARRAY_FN(zip);
SCRIVEL_ARRAY_FN(drain_fn);
SCRIVEL_ARRAY_FN(retain_fn);
// Order, equality and duplicates.
SCRIVEL_ARRAY_FN(sort_fn);
SCRIVEL_ARRAY_FN(sort);
SCRIVEL_ARRAY_FN(sort_desc);
SCRIVEL_ARRAY_FN(order_fn);
SCRIVEL_ARRAY_FN(order);
SCRIVEL_ARRAY_FN(order_desc);
SCRIVEL_ARRAY_FN(dedup);
SCRIVEL_ARRAY_FN(dedup_fn);
SCRIVEL_ARRAY_FN(equals);
SCRIVEL_ARRAY_FN(not_equals);
SCRIVEL_ARRAY_FN(contains);
SCRIVEL_ARRAY_FN(index_of_value);
#undef SCRIVEL_ARRAY_FN

} // namespace scrivel::array_fns
