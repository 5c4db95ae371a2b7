#pragma once

#include "scrivel/func/native_fn.h"
#include "scrivel/types/dynamic.h"

#include <cstdint>
#include <span>

namespace selvor::script {

// A Date object is its UTC milliseconds, marked with this user tag so that JSON.stringify and
// the console write it as its ISO text, as Date.prototype.toJSON does. Arithmetic on it gives
// a plain number.
inline constexpr std::int32_t js_date_tag = 0x44617465;

bool is_js_date(const scrivel::Dynamic &v) noexcept;

// js_date_object(ms): the number marked as a Date.
std::span<const scrivel::NativeFnDesc> js_date_object_functions();

} // namespace selvor::script
