// One-letter names of the native functions' flags, as the natives' tables spell them: declared
// here once, since sources that are compiled together may not each define their own.
#pragma once

#include "scrivel/func/native_fn.h"

#include <cstdint>

namespace selvor::script::native_flags {

inline constexpr std::uint8_t M = scrivel::fn_flags::method;
inline constexpr std::uint8_t P = scrivel::fn_flags::pure;
inline constexpr std::uint8_t V = scrivel::fn_flags::volatile_;
inline constexpr std::uint8_t H = scrivel::fn_flags::receiver_as_held;

} // namespace selvor::script::native_flags
