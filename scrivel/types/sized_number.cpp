/*
 * Turns sized numbers into text and gives their host types the names that scripts see. The 128-bit
 * integers are converted digit by digit here, while f32 goes to float_text with the form wanted.
 * sized_number_text ties these together: it picks the conversion by the value's type id.
 */
#include "scrivel/types/sized_number.h"
#include "scrivel/types/float_text.h"

#include <charconv>
#include <cmath>

namespace scrivel {

#define SCRIVEL_SIZED_NAME(T)                                                                      \
  template <> std::string_view SizedHost<T>::host_type_name() const noexcept {                     \
    return SizedId<T>::name;                                                                       \
  }
SCRIVEL_SIZED_NAME(std::int8_t)
SCRIVEL_SIZED_NAME(std::int16_t)
SCRIVEL_SIZED_NAME(std::uint16_t)
SCRIVEL_SIZED_NAME(std::int32_t)
SCRIVEL_SIZED_NAME(std::uint32_t)
SCRIVEL_SIZED_NAME(std::uint64_t)
SCRIVEL_SIZED_NAME(Int128)
SCRIVEL_SIZED_NAME(UInt128)
SCRIVEL_SIZED_NAME(float)
#undef SCRIVEL_SIZED_NAME

bool is_sized_number(TypeId id) noexcept {
  using namespace type_ids;
  // These are the ids that sized_number_text has a branch for; a type added to one belongs in the
  // other.
  return id == i8 || id == u8 || id == i16 || id == u16 || id == i32 || id == u32 || id == u64 ||
         id == type_ids::i128 || id == type_ids::u128 || id == f32;
}

// Digits are written backwards from the end of the buffer, whose 48 places exceed the 39 digits of
// the largest value. Zero is handled apart, since the loop would write nothing for it.
std::string uint128_text(UInt128 v) {
  if (v == 0)
    return "0";
  char buf[48];
  char *p = buf + sizeof buf;
  while (v) {
    *--p = static_cast<char>('0' + static_cast<int>(v % 10));
    v /= 10;
  }
  return std::string(p, buf + sizeof buf);
}

std::string int128_text(Int128 v) {
  if (v >= 0)
    return uint128_text(static_cast<UInt128>(v));
  // Negating as unsigned also works for the lowest value, whose magnitude does not fit Int128. For
  // -5 the cast gives 2^128 - 5, and zero minus that wraps to 5.
  return "-" + uint128_text(static_cast<UInt128>(0) - static_cast<UInt128>(v));
}

std::string f32_plain_text(float x) { return float_text(x, FloatTextForm::plain); }

std::string f32_display_text(float x) { return float_text(x, FloatTextForm::display); }

std::string f32_debug_text(float x) { return float_text(x, FloatTextForm::debug); }

// Appends to out, and leaves it untouched when it returns false. The debug flag changes only f32.
bool sized_number_text(std::string &out, const HostValue &h, bool debug) {
  TypeId id = h.host_type_id();
  // The cast is unchecked, so it may run only after the id has matched; the argument just carries
  // the type.
  auto as = [&](auto tag) { return static_cast<const SizedHost<decltype(tag)> &>(h).value; };
  if (id == type_ids::i8)
    out += std::to_string(as(std::int8_t{}));
  else if (id == type_ids::u8)
    out += std::to_string(as(std::uint8_t{}));
  else if (id == type_ids::i16)
    out += std::to_string(as(std::int16_t{}));
  else if (id == type_ids::u16)
    out += std::to_string(as(std::uint16_t{}));
  else if (id == type_ids::i32)
    out += std::to_string(as(std::int32_t{}));
  else if (id == type_ids::u32)
    out += std::to_string(as(std::uint32_t{}));
  else if (id == type_ids::u64)
    out += std::to_string(as(std::uint64_t{}));
  else if (id == type_ids::i128)
    out += int128_text(as(Int128{}));
  else if (id == type_ids::u128)
    out += uint128_text(as(UInt128{}));
  else if (id == type_ids::f32)
    // The display text is the plain number ("2", not "2.0"); print and to_string of an f32
    // have their own registration with the print form.
    out += debug ? f32_debug_text(as(float{})) : f32_plain_text(as(float{}));
  else
    return false;
  return true;
}

} // namespace scrivel
