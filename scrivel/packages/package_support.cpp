/*
 * Shared helpers for the packages: they count and locate UTF-8 characters, turn script indexes and
 * ranges into clipped positions and lengths, compare two values and read the interpreter's size
 * bounds.
 */
#include "scrivel/packages/package_support.h"

#include "base/try.h"
#include "scrivel/eval/interp.h"
#include "scrivel/func/builtin_ops.h"

#include <limits>

namespace scrivel::pkg {

std::int64_t char_count(std::string_view s) noexcept {
  std::int64_t n = 0;
  for (unsigned char c : s)
    n += (c & 0xc0) != 0x80;
  return n;
}

// A character index at or past the end gives s.size(), a negative one 0. In "éa" index 1 gives
// byte 2.
std::size_t char_offset(std::string_view s, std::int64_t i) noexcept {
  if (i <= 0)
    return 0;
  std::size_t b = 0;
  while (b < s.size()) {
    if ((static_cast<unsigned char>(s[b]) & 0xc0) != 0x80) {
      if (i == 0)
        return b;
      --i;
    }
    ++b;
  }
  return s.size();
}

std::int64_t start_from_end(std::int64_t start, std::int64_t n) noexcept {
  if (start >= 0)
    return start;
  // |start| as unsigned, so that the smallest integer clips too.
  std::uint64_t m = static_cast<std::uint64_t>(-(start + 1)) + 1;
  return m > static_cast<std::uint64_t>(n) ? 0 : n - static_cast<std::int64_t>(m);
}

// Negative indexes count from the end, and unlike start_from_end nothing is clipped: with n = 3,
// -1 gives 2, while -4 and 3 give nullopt.
std::optional<std::int64_t> element_index(std::int64_t i, std::int64_t n) noexcept {
  if (i < 0) {
    std::uint64_t m = static_cast<std::uint64_t>(-(i + 1)) + 1;
    if (m > static_cast<std::uint64_t>(n))
      return std::nullopt;
    i = n - static_cast<std::int64_t>(m);
  }
  if (i >= n)
    return std::nullopt;
  return i;
}

StartLen exclusive_start_len(const ExclusiveRange &r) noexcept {
  std::int64_t s = r.start < 0 ? 0 : r.start;
  std::int64_t e = r.end < s ? s : r.end;
  return {s, e - s};
}

StartLen inclusive_start_len(const InclusiveRange &r) noexcept {
  // One below the largest i64, so that the + 1 for the included end can't overflow, even for a
  // range from 0 to the maximum.
  constexpr std::int64_t cap = std::numeric_limits<std::int64_t>::max() - 1;
  std::int64_t s = r.start < 0 ? 0 : r.start;
  if (s > cap)
    s = cap;
  std::int64_t last = r.end < s ? s : r.end;
  if (last > cap)
    last = cap;
  return {s, last - s + 1};
}

// Plain values try the built-in comparison first. Host or shared values, and pairs it doesn't
// handle, go to the == found by name, on clones because that call takes mutable arguments. A
// result that isn't a bool counts as unequal.
std::expected<bool, EvalErrorPtr> values_equal(const CallContext &ctx, const Dynamic &a,
                                               const Dynamic &b) {
  Dynamic out;
  EvalErrorPtr err;
  if (!a.is(Kind::host) && !b.is(Kind::host) && !a.is_shared() && !b.is_shared() &&
      builtin_binary_op(BinOp::eq, a, b, out, err, ctx.interp.bounds) == OpOutcome::ok)
    return out.as_bool();
  Dynamic x = a.clone(), y = b.clone();
  Dynamic *args[2] = {&x, &y};
  Dynamic r = SELVOR_TRY(ctx.call_by_name("==", args, true));
  const Dynamic *v = r.is_shared() ? r.peek_shared() : &r;
  return v && v->is_bool() && v->as_bool();
}

std::uint64_t max_string_bytes(const CallContext &ctx) noexcept {
  return ctx.interp.bounds.string_bytes;
}
std::uint64_t max_array_items(const CallContext &ctx) noexcept {
  return ctx.interp.bounds.array_items;
}
std::uint64_t max_map_entries(const CallContext &ctx) noexcept {
  return ctx.interp.bounds.map_entries;
}

} // namespace scrivel::pkg
