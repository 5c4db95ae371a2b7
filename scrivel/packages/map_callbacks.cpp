#include "scrivel/module/script_module.h"
#include "scrivel/packages/callback_call.h"
#include "scrivel/packages/map_fns.h"
#include "scrivel/types/script_map.h"

namespace scrivel {

namespace {

// The entry's value is the object of a method call, so a callback may change it through this.
NativeResult call_entry(const CallContext &ctx, const FnPtr &f, std::string_view member,
                        const ImmutableString &key, Dynamic &value) {
  std::vector<Dynamic> method, plain;
  method.push_back(Dynamic::from_string(key));
  plain.push_back(Dynamic::from_string(key));
  plain.push_back(value.clone());
  return call_callback(ctx, f, member, {&value, std::move(method), std::move(plain), {}});
}

} // namespace

NativeResult map_map(const CallContext &ctx, CallArgs a) {
  ScriptMap &src = a[0]->as_map();
  const FnPtr &f = a[1]->as_fn_ptr();
  ScriptMap out;
  // The callback may change the map: read it again by index on each turn.
  for (std::size_t i = 0; i < src.entries().size(); ++i) { // NOLINT(modernize-loop-convert)
    auto &e = src.entries()[i];
    NativeResult r = call_entry(ctx, f, "map", e.key, e.value);
    if (!r)
      return r;
    out.set(src.entries()[i].key, std::move(*r));
  }
  return Dynamic::from_map(std::move(out));
}

NativeResult map_filter(const CallContext &ctx, CallArgs a) {
  ScriptMap &src = a[0]->as_map();
  const FnPtr &f = a[1]->as_fn_ptr();
  ScriptMap out;
  // The callback may change the map: read it again by index on each turn.
  for (std::size_t i = 0; i < src.entries().size(); ++i) { // NOLINT(modernize-loop-convert)
    auto &e = src.entries()[i];
    NativeResult r = call_entry(ctx, f, "filter", e.key, e.value);
    if (!r)
      return r;
    if (callback_accepts(*r))
      out.set(src.entries()[i].key, src.entries()[i].value.clone());
  }
  return Dynamic::from_map(std::move(out));
}

namespace {

// Decides every entry first and only then sorts them into kept and removed, so that a failing
// callback leaves every entry in the map, in its place: entries removed before the failure
// would be lost, since the call's error takes the place of the map that holds them.
NativeResult split_map(const CallContext &ctx, CallArgs a, std::string_view member,
                       bool remove_accepted) {
  ScriptMap &map = a[0]->as_map();
  const FnPtr &f = a[1]->as_fn_ptr();
  ScriptMap src = std::move(map);
  map = ScriptMap();
  std::vector<bool> take(src.size());
  // The callback may change the map: read it again by index on each turn.
  for (std::size_t i = 0; i < src.entries().size(); ++i) { // NOLINT(modernize-loop-convert)
    auto &e = src.entries()[i];
    NativeResult r = call_entry(ctx, f, member, e.key, e.value);
    if (!r) {
      map = std::move(src);
      return r;
    }
    take[i] = callback_accepts(*r) == remove_accepted;
  }
  ScriptMap kept, removed;
  // The callback may change the map: read it again by index on each turn.
  for (std::size_t i = 0; i < src.entries().size(); ++i) { // NOLINT(modernize-loop-convert)
    auto &e = src.entries()[i];
    (take[i] ? removed : kept).set(std::move(e.key), std::move(e.value));
  }
  map = std::move(kept);
  return Dynamic::from_map(std::move(removed));
}

} // namespace

NativeResult map_drain(const CallContext &ctx, CallArgs a) {
  return split_map(ctx, a, "drain", true);
}
NativeResult map_retain(const CallContext &ctx, CallArgs a) {
  return split_map(ctx, a, "retain", false);
}

NativeResult map_keys(const CallContext &, CallArgs a) {
  Array out;
  for (const auto &e : a[0]->as_map().entries())
    out.push_back(Dynamic::from_string(e.key));
  return Dynamic::from_array(std::move(out));
}

NativeResult map_values(const CallContext &, CallArgs a) {
  Array out;
  for (const auto &e : a[0]->as_map().entries())
    out.push_back(e.value.clone());
  return Dynamic::from_array(std::move(out));
}

} // namespace scrivel
