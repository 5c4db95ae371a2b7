#pragma once

#include "scrivel/func/native_fn.h"
#include "scrivel/types/dynamic.h"

#include <cstdint>
#include <string>

namespace selvor::script {

// A value as Node's console writes it (util.inspect with its defaults): `[ 1, 2 ]`,
// `{ a: 'x', 'b-c': [Array] }`, `Set(2) { 1, 2 }`, class instances after their class name,
// members below the third level as [Object], a value that holds itself as [Circular *1], and
// a line broken into one member per line (or columns of short array items) past 80 columns.
// With a call context a plain object's getter shows the value it gives, as the peers' consoles
// show it.
// `depth`: the levels shown below the value (util.format's %s shows none).
std::string js_console_text(const scrivel::Dynamic &v, const scrivel::CallContext *ctx = nullptr,
                            std::int64_t depth = 2);

} // namespace selvor::script
