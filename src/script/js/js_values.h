#pragma once

#include "base/error.h"
#include "scrivel/types/dynamic.h"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::script {

// JavaScript's reading of script values: unit is undefined, JsNull null, integers and floats
// numbers, maps objects (a map holding `__js_proto` is a class, so a function). Shared cells
// are read through.

bool is_js_nullish(const scrivel::Dynamic &v) noexcept;
bool is_numeric_value(const scrivel::Dynamic &v) noexcept;
bool is_nan_value(const scrivel::Dynamic &v) noexcept;
// The number of a numeric value as a float.
double numeric_value(const scrivel::Dynamic &v) noexcept;

// typeof: "undefined", "boolean", "string", "number", "function" or "object".
std::string_view js_typeof(const scrivel::Dynamic &v) noexcept;
// typeof as the translation asks it: a class map is "function", JsNull "object".
std::string_view js_type_of_value(const scrivel::Dynamic &v) noexcept;
// ToNumber.
double js_number_of(const scrivel::Dynamic &v);
// parseFloat.
double parse_float_prefix(std::string_view text);
// Number.prototype.toFixed; the RangeError text when the digits are out of range.
std::expected<std::string, Error> js_to_fixed(double x, const scrivel::Dynamic &digits);
// String().
std::string js_string_of(const scrivel::Dynamic &v);
// ===
bool js_strict_equal(const scrivel::Dynamic &a, const scrivel::Dynamic &b);
// A hash that agrees with SameValueZero (=== where NaN is NaN): values it finds the same hash
// the same; objects hash by identity.
std::uint64_t js_same_value_zero_hash(const scrivel::Dynamic &v) noexcept;
// ==
bool js_is_loosely_equal(const scrivel::Dynamic &a, const scrivel::Dynamic &b);
// A number as a script value: a whole float below 9e15 (not -0) becomes an integer.
scrivel::Dynamic js_number_value(double x);
// JavaScript's ToInt32: the integer part modulo 2^32, read as signed (0xffffffff is -1).
std::int32_t js_to_int32(double x);
// Own enumerable keys in JavaScript's order: array indexes ascending, then the rest in
// insertion order; `__js_` keys are never listed, but with `accessors` the name of each getter
// and setter is, as a plain object's accessor is its own property.
std::vector<std::string> js_ordered_keys(const scrivel::ScriptMap &map, bool accessors = false);
// The property an accessor key defines ("__js_get_x" defines x), or none.
std::optional<std::string_view> accessor_property(std::string_view key) noexcept;
bool is_marker_key(std::string_view key) noexcept;
// What the console calls an iterator object of keys(), values() or entries() ("Map
// Iterator"); empty for any other map.
std::string_view js_iterator_kind(const scrivel::ScriptMap &m) noexcept;

} // namespace selvor::script
