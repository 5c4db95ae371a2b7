#pragma once

#include "scrivel/func/native_fn.h"
#include "scrivel/types/dynamic.h"

#include <cstdint>
#include <span>

namespace selvor::script {

// A Set is an array of its members in insertion order, marked with this user tag: it is
// shared like any array, iterates and spreads as one, and is told apart wherever JavaScript
// treats it as its own type (size, has, forEach's arguments, JSON, the console, instanceof).
inline constexpr std::int32_t js_set_tag = 0x53657421;

bool is_js_set(const scrivel::Dynamic &v) noexcept;
// JavaScript's SameValueZero: what a Set's membership compares by.
bool js_same_value_zero(const scrivel::Dynamic &a, const scrivel::Dynamic &b);

// js_set_from(iterable), the Set methods on arrays (add, has, delete, values, keys, entries)
// and its size.
std::span<const scrivel::NativeFnDesc> js_set_functions();

} // namespace selvor::script
