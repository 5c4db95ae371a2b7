#pragma once

// Call-site caches: what an entry holds and the shortcut a method call takes on a hit.

#include "scrivel/eval/interp.h"
#include "scrivel/module/script_module.h"
#include "scrivel/types/reference_cells.h"

#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

namespace scrivel {

namespace call_cache {
// CallCache::ntypes is the argument count of a native entry, or one of these.
inline constexpr std::uint8_t script_fn = 0xfe;
// A script method for the receiver type in types[0].
inline constexpr std::uint8_t script_method = 0xfd;
inline constexpr std::size_t max_args = 4;
} // namespace call_cache

// Dynamic::type_id without the call for the kinds whose id is fixed.
inline TypeId quick_type_id(const Dynamic &v) noexcept {
  static constexpr TypeId fixed[] = {type_ids::unit,      type_ids::boolean,  type_ids::string,
                                     type_ids::character, type_ids::integer,  type_ids::floating,
                                     type_ids::array,     type_ids::blob,     type_ids::map,
                                     type_ids::fn_ptr,    type_ids::timestamp};
  static_assert(static_cast<int>(Kind::timestamp) == 10 && static_cast<int>(Kind::host) == 11);
  auto k = static_cast<std::size_t>(v.kind());
  return k < std::size(fixed) ? fixed[k] : v.type_id();
}

// The site's native function for arguments of these types, while the environment is current.
inline const ResolvedFn *cached_native(const CallNode &site, std::uint64_t version,
                                       std::span<Dynamic *const> args) {
  const CallCache &c = site.cache;
  if (c.version != version || c.ntypes != args.size() || args.size() > call_cache::max_args)
    return nullptr;
  for (std::size_t i = 0; i < args.size(); ++i)
    if (c.types[i] != quick_type_id(*args[i]))
      return nullptr;
  return c.fn;
}

// True when check_sizes cannot object: no host limit to measure and the value's own size is
// under its ceiling. Saves the call on the common results (scalars, a grown array).
inline bool within_ceilings(const Interp &in, const Dynamic &v) {
  if (in.measure_limits)
    return false;
  if (v.is_scalar())
    return true;
  if (v.is(Kind::array))
    return !in.bounds.array_items || v.as_array().size() <= in.bounds.array_items;
  return false;
}

// The result of a native call: its error, else the size checks on it and on a receiver that
// was changed in place.
[[gnu::always_inline]] inline Flow finish_native(Interp &in, NativeResult &r,
                                                 std::span<Dynamic *const> args, bool receiver,
                                                 Position pos, Dynamic &out) {
  if (!r)
    return in.fail_at(std::move(r.error()), pos);
  // A method that hands back its receiver (calls that chain) is measured once, as the
  // receiver.
  auto receiver_back = [&] {
    return receiver && !args.empty() && r->is_reference() && args[0]->is_reference() &&
           &r->as_shared() == &args[0]->as_shared();
  };
  if (!within_ceilings(in, *r) && !receiver_back())
    if (auto e = in.check_sizes(*r, true))
      return in.fail_at(std::move(e), pos);
  if (receiver && !args.empty() && !within_ceilings(in, *args[0]))
    if (auto e = in.check_sizes(*args[0]))
      return in.fail_at(std::move(e), pos);
  out = std::move(*r);
  if (in.reference_containers &&
      (out.is(Kind::array) || out.is(Kind::map) || (out.is_shared() && !out.is_reference())))
    adopt_references(out);
  return Flow::normal;
}

// A native call on the arguments as they are. A pure function leaves its receiver as it was:
// nothing of it to measure again.
[[gnu::always_inline]] inline Flow call_direct(Interp &in, const ResolvedFn &fn,
                                               std::string_view name,
                                               std::span<Dynamic *const> args, bool receiver,
                                               Position pos, Dynamic &out) {
  CallContext ctx{in, name, fn.source.empty() ? nullptr : &fn.source, pos};
  NativeResult r = fn.native(ctx, args);
  return finish_native(in, r, args, receiver && !(fn.flags & fn_flags::pure), pos, out);
}

// Runs a resolved native function; print and debug hand their text to the host.
Flow run_found_native(Interp &in, const ResolvedFn &fn, std::string_view name,
                      std::span<Dynamic *const> args, bool first_by_ref, Position pos,
                      Dynamic &out);

// Runs a method call's cached native function on a receiver taken by reference, with no
// argument shared: what the general call path does once its look-ups found that function.
[[gnu::always_inline]] inline Flow call_cached_native_method(Interp &in, const ResolvedFn &fn,
                                                             std::string_view name,
                                                             std::span<Dynamic *const> args,
                                                             Position pos, Dynamic &out) {
  ++in.call_level;
  Flow f = in.tick(pos);
  if (f == Flow::normal) {
    // The common case of run_found_native, in one place: a method changing a writable
    // receiver, not print or debug.
    bool plain = (fn.flags & fn_flags::method) &&
                 ((fn.flags & fn_flags::pure) || !args[0]->is_read_only()) && name != "print" &&
                 name != "debug";
    f = plain ? call_direct(in, fn, name, args, true, pos, out)
              : run_found_native(in, fn, name, args, true, pos, out);
  }
  --in.call_level;
  return f;
}

} // namespace scrivel
