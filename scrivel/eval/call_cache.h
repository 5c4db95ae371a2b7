#pragma once

// Call-site caches: what an entry holds and the shortcut a method call takes on a hit.

#include "scrivel/eval/interp.h"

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

// Runs a method call's cached native function on a receiver taken by reference, with no
// argument shared: what the general call path does once its look-ups found that function.
Flow call_cached_native_method(Interp &in, const ResolvedFn &fn, std::string_view name,
                               std::span<Dynamic *const> args, Position pos, Dynamic &out);

} // namespace scrivel
