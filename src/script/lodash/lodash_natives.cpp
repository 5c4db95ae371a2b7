// The lodash helpers of the script API with fixed kinds, for scripts written in Scrivel;
// translated scripts reach lodash through lodash_call. Beyond pick, omit, uniq, flatten, chunk
// and merge, each runs lodash_call's own body for its lodash name.
#include "script/js/js_null.h"
#include "script/js/js_values.h"
#include "script/lodash/lodash_api.h"
#include "script/lodash/lodash_support.h"
#include "script/native_flags.h"
#include "script/run/value_text.h"
#include "scrivel/types/script_map.h"

#include <algorithm>
#include <set>

namespace selvor::script {

namespace {

using scrivel::Array;
using scrivel::CallArgs;
using scrivel::CallContext;
using scrivel::Dynamic;
using scrivel::Kind;
using scrivel::NativeResult;
using scrivel::ScriptMap;

template <bool Keep> NativeResult f_pick_or_omit(const CallContext &, CallArgs a) {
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
  Array out;
  for (const Dynamic &v : a[0]->as_array())
    if (std::ranges::none_of(
            out, [&](const Dynamic &kept) { return js_is_loosely_equal(kept, read_through(v)); }))
      out.push_back(read_through(v).clone());
  return Dynamic::from_array(std::move(out));
}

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
  const std::size_t size = static_cast<std::size_t>(std::max<std::int64_t>(a[1]->as_int(), 1));
  Array out;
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
  ScriptMap out = a[0]->as_map().clone();
  for (const auto &e : a[1]->as_map().entries())
    out.set(e.key, read_through(e.value).clone());
  return Dynamic::from_map(std::move(out));
}

// The lodash function of the name on the arguments from `from` on, each array argument in
// `spread` taking the place of its elements (lodash's rest parameters).
NativeResult as_lodash(const CallContext &ctx, std::string_view name, CallArgs a,
                       std::size_t from = 0, std::size_t spread = SIZE_MAX) {
  Array args;
  for (std::size_t i = from; i < a.size(); ++i) {
    const Dynamic &v = read_through(*a[i]);
    if (i == spread && v.is(Kind::array))
      for (const Dynamic &e : v.as_array())
        args.push_back(read_through(e).clone());
    else
      args.push_back(v.clone());
  }
  return lodash::lodash_call_by_name(ctx, name, std::move(args));
}

// A path may be written as a JSON path from the root: "$.a.b", "$a" and ".a" mean a.b, a and a.
NativeResult f_get(const CallContext &ctx, CallArgs a) {
  std::string_view path = a[1]->as_string().view();
  path.remove_prefix(std::min(path.find_first_not_of('$'), path.size()));
  path.remove_prefix(std::min(path.find_first_not_of('.'), path.size()));
  // The root itself, where lodash's empty path would name the key "".
  if (path.empty())
    return read_through(*a[0]).clone();
  Array args;
  args.push_back(read_through(*a[0]).clone());
  args.push_back(Dynamic::from_text(path));
  args.push_back(read_through(*a[2]).clone());
  return lodash::lodash_call_by_name(ctx, "get", std::move(args));
}
NativeResult f_has(const CallContext &ctx, CallArgs a) { return as_lodash(ctx, "has", a); }
NativeResult f_is_empty(const CallContext &ctx, CallArgs a) { return as_lodash(ctx, "isEmpty", a); }
NativeResult f_clone_deep(const CallContext &ctx, CallArgs a) {
  return as_lodash(ctx, "cloneDeep", a);
}
NativeResult f_range(const CallContext &ctx, CallArgs a) { return as_lodash(ctx, "range", a); }
NativeResult f_is_equal(const CallContext &ctx, CallArgs a) { return as_lodash(ctx, "isEqual", a); }
NativeResult f_object_defaults(const CallContext &ctx, CallArgs a) {
  return as_lodash(ctx, "defaults", a, 0, 1);
}
NativeResult f_flatten_deep(const CallContext &ctx, CallArgs a) {
  return as_lodash(ctx, "flattenDeep", a);
}
NativeResult f_compact(const CallContext &ctx, CallArgs a) { return as_lodash(ctx, "compact", a); }
NativeResult f_difference(const CallContext &ctx, CallArgs a) {
  return as_lodash(ctx, "difference", a);
}
NativeResult f_intersection(const CallContext &ctx, CallArgs a) {
  return as_lodash(ctx, "intersection", a, 0, 0);
}
NativeResult f_uniq_by(const CallContext &ctx, CallArgs a) { return as_lodash(ctx, "uniqBy", a); }
// The iteratee is for sumBy; sum reads the numbers themselves.
NativeResult f_sum(const CallContext &ctx, CallArgs a) {
  return lodash::lodash_call_by_name(ctx, "sum", [&] {
    Array args;
    args.push_back(read_through(*a[0]).clone());
    return args;
  }());
}
// mode is min, minBy, maxBy or max (any other text).
NativeResult f_extreme(const CallContext &ctx, CallArgs a) {
  const std::string_view mode = a[0]->as_string().view();
  const std::string_view name = mode == "min" || mode == "minBy" || mode == "maxBy" ? mode : "max";
  return as_lodash(ctx, name, a, 1);
}
NativeResult f_clamp(const CallContext &ctx, CallArgs a) { return as_lodash(ctx, "clamp", a); }

namespace T = scrivel::type_ids;
using native_flags::P;
using native_flags::V;
const scrivel::NativeFnDesc lodash_natives_table[] = {
    {"get", f_get, V, 3, {T::any, T::string, T::any}},
    {"has", f_has, V, 2, {T::any, T::string}, T::boolean},
    {"is_empty", f_is_empty, P, 1, {T::any}, T::boolean},
    {"pick", f_pick_or_omit<true>, P, 2, {T::map, T::array}, T::map},
    {"omit", f_pick_or_omit<false>, P, 2, {T::map, T::array}, T::map},
    {"uniq", f_uniq, P, 1, {T::array}, T::array},
    {"flatten", f_flatten, P, 1, {T::array}, T::array},
    {"chunk", f_chunk, P, 2, {T::array, T::integer}, T::array},
    {"merge", f_merge, P, 2, {T::map, T::map}, T::map},
    {"clone_deep", f_clone_deep, P, 1, {T::any}},
    {"range", f_range, P, 2, {T::integer, T::integer}, T::array},
    {"range_step", f_range, P, 3, {T::integer, T::integer, T::integer}, T::array},
    {"is_equal", f_is_equal, P, 2, {T::any, T::any}, T::boolean},
    {"object_defaults", f_object_defaults, P, 2, {T::map, T::array}, T::map},
    {"flatten_deep", f_flatten_deep, P, 1, {T::array}, T::array},
    {"compact", f_compact, P, 1, {T::array}, T::array},
    {"difference", f_difference, P, 2, {T::array, T::array}, T::array},
    {"intersection", f_intersection, P, 1, {T::array}, T::array},
    {"uniq_by", f_uniq_by, V, 2, {T::array, T::any}, T::array},
    {"lodash_sum", f_sum, P, 2, {T::any, T::any}},
    {"lodash_extreme", f_extreme, V, 3, {T::string, T::any, T::any}},
    {"lodash_clamp", f_clamp, P, 3, {T::any, T::any, T::any}},
};

} // namespace

std::span<const scrivel::NativeFnDesc> lodash_native_functions() { return lodash_natives_table; }

} // namespace selvor::script
