#pragma once

// The sized numbers (i8 to u128 and f32): host values of their own type, which the host and
// the packages hand to scripts.

#include "scrivel/types/host_types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace scrivel {

using Int128 = __int128;
using UInt128 = unsigned __int128;

namespace type_ids {
inline constexpr TypeId i8 = 0x2f1b3c7e9a4d5b61ull;
inline constexpr TypeId i16 = 0x6c8e1f4a2b3d9e07ull;
inline constexpr TypeId u16 = 0x91a7d3c5e2f4b813ull;
inline constexpr TypeId i32 = 0x3e5f7a9c1b2d4e65ull;
inline constexpr TypeId u32 = 0xd4c3b2a1f0e9d8c7ull;
inline constexpr TypeId u64 = 0x7b6a594837261504ull;
inline constexpr TypeId i128 = 0x0f1e2d3c4b5a6978ull;
inline constexpr TypeId u128 = 0xa1b2c3d4e5f60718ull;
inline constexpr TypeId f32 = 0x5566778899aabbccull;
} // namespace type_ids

template <class T> struct SizedId;
#define SCRIVEL_SIZED_ID(T, ID, NAME)                                                              \
  template <> struct SizedId<T> {                                                                  \
    static constexpr TypeId id = type_ids::ID;                                                     \
    static constexpr std::string_view name = NAME;                                                 \
  };
SCRIVEL_SIZED_ID(std::int8_t, i8, "i8")
SCRIVEL_SIZED_ID(std::uint8_t, u8, "u8")
SCRIVEL_SIZED_ID(std::int16_t, i16, "i16")
SCRIVEL_SIZED_ID(std::uint16_t, u16, "u16")
SCRIVEL_SIZED_ID(std::int32_t, i32, "i32")
SCRIVEL_SIZED_ID(std::uint32_t, u32, "u32")
SCRIVEL_SIZED_ID(std::uint64_t, u64, "u64")
SCRIVEL_SIZED_ID(Int128, i128, "i128")
SCRIVEL_SIZED_ID(UInt128, u128, "u128")
SCRIVEL_SIZED_ID(float, f32, "f32")
#undef SCRIVEL_SIZED_ID

template <class T> using SizedHost = SimpleHost<T, SizedId<T>::id>;

template <class T> Dynamic dynamic_from_sized(T v) {
  return Dynamic::from_host(std::make_unique<SizedHost<T>>(v));
}
// The value of a host value known to be of type T.
template <class T> T sized_value(const Dynamic &v) noexcept {
  return static_cast<const SizedHost<T> &>(v.as_host()).value;
}

// The same for any number type the packages work in: the built-in integer (std::int64_t) and
// float (double) or a sized number.
template <class T> T number_value(const Dynamic &v) noexcept {
  if constexpr (std::is_same_v<T, std::int64_t>)
    return v.as_int();
  else if constexpr (std::is_same_v<T, double>)
    return v.as_float();
  else
    return sized_value<T>(v);
}
template <class T> Dynamic dynamic_from_number(T v) {
  if constexpr (std::is_same_v<T, std::int64_t>)
    return Dynamic::from_int(v);
  else if constexpr (std::is_same_v<T, double>)
    return Dynamic::from_float(v);
  else
    return dynamic_from_sized<T>(v);
}

bool is_sized_number(TypeId id) noexcept;
// Decimal text of a 128-bit integer.
std::string int128_text(Int128 v);
std::string uint128_text(UInt128 v);
// The print text of an f32 (exponent form beyond 1e13 and below 1e-13) and its debug text.
std::string f32_display_text(float x);
std::string f32_debug_text(float x);
// The shortest digits that read back, without exponent (messages).
std::string f32_plain_text(float x);
// The display or debug text of a sized number; false for any other host value.
bool sized_number_text(std::string &out, const HostValue &h, bool debug);

} // namespace scrivel
