#pragma once

#include "script/js/js_object_model.h"
#include "scrivel/func/native_fn.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What every lodash function shares: how its arguments are read, the collections it walks,
// its iteratees and its order. The functions follow lodash 4.17.21 (the version the Postman
// sandbox bundles); tests/fixtures/script/libraries holds the cases checked against it.
namespace selvor::script::lodash {

using scrivel::Array;
using scrivel::Dynamic;

// One call of `lodash_call`: the name's arguments, read through shared cells.
struct LodashCall {
  const scrivel::CallContext &ctx;
  Array &args;

  std::size_t count() const noexcept { return args.size(); }
  bool has(std::size_t i) const noexcept { return i < args.size(); }
  // The argument at a position, unit when the call is shorter.
  const Dynamic &at(std::size_t i) const noexcept;
  Dynamic copy(std::size_t i) const;
};

using LodashFn = JsResult (*)(const LodashCall &);
struct LodashEntry {
  std::string_view name;
  LodashFn fn;
};

std::span<const LodashEntry> lodash_basic_entries();
std::span<const LodashEntry> lodash_path_entries();
std::span<const LodashEntry> lodash_collection_entries();
std::span<const LodashEntry> lodash_array_entries();
std::span<const LodashEntry> lodash_string_entries();
std::span<const LodashEntry> lodash_object_entries();
// Runs one lodash function by its name.
JsResult lodash_call_by_name(const scrivel::CallContext &ctx, std::string_view name, Array args);

// A result built by growing: past the data limits the call fails as Node would on memory.
inline constexpr std::size_t max_result_items = std::size_t{8} << 20;
inline constexpr std::size_t max_result_bytes = std::size_t{64} << 20;
scrivel::EvalErrorPtr range_error(std::string_view text);

// _.toString: null and undefined give "", -0 "-0", arrays their elements' texts joined by ",".
std::string text_form(const Dynamic &v);
// A property key: String(v), but "-0" for negative zero.
std::string key_text(const Dynamic &v);
// _.toNumber, _.toFinite and _.toInteger.
double to_number(const Dynamic &v);
double to_finite(const Dynamic &v);
double to_integer(const Dynamic &v);
Dynamic number(double x);

bool is_array(const Dynamic &v) noexcept;
const Array *array_of(const Dynamic &v) noexcept;
// An object lodash can look into: maps and arrays (functions too, but they hold nothing).
bool is_object_like(const Dynamic &v) noexcept;

// object[key] as JavaScript reads it: map keys, array indexes and length, string characters
// and length, the members of host objects; unit for what is not there.
JsResult property(const scrivel::CallContext &ctx, const Dynamic &object, std::string_view key);
// Object.prototype.hasOwnProperty.
bool has_own(const Dynamic &object, std::string_view key);
bool is_index_key(std::string_view key, std::uint64_t &index) noexcept;

// The (key, value) pairs a collection function visits: array elements by index, object keys
// in JavaScript's order, a string's UTF-16 units; nothing for other values.
struct Entry {
  Dynamic key;
  Dynamic value;
};
std::vector<Entry> collection_entries(const Dynamic &collection);
Array collection_values(const Dynamic &collection);

// _.iteratee: functions are called, maps match properties, [path, value] pairs match a
// property, anything else reads a property; undefined is the identity.
class Iteratee {
public:
  Iteratee(const scrivel::CallContext &ctx, const Dynamic &spec, bool array_is_path = false);
  JsResult operator()(const Dynamic &value, const Dynamic &key, const Dynamic &collection) const;
  JsResult operator()(const Dynamic &value) const;

private:
  enum class Kind : std::uint8_t { identity, call, matches, matches_property, property };
  const scrivel::CallContext &ctx_;
  Kind kind_ = Kind::identity;
  Dynamic spec_;
  std::vector<std::string> path_;
  Dynamic expected_;
};

// Calls a script function with the arguments it declares.
JsResult call_function(const scrivel::CallContext &ctx, const Dynamic &fn,
                       std::vector<Dynamic> args);

// The path segments of _.get and friends (lodash's castPath); `object` decides whether a
// text that names one of its keys is that key.
std::vector<std::string> cast_path(const Dynamic &path, const Dynamic &object);
JsResult path_get(const scrivel::CallContext &ctx, const Dynamic &object,
                  const std::vector<std::string> &path);

// _.isMatch's partial deep comparison and _.isEqual's full one.
bool is_match(const Dynamic &object, const Dynamic &source);
bool is_equal(const Dynamic &a, const Dynamic &b);
// SameValueZero.
bool same_value_zero(const Dynamic &a, const Dynamic &b);

// lodash's compareAscending, as sortBy orders its criteria.
int compare_ascending(const Dynamic &a, const Dynamic &b);
// a > b and a < b as JavaScript compares (numbers, or texts).
bool js_greater(const Dynamic &a, const Dynamic &b);
bool js_less(const Dynamic &a, const Dynamic &b);

} // namespace selvor::script::lodash
