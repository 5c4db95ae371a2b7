#pragma once

// What the package sources share: flag shorthands, character positions and the range rules.

#include "scrivel/func/native_fn.h"
#include "scrivel/types/host_types.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace scrivel::pkg {

inline constexpr std::uint8_t M = fn_flags::method;
inline constexpr std::uint8_t P = fn_flags::pure;
inline constexpr std::uint8_t V = fn_flags::volatile_;
inline constexpr std::uint8_t G = fn_flags::global_ns;
// Type shorthands of the registration tables.
inline constexpr TypeId i64 = type_ids::integer, f64 = type_ids::floating, str = type_ids::string,
                        chr = type_ids::character, arr = type_ids::array, fn = type_ids::fn_ptr,
                        xr = type_ids::exclusive_range, ir = type_ids::inclusive_range;

// Characters of a UTF-8 text: its bytes that are not continuation bytes.
std::int64_t char_count(std::string_view s) noexcept;
// Byte offset of character index i (the text's size when it has fewer characters).
std::size_t char_offset(std::string_view s, std::int64_t i) noexcept;
// The character index a start position gives: a negative start counts from the end and stops
// at the front.
std::int64_t start_from_end(std::int64_t start, std::int64_t n) noexcept;
// The element an index names among n: a negative index counts from the end; none when it lies
// outside.
std::optional<std::int64_t> element_index(std::int64_t i, std::int64_t n) noexcept;

// A range read as a start and a length; a negative range start counts as 0.
struct StartLen {
  std::int64_t start;
  std::int64_t len;
};
StartLen exclusive_start_len(const ExclusiveRange &r) noexcept;
StartLen inclusive_start_len(const InclusiveRange &r) noexcept;
inline const ExclusiveRange &exclusive_arg(const Dynamic *v) {
  return static_cast<const ExclusiveRangeHost &>(v->as_host()).value;
}
inline const InclusiveRange &inclusive_arg(const Dynamic *v) {
  return static_cast<const InclusiveRangeHost &>(v->as_host()).value;
}

inline NativeResult unit() { return Dynamic(); }
inline NativeResult fail(EvalErrorPtr e) { return std::unexpected(std::move(e)); }

// a == b as the engine's "==" gives it (built-in forms first, then registered ones); a
// result that is not a boolean counts as false.
std::expected<bool, EvalErrorPtr> values_equal(const CallContext &ctx, const Dynamic &a,
                                               const Dynamic &b);

// The engine's size bounds as the call machinery knows them.
std::uint64_t max_string_bytes(const CallContext &ctx) noexcept;
std::uint64_t max_array_items(const CallContext &ctx) noexcept;
std::uint64_t max_map_entries(const CallContext &ctx) noexcept;

} // namespace scrivel::pkg
