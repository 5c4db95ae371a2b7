#pragma once

#include "scrivel/packages/callback_call.h"

namespace scrivel {

// The callback of an array function: a function pointer, or a function's name made into one.
std::expected<FnPtr, EvalErrorPtr> callback_arg(const Dynamic &v);
// One element's call: the element as `this`, or as the parameter with its index after it.
NativeResult call_item(const CallContext &ctx, const FnPtr &f, std::string_view member,
                       Dynamic &item, std::size_t index);

} // namespace scrivel
