// The lodash helpers of the script API with fixed kinds (pick, omit, uniq, flatten, chunk,
// merge), for scripts written in Scrivel; translated scripts reach lodash through lodash_call.
#include "domain/script/js/js_values.h"
#include "domain/script/js_null.h"
#include "domain/script/lodash/lodash_api.h"
#include "domain/script/value_text.h"
#include "scrivel/types/script_map.h"

#include <algorithm>
#include <set>

namespace selvor::domain::script {

namespace {

using scrivel::Array;
using scrivel::CallArgs;
using scrivel::CallContext;
using scrivel::Dynamic;
using scrivel::Kind;
using scrivel::NativeResult;
using scrivel::ScriptMap;

// Both functions walk the source map, so the result keeps its entry order and a listed key that
// the map lacks adds nothing. With {a, b} and the list [b, z], pick gives {b} and omit gives {a}.
template <bool Keep> NativeResult f_pick_or_omit(const CallContext &, CallArgs a) {
  // Keys are compared as text, so the number 1 in the list matches the key "1".
  std::set<std::string, std::less<>> keys;
  for (const Dynamic &k : a[1]->as_array())
    keys.insert(script_value_to_text(k));
  ScriptMap out;
  for (const auto &e : a[0]->as_map().entries())
    if (keys.contains(e.key.view()) == Keep)
      out.set(e.key, read_through(e.value).clone());
  return Dynamic::from_map(std::move(out));
}

// 1 and "1" are the same value here; the first one stays.
NativeResult f_uniq(const CallContext &, CallArgs a) {
  // Each value is compared with those kept so far, so the cost grows with the square of the length
  // when few repeat.
  Array out;
  for (const Dynamic &v : a[0]->as_array())
    if (std::ranges::none_of(
            out, [&](const Dynamic &kept) { return js_is_loosely_equal(kept, read_through(v)); }))
      out.push_back(read_through(v).clone());
  return Dynamic::from_array(std::move(out));
}

// Opens one level: [1, [2, [3]]] gives [1, 2, [3]]. Values that are not arrays pass through in
// place.
NativeResult f_flatten(const CallContext &, CallArgs a) {
  Array out;
  for (const Dynamic &v : a[0]->as_array()) {
    const Dynamic &r = read_through(v);
    if (r.is(Kind::array))
      for (const Dynamic &inner : r.as_array())
        out.push_back(read_through(inner).clone());
    else
      out.push_back(r.clone());
  }
  return Dynamic::from_array(std::move(out));
}

NativeResult f_chunk(const CallContext &, CallArgs a) {
  const Array &values = a[0]->as_array();
  // A size of 0 or less counts as 1; with a step of 0 the loop below would not advance.
  const std::size_t size = static_cast<std::size_t>(std::max<std::int64_t>(a[1]->as_int(), 1));
  Array out;
  // The last piece holds what is left: five values in twos give pieces of 2, 2 and 1. An empty
  // array gives no pieces.
  for (std::size_t i = 0; i < values.size(); i += size) {
    Array piece;
    for (std::size_t k = i; k < std::min(values.size(), i + size); ++k)
      piece.push_back(read_through(values[k]).clone());
    out.push_back(Dynamic::from_array(std::move(piece)));
  }
  return Dynamic::from_array(std::move(out));
}

// Shallow: a key of the source replaces the target's value where it stood.
NativeResult f_merge(const CallContext &, CallArgs a) {
  // Works on a clone, so the script's target map stays unchanged and the merged map is the return
  // value.
  ScriptMap out = a[0]->as_map().clone();
  for (const auto &e : a[1]->as_map().entries())
    out.set(e.key, read_through(e.value).clone());
  return Dynamic::from_map(std::move(out));
}

namespace T = scrivel::type_ids;
constexpr std::uint8_t P = scrivel::fn_flags::pure;
// The argument kinds declared here are what lets the functions call as_map, as_array and as_int
// without checking first.
const scrivel::NativeFnDesc table[] = {
    {"pick", f_pick_or_omit<true>, P, 2, {T::map, T::array}, T::map},
    {"omit", f_pick_or_omit<false>, P, 2, {T::map, T::array}, T::map},
    {"uniq", f_uniq, P, 1, {T::array}, T::array},
    {"flatten", f_flatten, P, 1, {T::array}, T::array},
    {"chunk", f_chunk, P, 2, {T::array, T::integer}, T::array},
    {"merge", f_merge, P, 2, {T::map, T::map}, T::map},
};

} // namespace

std::span<const scrivel::NativeFnDesc> lodash_native_functions() { return table; }

} // namespace selvor::domain::script
