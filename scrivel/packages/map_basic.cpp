/*
 * Gives scripts their basic operations on object maps. Each native here reads its operands from
 * the argument slots, reaches the ScriptMap in the first one through map_of and answers with a
 * Dynamic, an empty one where the table declares unit. Natives that change a map write through
 * that reference into the slot itself, while + moves a whole operand out as its result. The table
 * also lists the functions from map_callbacks.cpp, and register_map_basic hands it to a module.
 */
#include "base/try.h"
#include "scrivel/api/json_text.h"
#include "scrivel/module/script_module.h"
#include "scrivel/packages/map_fns.h"
#include "scrivel/packages/package_support.h"
#include "scrivel/packages/standard.h"
#include "scrivel/types/script_map.h"

namespace scrivel {

namespace {

using namespace type_ids;
using pkg::M;
using pkg::P;

ScriptMap &map_of(Dynamic *v) { return v->as_map(); }

NativeResult len(const CallContext &, CallArgs a) {
  return Dynamic::from_int(static_cast<std::int64_t>(map_of(a[0]).size()));
}
NativeResult is_empty(const CallContext &, CallArgs a) {
  return Dynamic::from_bool(map_of(a[0]).empty());
}
NativeResult contains(const CallContext &, CallArgs a) {
  return Dynamic::from_bool(map_of(a[0]).find(a[1]->as_string().view()) != nullptr);
}
// Gives an empty Dynamic for a key that isn't there, so a stored empty value looks the same;
// contains tells the two apart. The hit is cloned because the entry stays in the map.
NativeResult get(const CallContext &, CallArgs a) {
  const ScriptMap &m = map_of(a[0]);
  if (m.empty())
    return Dynamic();
  const Dynamic *v = m.find(a[1]->as_string().view());
  return v ? v->clone() : Dynamic();
}
NativeResult set(const CallContext &, CallArgs a) {
  map_of(a[0]).set(a[1]->as_string(), std::move(*a[2]));
  return Dynamic();
}
NativeResult clear(const CallContext &, CallArgs a) {
  if (!map_of(a[0]).empty())
    map_of(a[0]).clear();
  return Dynamic();
}
NativeResult remove(const CallContext &, CallArgs a) {
  ScriptMap &m = map_of(a[0]);
  Dynamic *v = m.find(a[1]->as_string().view());
  if (!v)
    return Dynamic();
  // Moved out before the entry is erased: v points into the map, so it must not be used once
  // remove has run.
  Dynamic out = std::move(*v);
  m.remove(a[1]->as_string().view());
  return out;
}

void mix_into(ScriptMap &into, const ScriptMap &from) {
  for (const auto &e : from.entries())
    into.set(e.key, e.value.clone());
}

NativeResult mixin(const CallContext &, CallArgs a) {
  if (!map_of(a[1]).empty())
    mix_into(map_of(a[0]), map_of(a[1]));
  return Dynamic();
}
// Consumes its operands: an empty side lets the other map move out whole, with no entry cloned.
// Otherwise the right map's entries are set into the left one, so for a key in both, the right
// value is set last.
NativeResult plus(const CallContext &, CallArgs a) {
  if (map_of(a[1]).empty())
    return std::move(*a[0]);
  if (map_of(a[0]).empty())
    return std::move(*a[1]);
  mix_into(map_of(a[0]), map_of(a[1]));
  return std::move(*a[0]);
}
NativeResult fill_with(const CallContext &, CallArgs a) {
  ScriptMap &into = map_of(a[0]);
  const ScriptMap &from = map_of(a[1]);
  if (from.empty())
    return Dynamic();
  if (into.empty()) {
    into = from.clone();
    return Dynamic();
  }
  // The lookup keeps values already present: {a: 1} filled with {a: 9, b: 2} becomes {a: 1, b: 2}.
  // An empty target took a full clone above, as no key could clash there.
  for (const auto &e : from.entries())
    if (!into.find(e.key.view()))
      into.set(e.key, e.value.clone());
  return Dynamic();
}

// With sizes equal and each key of x found in y, no key of y can be left over, so y needs no walk
// of its own and entry order doesn't matter. Values go through values_equal, which may run a
// script's == and fail; returning eq passes on both that error and a plain false.
std::expected<bool, EvalErrorPtr> maps_equal(const CallContext &ctx, CallArgs a) {
  const ScriptMap &x = map_of(a[0]), &y = map_of(a[1]);
  if (x.size() != y.size())
    return false;
  for (const auto &e : x.entries()) {
    const Dynamic *other = y.find(e.key.view());
    if (!other)
      return false;
    auto eq = pkg::values_equal(ctx, e.value, *other);
    if (!eq || !*eq)
      return eq;
  }
  return true;
}

NativeResult equals(const CallContext &ctx, CallArgs a) {
  const bool eq = SELVOR_TRY(maps_equal(ctx, a));
  return Dynamic::from_bool(eq);
}
NativeResult not_equals(const CallContext &ctx, CallArgs a) {
  const bool eq = SELVOR_TRY(maps_equal(ctx, a));
  return Dynamic::from_bool(!eq);
}

NativeResult to_json(const CallContext &, CallArgs a) {
  std::string out;
  map_to_json_text(out, map_of(a[0]));
  return Dynamic::from_text(out);
}

constexpr NativeFnDesc map_basic_natives[] = {
    {"len", len, M | P, 1, {map}, integer},
    {"is_empty", is_empty, M | P, 1, {map}, boolean},
    {"contains", contains, M | P, 2, {map, string}, boolean},
    {"get", get, M | P, 2, {map, string}, any},
    {"set", set, M, 3, {map, string, any}, unit},
    {"clear", clear, M, 1, {map}, unit},
    {"remove", remove, M, 2, {map, string}, any},
    {"mixin", mixin, M, 2, {map, map}, unit},
    {"+=", mixin, M, 2, {map, map}, unit},
    {"+", plus, P, 2, {map, map}, map},
    {"fill_with", fill_with, M, 2, {map, map}, unit},
    {"==", equals, M | P, 2, {map, map}, boolean},
    {"!=", not_equals, M | P, 2, {map, map}, boolean},
    {"keys", map_keys, M | P, 1, {map}, array},
    {"values", map_values, M | P, 1, {map}, array},
    {"map", map_map, M | P, 2, {map, fn_ptr}, map},
    {"filter", map_filter, M | P, 2, {map, fn_ptr}, map},
    {"drain", map_drain, M, 2, {map, fn_ptr}, map},
    {"retain", map_retain, M, 2, {map, fn_ptr}, map},
    {"to_json", to_json, M | P, 1, {map}, string},
};

} // namespace

void register_map_basic(ScriptModule &m) { m.register_natives(map_basic_natives); }

} // namespace scrivel
