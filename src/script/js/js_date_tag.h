#pragma once

#include "scrivel/func/native_fn.h"
#include "scrivel/types/dynamic.h"

#include <cstdint>
#include <span>

namespace selvor::script {

// A Date object is its UTC milliseconds, marked with a user tag so that JSON.stringify and
// the console write it as its ISO text, as Date.prototype.toJSON does. Arithmetic on it gives
// a plain number. The tag's high half marks a Date; its low half tells one Date object from
// another, which === compares (two `new Date(0)` are not the same object), and stays with
// the value through copies and setters.
inline constexpr std::int32_t js_date_tag = 0x44610000;
inline constexpr std::int32_t js_date_tag_mask = static_cast<std::int32_t>(0xffff0000u);

bool is_js_date(const scrivel::Dynamic &v) noexcept;

// A moment is its UTC milliseconds too, with a tag of its own: JSON.stringify writes it as
// its ISO text (moment's toJSON) and a variable set to one keeps that text, where elsewhere
// it reads as its number.
inline constexpr std::int32_t js_moment_tag = 0x4d6f0000;
bool is_js_moment(const scrivel::Dynamic &v) noexcept;
scrivel::Dynamic js_moment(std::int64_t ms);
// A new Date object of these UTC milliseconds.
scrivel::Dynamic js_date(std::int64_t ms);
// Whether two Dates are the same object.
bool same_js_date(const scrivel::Dynamic &a, const scrivel::Dynamic &b) noexcept;

// js_date_object(ms): the number marked as a Date.
std::span<const scrivel::NativeFnDesc> js_date_object_functions();

} // namespace selvor::script
