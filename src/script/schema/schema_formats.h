#pragma once

#include "scrivel/types/dynamic.h"

#include <string_view>

namespace selvor::script::schema {

// Whether the instance satisfies a `format`: string formats on strings, int32 and int64 on
// numbers; every other pairing and every unknown name passes.
bool schema_format_ok(const scrivel::Dynamic &instance, std::string_view format);

} // namespace selvor::script::schema
