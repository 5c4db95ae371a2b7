#pragma once

// The object-map functions that call back into scripts, for the map package's table.

#include "scrivel/func/native_fn.h"

namespace scrivel {

NativeResult map_map(const CallContext &ctx, CallArgs a);
NativeResult map_filter(const CallContext &ctx, CallArgs a);
NativeResult map_drain(const CallContext &ctx, CallArgs a);
NativeResult map_retain(const CallContext &ctx, CallArgs a);
NativeResult map_keys(const CallContext &ctx, CallArgs a);
NativeResult map_values(const CallContext &ctx, CallArgs a);

} // namespace scrivel
