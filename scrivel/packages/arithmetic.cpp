/*
 * Implements the script engine's native number operators and number tests: checked integer
 * arithmetic for the sized types, f32 arithmetic, and sign and zero tests that also cover i64 and
 * f64. Each native is a stateless template that reads its operands as a C++ type, computes, and
 * returns either a new value or an arithmetic error that quotes the operands. Macros stamp out
 * table rows that bind a template instance to a name, parameter types and a result type.
 * Registration hands that whole table to a module, so a new operator needs both a function and a
 * row.
 */
#include "scrivel/module/script_module.h"
#include "scrivel/packages/package_support.h"
#include "scrivel/packages/standard.h"
#include "scrivel/types/sized_number.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace scrivel {

namespace {

using namespace type_ids;
using pkg::G;
using pkg::P;

// Takes the operand's type from T alone, so the T and the type id in a table row have to stay in
// step.
template <class T> T arg(const Dynamic *v) { return number_value<T>(*v); }
template <class T> Dynamic make(T v) { return dynamic_from_number(v); }

template <class T> constexpr int width = sizeof(T) * 8;
// The standard traits do not know the 128-bit types in strict mode.
template <class T> constexpr bool is_signed_int = std::is_signed_v<T> || std::is_same_v<T, Int128>;
// Gives shift_left an unsigned type of the same width. The 128-bit types are spelled out because
// std::make_unsigned_t does not cover them in strict mode.
template <class T> struct Unsigned { using type = std::make_unsigned_t<T>; };
template <> struct Unsigned<Int128> { using type = UInt128; };
template <> struct Unsigned<UInt128> { using type = UInt128; };
// The lowest value of an integer type, 0 when unsigned. The Int128 case sets bit 127 in the
// unsigned type, since a signed 1 cannot hold 2^127. For floating types numeric_limits::min is the
// smallest positive normal number, so callers keep floats away from this.
template <class T> constexpr T min_of() {
  if constexpr (std::is_same_v<T, Int128>)
    return static_cast<Int128>(static_cast<UInt128>(1) << 127);
  else if constexpr (std::is_same_v<T, UInt128>)
    return 0;
  else
    return std::numeric_limits<T>::min();
}

// std::to_string promotes the 8-bit types to int, so they print as numbers and not as characters.
template <class T> std::string text(T v) {
  if constexpr (std::is_same_v<T, Int128>)
    return int128_text(v);
  else if constexpr (std::is_same_v<T, UInt128>)
    return uint128_text(v);
  else if constexpr (std::is_same_v<T, float>)
    return f32_plain_text(v);
  else
    return std::to_string(v);
}

// X and Y differ when the operands do: pow reports a T base beside an i64 exponent. The text reads
// like "Addition overflow: 100 + 100".
template <class X, class Y> NativeResult fail2(const char *what, const char *op, X x, Y y) {
  return pkg::fail(arithmetic_error(std::string(what) + ": " + text(x) + " " + op + " " + text(y)));
}

template <class T> NativeResult add(const CallContext &, CallArgs a) {
  T x = arg<T>(a[0]), y = arg<T>(a[1]), r;
  // The builtin checks against the type of r, not against a promoted int, so 100 + 100 in i8 fails
  // although int could hold 200.
  if (__builtin_add_overflow(x, y, &r))
    return fail2("Addition overflow", "+", x, y);
  return make(r);
}
template <class T> NativeResult sub(const CallContext &, CallArgs a) {
  T x = arg<T>(a[0]), y = arg<T>(a[1]), r;
  // For unsigned types a result below zero counts as overflow: 3 - 5 in u8 fails instead of
  // wrapping to 254.
  if (__builtin_sub_overflow(x, y, &r))
    return fail2("Subtraction overflow", "-", x, y);
  return make(r);
}
template <class T> NativeResult mul(const CallContext &, CallArgs a) {
  T x = arg<T>(a[0]), y = arg<T>(a[1]), r;
  if (__builtin_mul_overflow(x, y, &r))
    return fail2("Multiplication overflow", "*", x, y);
  return make(r);
}
template <class T> NativeResult div(const CallContext &, CallArgs a) {
  T x = arg<T>(a[0]), y = arg<T>(a[1]);
  if (y == 0)
    return fail2("Division by zero", "/", x, y);
  // The lowest value divided by -1 has no result in T: -128 / -1 would be 128 in i8. The check
  // must stay signed-only, because for u8 T(-1) is 255 and min_of is 0, so 0 / 255 would be
  // refused.
  if constexpr (is_signed_int<T>)
    if (x == min_of<T>() && y == T(-1))
      return fail2("Division overflow", "/", x, y);
  return make(static_cast<T>(x / y));
}
template <class T> NativeResult mod(const CallContext &, CallArgs a) {
  T x = arg<T>(a[0]), y = arg<T>(a[1]);
  bool bad = y == 0;
  // The remainder here would be 0, but C++ leaves it undefined from int width up because the
  // quotient overflows. All signed widths report it alike.
  if constexpr (is_signed_int<T>)
    bad = bad || (x == min_of<T>() && y == T(-1));
  if (bad)
    return fail2("Modulo division by zero or overflow", "%", x, y);
  return make(static_cast<T>(x % y));
}

// Raises by repeated squaring, one exponent bit per round. For 3 ** 5, acc becomes 3, base goes 9
// then 81, and acc ends at 243, which fits u8 but is an overflow in i8. An exponent of 0 skips the
// loop and gives 1 for any base.
template <class T> NativeResult pow(const CallContext &, CallArgs a) {
  T x = arg<T>(a[0]);
  std::int64_t y = a[1]->as_int();
  if (y > 4294967295LL)
    return fail2("Exponential overflow", "**", x, y);
  if (y < 0)
    return fail2("Integer raised to a negative power", "**", x, y);
  T acc = 1, base = x;
  for (std::uint64_t e = static_cast<std::uint64_t>(y); e;) {
    if ((e & 1) && __builtin_mul_overflow(acc, base, &acc))
      return fail2("Exponential overflow", "**", x, y);
    e >>= 1;
    // Squares only while exponent bits remain. For 2 ** 6 in i8, acc reaches 64 with base at 16;
    // one more squaring would give 256 and report an overflow for a result that fits.
    if (e && __builtin_mul_overflow(base, base, &base))
      return fail2("Exponential overflow", "**", x, y);
  }
  return make(acc);
}

// Bits shifted out are lost; a shift by the width or more gives 0 (left) or the sign (right).
template <class T> T shift_left(T x, std::uint64_t n) {
  using U = typename Unsigned<T>::type;
  // C++ leaves a shift by the full width or more undefined, so it is answered before shifting.
  if (n >= static_cast<std::uint64_t>(width<T>))
    return 0;
  // Shifting the unsigned form lets bits move into the sign position: 64 << 1 in i8 is 128, which
  // converts back to -128.
  return static_cast<T>(static_cast<U>(static_cast<U>(x) << n));
}
template <class T> T shift_right(T x, std::uint64_t n) {
  // Clamping keeps the shift defined and leaves only copies of the sign in signed types: -100 >>
  // 20 in i8 shifts by 7 and gives -1.
  if (n >= static_cast<std::uint64_t>(width<T>))
    n = width<T> - 1;
  return static_cast<T>(x >> n);
}
// Negating the lowest i64 would overflow, so it maps to the largest count instead. Both exceed
// every width, so the shifts give the same result.
std::uint64_t magnitude(std::int64_t n) {
  return n == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::uint64_t>::max()
                                                       : static_cast<std::uint64_t>(n < 0 ? -n : n);
}
template <class T> NativeResult shl(const CallContext &, CallArgs a) {
  T x = arg<T>(a[0]);
  std::int64_t n = a[1]->as_int();
  // A negative count shifts the other way: 8 << -2 is 2. shr mirrors this, and neither can fail.
  return make(n >= 0 ? shift_left(x, magnitude(n)) : shift_right(x, magnitude(n)));
}
template <class T> NativeResult shr(const CallContext &, CallArgs a) {
  T x = arg<T>(a[0]);
  std::int64_t n = a[1]->as_int();
  return make(n >= 0 ? shift_right(x, magnitude(n)) : shift_left(x, magnitude(n)));
}
template <class T> NativeResult band(const CallContext &, CallArgs a) {
  return make(static_cast<T>(arg<T>(a[0]) & arg<T>(a[1])));
}
template <class T> NativeResult bor(const CallContext &, CallArgs a) {
  return make(static_cast<T>(arg<T>(a[0]) | arg<T>(a[1])));
}
template <class T> NativeResult bxor(const CallContext &, CallArgs a) {
  return make(static_cast<T>(arg<T>(a[0]) ^ arg<T>(a[1])));
}
template <class T> NativeResult is_zero(const CallContext &, CallArgs a) {
  // For floats, -0.0 counts as zero and NaN does not.
  return Dynamic::from_bool(arg<T>(a[0]) == 0);
}
template <class T> NativeResult is_odd(const CallContext &, CallArgs a) {
  // Testing the low bit also works for negatives, as -3 & 1 is 1.
  return Dynamic::from_bool((arg<T>(a[0]) & 1) != 0);
}
template <class T> NativeResult is_even(const CallContext &, CallArgs a) {
  return Dynamic::from_bool((arg<T>(a[0]) & 1) == 0);
}

// "-" and then the operand, whose own sign makes two ("Negation overflow: --128").
template <class T> NativeResult negation_overflow(T x) {
  return pkg::fail(arithmetic_error("Negation overflow: -" + text(x)));
}
template <class T> NativeResult neg(const CallContext &, CallArgs a) {
  T x = arg<T>(a[0]);
  // Must not be instantiated for unsigned types: min_of is 0 there, so negating 0 would be
  // reported as an overflow.
  if constexpr (!std::is_floating_point_v<T>)
    if (x == min_of<T>())
      return negation_overflow(x);
  return make(static_cast<T>(-x));
}
template <class T> NativeResult plus(const CallContext &, CallArgs a) { return make(arg<T>(a[0])); }
template <class T> NativeResult abs(const CallContext &, CallArgs a) {
  T x = arg<T>(a[0]);
  if constexpr (std::is_floating_point_v<T>) {
    return make(std::fabs(x));
  } else {
    if (x == min_of<T>())
      return negation_overflow(x);
    return make(static_cast<T>(x < 0 ? -x : x));
  }
}
template <class T> NativeResult sign(const CallContext &, CallArgs a) {
  T x = arg<T>(a[0]);
  if constexpr (std::is_floating_point_v<T>) {
    if (std::isnan(x))
      return pkg::fail(arithmetic_error("Sign of NaN is undefined"));
    // Zero is handled before signbit, which would turn -0.0 into -1.
    if (x == 0)
      return Dynamic::from_int(0);
    return Dynamic::from_int(std::signbit(x) ? -1 : 1);
  } else {
    return Dynamic::from_int(x < 0 ? -1 : x > 0 ? 1 : 0);
  }
}

// f32: IEEE arithmetic; an i64 operand becomes the nearest f32 first.
template <class X, class Y> float as_f32(const Dynamic *v) {
  // Large integers lose precision here: 16777217 is read as 16777216.
  if constexpr (std::is_same_v<X, std::int64_t>)
    return static_cast<float>(v->as_int());
  else
    return sized_value<float>(*v);
}
// Op must match the number given in the table rows. The template arguments swap for the second
// operand because as_f32 looks at its first one. Nothing here fails: 1 / 0 gives infinity.
template <class X, class Y, int Op> NativeResult f32_op(const CallContext &, CallArgs a) {
  float x = as_f32<X, Y>(a[0]), y = as_f32<Y, X>(a[1]);
  float r = Op == 0   ? x + y
            : Op == 1 ? x - y
            : Op == 2 ? x * y
            : Op == 3 ? x / y
            : Op == 4 ? std::fmod(x, y)
                      : std::pow(x, y);
  return dynamic_from_sized<float>(r);
}
NativeResult f32_pow_int(const CallContext &, CallArgs a) {
  float x = sized_value<float>(*a[0]);
  std::int64_t y = a[1]->as_int();
  if (y > 2147483647)
    return fail2("Number raised to too large an index", "**", x, y);
  // Below the 32-bit range the exponent is clamped rather than wrapped: a huge negative power
  // must not turn into a positive one.
  float e = y < -2147483648LL ? -2147483648.0f : static_cast<float>(y);
  return dynamic_from_sized<float>(std::pow(x, e));
}

using pkg::f64;
using pkg::i64;

// Lists each test twice, as a plain function and, with the G flag, under a "get$" name.
#define SCRIVEL_INT_TESTS(T, ID)                                                                   \
  {"is_zero", is_zero<T>, P, 1, {ID}, boolean},                                                    \
      {"get$is_zero", is_zero<T>, P | G, 1, {ID}, boolean},                                        \
      {"is_odd", is_odd<T>, P, 1, {ID}, boolean},                                                  \
      {"get$is_odd", is_odd<T>, P | G, 1, {ID}, boolean},                                          \
      {"is_even", is_even<T>, P, 1, {ID}, boolean}, {                                              \
    "get$is_even", is_even<T>, P | G, 1, {ID}, boolean                                             \
  }
// Exponents and shift counts are i64 whatever ID is. The tests are included, so a type using this
// must not list SCRIVEL_INT_TESTS again.
#define SCRIVEL_INT_OPS(T, ID)                                                                     \
  {"+", add<T>, P, 2, {ID, ID}, ID}, {"-", sub<T>, P, 2, {ID, ID}, ID},                            \
      {"*", mul<T>, P, 2, {ID, ID}, ID}, {"/", div<T>, P, 2, {ID, ID}, ID},                        \
      {"%", mod<T>, P, 2, {ID, ID}, ID}, {"**", pow<T>, P, 2, {ID, i64}, ID},                      \
      {"<<", shl<T>, P, 2, {ID, i64}, ID}, {">>", shr<T>, P, 2, {ID, i64}, ID},                    \
      {"&", band<T>, P, 2, {ID, ID}, ID}, {"|", bor<T>, P, 2, {ID, ID}, ID},                       \
      {"^", bxor<T>, P, 2, {ID, ID}, ID}, SCRIVEL_INT_TESTS(T, ID)
#define SCRIVEL_SIGNED_OPS(T, ID)                                                                  \
  {"-", neg<T>, P, 1, {ID}, ID}, {"+", plus<T>, P, 1, {ID}, ID}, {"abs", abs<T>, P, 1, {ID}, ID},  \
  {                                                                                                \
    "sign", sign<T>, P, 1, {ID}, i64                                                               \
  }
// Covers both operand orders, since each row matches one order of types.
#define SCRIVEL_F32_MIXED(OP, N)                                                                   \
  {OP, f32_op<std::int64_t, float, N>, P, 2, {i64, f32}, f32}, {                                   \
    OP, f32_op<float, std::int64_t, N>, P, 2, {f32, i64}, f32                                      \
  }

// "**" has no mixed macro row: f32 ** i64 goes to f32_pow_int, which limits the exponent.
constexpr NativeFnDesc arithmetic_natives[] = {
    SCRIVEL_INT_TESTS(std::int64_t, i64),
    SCRIVEL_SIGNED_OPS(std::int64_t, i64),
    SCRIVEL_INT_OPS(std::int8_t, i8),
    SCRIVEL_INT_OPS(std::uint8_t, u8),
    SCRIVEL_INT_OPS(std::int16_t, i16),
    SCRIVEL_INT_OPS(std::uint16_t, u16),
    SCRIVEL_INT_OPS(std::int32_t, i32),
    SCRIVEL_INT_OPS(std::uint32_t, u32),
    SCRIVEL_INT_OPS(std::uint64_t, u64),
    SCRIVEL_SIGNED_OPS(std::int8_t, i8),
    SCRIVEL_SIGNED_OPS(std::int16_t, i16),
    SCRIVEL_SIGNED_OPS(std::int32_t, i32),
    SCRIVEL_INT_OPS(Int128, type_ids::i128),
    SCRIVEL_INT_OPS(UInt128, type_ids::u128),
    SCRIVEL_SIGNED_OPS(Int128, type_ids::i128),
    {"-", neg<float>, P, 1, {f32}, f32},
    {"+", plus<float>, P, 1, {f32}, f32},
    {"abs", abs<float>, P, 1, {f32}, f32},
    {"sign", sign<float>, P, 1, {f32}, i64},
    {"is_zero", is_zero<float>, P, 1, {f32}, boolean},
    {"get$is_zero", is_zero<float>, P | G, 1, {f32}, boolean},
    {"**", f32_pow_int, P, 2, {f32, i64}, f32},
    {"+", f32_op<float, float, 0>, P, 2, {f32, f32}, f32},
    {"-", f32_op<float, float, 1>, P, 2, {f32, f32}, f32},
    {"*", f32_op<float, float, 2>, P, 2, {f32, f32}, f32},
    {"/", f32_op<float, float, 3>, P, 2, {f32, f32}, f32},
    {"%", f32_op<float, float, 4>, P, 2, {f32, f32}, f32},
    {"**", f32_op<float, float, 5>, P, 2, {f32, f32}, f32},
    SCRIVEL_F32_MIXED("+", 0),
    SCRIVEL_F32_MIXED("-", 1),
    SCRIVEL_F32_MIXED("*", 2),
    SCRIVEL_F32_MIXED("/", 3),
    SCRIVEL_F32_MIXED("%", 4),
    {"-", neg<double>, P, 1, {f64}, f64},
    {"+", plus<double>, P, 1, {f64}, f64},
    {"abs", abs<double>, P, 1, {f64}, f64},
    {"sign", sign<double>, P, 1, {f64}, i64},
    {"is_zero", is_zero<double>, P, 1, {f64}, boolean},
    {"get$is_zero", is_zero<double>, P | G, 1, {f64}, boolean},
};

#undef SCRIVEL_INT_TESTS
#undef SCRIVEL_INT_OPS
#undef SCRIVEL_SIGNED_OPS
#undef SCRIVEL_F32_MIXED

} // namespace

void register_arithmetic(ScriptModule &m) { m.register_natives(arithmetic_natives); }

} // namespace scrivel
