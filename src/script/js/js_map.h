#pragma once

#include "scrivel/func/native_fn.h"
#include "scrivel/types/dynamic.h"

#include <cstdint>
#include <span>

namespace selvor::script {

// A Map is an array of [key, value] entries in insertion order, marked with this user tag:
// it is shared like any array and iterates as its entries; its keys compare as JavaScript's
// SameValueZero, so 1 and "1" are two keys and an object is a key by identity.
inline constexpr std::int32_t js_map_tag = 0x4d617021;

bool is_js_map(const scrivel::Dynamic &v) noexcept;
// A Set or a Map: members and entries are not properties, and there is no length.
bool is_js_collection(const scrivel::Dynamic &v) noexcept;
// The key and value of one of a Map's entries.
const scrivel::Dynamic &js_map_key(const scrivel::Dynamic &entry) noexcept;
const scrivel::Dynamic &js_map_value(const scrivel::Dynamic &entry) noexcept;
// A new [key, value] array of an entry: what iteration and entries() hand out, so that a
// change to it does not reach the Map.
scrivel::Dynamic js_map_entry_copy(const scrivel::Dynamic &entry);

// js_map_from(iterable), get and set.
std::span<const scrivel::NativeFnDesc> js_map_functions();

} // namespace selvor::script
