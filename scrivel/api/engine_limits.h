#pragma once

#include <cstdint>
#include <limits>

namespace scrivel {

struct EngineLimits {
  std::uint64_t call_depth_limit = 64;
  std::uint64_t expr_depth_limit = 64;
  std::uint64_t function_expr_depth_limit = 32;
  // 0: unlimited.
  std::uint64_t operations_limit = 0;
  std::uint64_t variables_limit = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t functions_limit = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t modules_limit = std::numeric_limits<std::uint64_t>::max();
  // 0: only the engine's ceilings below apply.
  std::uint64_t string_size_limit = 0;
  std::uint64_t array_size_limit = 0;
  std::uint64_t map_size_limit = 0;
};

// What a script may build even when no data-size limit is set: beyond these the engine fails
// the script with a data-size error instead of letting an allocation bring the program down.
struct EngineCeilings {
  std::uint64_t string_bytes = std::uint64_t{256} << 20;
  std::uint64_t array_items = std::uint64_t{64} << 20;
  std::uint64_t map_entries = std::uint64_t{16} << 20;
  // The longest one call of the built-in sleep blocks the script's thread.
  std::uint64_t sleep_ms = 60'000;
};

namespace language_options {
inline constexpr std::uint16_t allow_redeclaration = 1u << 6;
inline constexpr std::uint16_t missing_property_is_error = 1u << 8;
inline constexpr std::uint16_t direct_operators = 1u << 9;
// Array and map values are references, as a by-reference language's objects are: literals
// and native results live in reference cells that assignment, arguments and containers share.
inline constexpr std::uint16_t reference_containers = 1u << 10;
// Arrays index as a by-reference language's do: a read past the end gives unit, and a store
// past the end fills the slots before it with unit, so the array never has a gap.
inline constexpr std::uint16_t open_ended_arrays = 1u << 11;
// A map indexed by a number or a boolean stores and reads under that value's text, as a
// by-reference language's objects key by text (memo[5] is memo["5"]).
inline constexpr std::uint16_t text_map_keys = 1u << 12;
inline constexpr std::uint16_t defaults = 0x027F;
} // namespace language_options

} // namespace scrivel
