#pragma once

#include "scrivel/func/native_fn.h"
#include "scrivel/types/dynamic.h"

#include <expected>
#include <span>
#include <string_view>

namespace selvor::script::bruno {

// A query such as "data.items[0].id", "..id" or "items[?]" over response data; the filter,
// when given, is a function (filter or mapper) or a map of wanted values.
std::expected<scrivel::Dynamic, scrivel::EvalErrorPtr>
run_bruno_query(const scrivel::CallContext &ctx, const scrivel::Dynamic &data,
                std::string_view path, const scrivel::Dynamic *filter);

// bruno_query(data, path) and bruno_query(data, path, filter).
std::span<const scrivel::NativeFnDesc> bruno_query_functions();

} // namespace selvor::script::bruno
