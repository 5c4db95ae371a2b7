#include "scrivel/module/script_module.h"
#include "scrivel/packages/callback_call.h"
#include "scrivel/packages/callback_packages.h"
#include "scrivel/types/script_map.h"

namespace scrivel {

namespace {

using namespace type_ids;
constexpr std::uint8_t P = fn_flags::pure;
constexpr std::uint8_t M = fn_flags::method;

// The entry's value is the object of a method call, so a callback may change it through this.
NativeResult call_entry(const CallContext &ctx, const FnPtr &f, std::string_view member,
                        const ImmutableString &key, Dynamic &value) {
  std::vector<Dynamic> method, plain;
  method.push_back(Dynamic::from_string(key));
  plain.push_back(Dynamic::from_string(key));
  plain.push_back(value.clone());
  return call_callback(ctx, f, member, {&value, std::move(method), std::move(plain), {}});
}

NativeResult map_map(const CallContext &ctx, CallArgs a) {
  ScriptMap &src = a[0]->as_map();
  const FnPtr &f = a[1]->as_fn_ptr();
  ScriptMap out;
  for (std::size_t i = 0; i < src.entries().size(); ++i) {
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
  for (std::size_t i = 0; i < src.entries().size(); ++i) {
    auto &e = src.entries()[i];
    NativeResult r = call_entry(ctx, f, "filter", e.key, e.value);
    if (!r)
      return r;
    if (callback_accepts(*r))
      out.set(src.entries()[i].key, src.entries()[i].value.clone());
  }
  return Dynamic::from_map(std::move(out));
}

// Takes every entry out and sorts it into kept and removed. After a failure the entry whose
// call failed is lost, the rest are kept unexamined, and what was removed is dropped.
NativeResult split_map(const CallContext &ctx, CallArgs a, std::string_view member,
                       bool remove_accepted) {
  ScriptMap &map = a[0]->as_map();
  const FnPtr &f = a[1]->as_fn_ptr();
  ScriptMap src = std::move(map);
  map = ScriptMap();
  ScriptMap kept, removed;
  EvalErrorPtr failure;
  for (auto &e : src.entries()) {
    if (failure) {
      kept.set(e.key, std::move(e.value));
      continue;
    }
    NativeResult r = call_entry(ctx, f, member, e.key, e.value);
    if (!r) {
      failure = std::move(r.error());
      continue;
    }
    (callback_accepts(*r) == remove_accepted ? removed : kept).set(e.key, std::move(e.value));
  }
  map = std::move(kept);
  if (failure)
    return std::unexpected(std::move(failure));
  return Dynamic::from_map(std::move(removed));
}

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

constexpr NativeFnDesc table[] = {
    {"map", map_map, M | P, 2, {map, fn_ptr}}, {"filter", map_filter, M | P, 2, {map, fn_ptr}},
    {"drain", map_drain, M, 2, {map, fn_ptr}}, {"retain", map_retain, M, 2, {map, fn_ptr}},
    {"keys", map_keys, M | P, 1, {map}},       {"values", map_values, M | P, 1, {map}},
};

} // namespace

void register_map_callbacks(ScriptModule &m) { m.register_natives(table); }

} // namespace scrivel
