/*
 * Supplies scripts with number parsing, conversions to i64 and f64, the constants E and PI, and
 * floating-point functions. Plain double functions are wrapped by the templates unary, binary and
 * test, which unpack the arguments and box the result, so a new function needs only a double
 * signature and a table row. Parsing is left to number_text, whose errors are passed on through
 * pkg::fail. Conversions that can go out of range check before they cast, and the table at the end
 * ties names and parameter types to these functions.
 */
#include "scrivel/module/script_module.h"
#include "scrivel/packages/number_text.h"
#include "scrivel/packages/package_support.h"
#include "scrivel/packages/standard.h"
#include "scrivel/types/sized_number.h"

#include <cmath>
#include <limits>

namespace scrivel {

namespace {

using namespace type_ids;
using pkg::f64;
using pkg::G;
using pkg::i64;
using pkg::P;

NativeResult parse_int10(const CallContext &, CallArgs a) {
  auto r = parse_int_radix(a[0]->as_string().view(), 10);
  if (!r)
    return pkg::fail(std::move(r.error()));
  return Dynamic::from_int(*r);
}
// The radix is handed over as the script gave it; parse_int_radix itself turns down a value
// outside 2 to 36, so that error reaches the script like a bad digit does.
NativeResult parse_int_r(const CallContext &, CallArgs a) {
  auto r = parse_int_radix(a[0]->as_string().view(), a[1]->as_int());
  if (!r)
    return pkg::fail(std::move(r.error()));
  return Dynamic::from_int(*r);
}
NativeResult parse_float(const CallContext &, CallArgs a) {
  auto r = parse_float_text(a[0]->as_string().view());
  if (!r)
    return pkg::fail(std::move(r.error()));
  return Dynamic::from_float(*r);
}

NativeResult int_itself(const CallContext &, CallArgs a) {
  return Dynamic::from_int(a[0]->as_int());
}
NativeResult char_to_int(const CallContext &, CallArgs a) {
  return Dynamic::from_int(static_cast<std::int64_t>(a[0]->as_char()));
}
// Beyond 2^53 in magnitude not every integer has a double of its own, so the result may be
// rounded: 9007199254740993 becomes 9007199254740992.
NativeResult int_to_float(const CallContext &, CallArgs a) {
  return Dynamic::from_float(static_cast<double>(a[0]->as_int()));
}
NativeResult float_itself(const CallContext &, CallArgs a) {
  return Dynamic::from_float(a[0]->as_float());
}

// Truncates toward zero (-2.9 gives -2), maps NaN to 0 and fails beyond 2^63 in magnitude,
// infinities included. The checks must come before the cast, because casting a double that doesn't
// fit an i64 is undefined behaviour. NaN passes the first check, as comparisons with it are false,
// and is caught by the second.
NativeResult float_to_int(const CallContext &, CallArgs a) {
  double x = a[0]->as_float();
  if (std::fabs(x) > 9223372036854775808.0)
    return pkg::fail(arithmetic_error("Integer overflow: to_int(" + float_plain_text(x) + ")"));
  if (std::isnan(x))
    return Dynamic::from_int(0);
  // The literal has no exact double and rounds up to 2^63, so after the overflow check just x ==
  // 2^63 gets here. It is clamped to the largest i64, one less. On the other side -2^63 is itself
  // an i64 and takes the plain cast.
  if (x >= 9223372036854775807.0)
    return Dynamic::from_int(std::numeric_limits<std::int64_t>::max());
  return Dynamic::from_int(static_cast<std::int64_t>(x));
}

// u64 and the 128-bit types give their low 64 bits read as i64.
template <class T> NativeResult sized_to_int(const CallContext &, CallArgs a) {
  return Dynamic::from_int(static_cast<std::int64_t>(sized_value<T>(*a[0])));
}
template <class T> NativeResult sized_to_float(const CallContext &, CallArgs a) {
  return Dynamic::from_float(static_cast<double>(sized_value<T>(*a[0])));
}
NativeResult f32_to_int(const CallContext &ctx, CallArgs a) {
  const float x = sized_value<float>(*a[0]);
  // The message shows the f32's own shortest digits, not those of its widened double.
  if (std::fabs(x) > 9223372036854775808.0f)
    return pkg::fail(arithmetic_error("Integer overflow: to_int(" + f32_plain_text(x) + ")"));
  // Widening a float to double is exact, so a value that passed the check above can't fail the
  // same check in float_to_int; what is left for that call is NaN, the upper edge and the cast.
  Dynamic wide = Dynamic::from_float(x);
  Dynamic *args[1] = {&wide};
  return float_to_int(ctx, args);
}
// The function is a template argument, not a runtime one, so each use yields a separate native
// with the plain signature that the table stores.
template <double (*F)(double)> NativeResult unary(const CallContext &, CallArgs a) {
  return Dynamic::from_float(F(a[0]->as_float()));
}
template <double (*F)(double, double)> NativeResult binary(const CallContext &, CallArgs a) {
  return Dynamic::from_float(F(a[0]->as_float(), a[1]->as_float()));
}
template <bool (*F)(double)> NativeResult test(const CallContext &, CallArgs a) {
  return Dynamic::from_bool(F(a[0]->as_float()));
}

double e_value() { return 2.718281828459045; }
double pi_value() { return 3.141592653589793; }
NativeResult e_const(const CallContext &, CallArgs) { return Dynamic::from_float(e_value()); }
NativeResult pi_const(const CallContext &, CallArgs) { return Dynamic::from_float(pi_value()); }

// The factor is pi / 180, so 180 gives about 3.14159; to_degrees multiplies by the inverse.
double to_radians(double x) { return x * 0.017453292519943295; }
double to_degrees(double x) { return x * 57.29577951308232; }
// The std functions are overloaded for several number types; these wrappers give each a single
// double signature that can serve as a template argument.
double sqrt_(double x) { return std::sqrt(x); }
double exp_(double x) { return std::exp(x); }
double ln(double x) { return std::log(x); }
double log10_(double x) { return std::log10(x); }
// A quotient of two rounded logarithms, so exact powers may come out slightly off: base 10 of 1000
// gives 2.9999999999999996, where log10_ gives 3. Base 1 divides by zero and yields an infinity or
// NaN, not an error.
double log_base(double x, double b) { return std::log(x) / std::log(b); }
double floor_(double x) { return std::floor(x); }
double ceil_(double x) { return std::ceil(x); }
// Halves go away from zero, whatever the rounding mode: 2.5 gives 3 and -2.5 gives -3.
double round_(double x) { return std::round(x); }
double int_(double x) { return std::trunc(x); }
// Keeps the sign of x: -2.75 gives -0.75. For an infinity the subtraction is inf - inf, which is
// NaN.
double fraction(double x) { return x - std::trunc(x); }
bool is_nan(double x) { return std::isnan(x); }
bool is_finite(double x) { return std::isfinite(x); }
bool is_infinite(double x) { return std::isinf(x); }
double sin_(double x) { return std::sin(x); }
double cos_(double x) { return std::cos(x); }
double tan_(double x) { return std::tan(x); }
double sinh_(double x) { return std::sinh(x); }
double cosh_(double x) { return std::cosh(x); }
double tanh_(double x) { return std::tanh(x); }
double asin_(double x) { return std::asin(x); }
double acos_(double x) { return std::acos(x); }
double atan_(double x) { return std::atan(x); }
// The first argument is the y coordinate and the second the x. Both signs pick the quadrant: (1,
// -1) gives about 2.356, while atan_ of the quotient -1 would give about -0.785.
double atan2_(double a, double b) { return std::atan2(a, b); }
// The C library's asinh and acosh, not the textbook logarithm forms: those overflow to inf
// for arguments beyond about 9e307 (asinh(1e308) is 709.889..., not inf) and lose digits
// just above 1.
double asinh_(double x) { return std::asinh(x); }
double acosh_(double x) { return std::acosh(x); }
// Rests on (1 + x) / (1 - x) = 1 + 2x / (1 - x); log1p adds that 1 without losing the digits of a
// small x. For 0.5 the quotient is 2 and the result 0.5 * ln 3, about 0.549. At 1 and -1 it gives
// inf and -inf, and beyond them NaN.
double atanh_(double x) { return 0.5 * std::log1p((2.0 * x) / (1.0 - x)); }
// std::hypot avoids overflow in the squares: 3e200 and 4e200 give 5e200, though either square
// alone would be inf.
double hypot_(double a, double b) { return std::hypot(a, b); }

// Rows that share a name differ in parameter count or types: log with one argument is base 10,
// with two it takes the base second. The get$ rows reuse the function of the plain row and add the
// G flag, so a change to such a function shows in both forms.
constexpr NativeFnDesc math_basic_natives[] = {
    {"parse_int", parse_int10, P, 1, {string}, i64},
    {"parse_int", parse_int_r, P, 2, {string, i64}, i64},
    {"to_int", int_itself, P, 1, {i64}, i64},
    {"to_int", char_to_int, P, 1, {character}, i64},
    {"to_int", sized_to_int<std::int8_t>, P, 1, {i8}, i64},
    {"to_int", sized_to_int<std::uint8_t>, P, 1, {u8}, i64},
    {"to_int", sized_to_int<std::int16_t>, P, 1, {i16}, i64},
    {"to_int", sized_to_int<std::uint16_t>, P, 1, {u16}, i64},
    {"to_int", sized_to_int<std::int32_t>, P, 1, {i32}, i64},
    {"to_int", sized_to_int<std::uint32_t>, P, 1, {u32}, i64},
    {"to_int", int_itself, P, 1, {i64}, i64},
    {"to_int", sized_to_int<std::uint64_t>, P, 1, {u64}, i64},
    {"to_int", sized_to_int<Int128>, P, 1, {type_ids::i128}, i64},
    {"to_int", sized_to_int<UInt128>, P, 1, {type_ids::u128}, i64},
    {"E", e_const, P, 0, {}, f64},
    {"PI", pi_const, P, 0, {}, f64},
    {"to_radians", unary<to_radians>, P, 1, {f64}, f64},
    {"to_degrees", unary<to_degrees>, P, 1, {f64}, f64},
    {"sqrt", unary<sqrt_>, P, 1, {f64}, f64},
    {"exp", unary<exp_>, P, 1, {f64}, f64},
    {"ln", unary<ln>, P, 1, {f64}, f64},
    {"log", binary<log_base>, P, 2, {f64, f64}, f64},
    {"log", unary<log10_>, P, 1, {f64}, f64},
    {"floor", unary<floor_>, P, 1, {f64}, f64},
    {"get$floor", unary<floor_>, P | G, 1, {f64}, f64},
    {"ceiling", unary<ceil_>, P, 1, {f64}, f64},
    {"get$ceiling", unary<ceil_>, P | G, 1, {f64}, f64},
    {"round", unary<round_>, P, 1, {f64}, f64},
    {"get$round", unary<round_>, P | G, 1, {f64}, f64},
    {"int", unary<int_>, P, 1, {f64}, f64},
    {"get$int", unary<int_>, P | G, 1, {f64}, f64},
    {"fraction", unary<fraction>, P, 1, {f64}, f64},
    {"get$fraction", unary<fraction>, P | G, 1, {f64}, f64},
    {"is_nan", test<is_nan>, P, 1, {f64}, boolean},
    {"get$is_nan", test<is_nan>, P | G, 1, {f64}, boolean},
    {"is_finite", test<is_finite>, P, 1, {f64}, boolean},
    {"get$is_finite", test<is_finite>, P | G, 1, {f64}, boolean},
    {"is_infinite", test<is_infinite>, P, 1, {f64}, boolean},
    {"get$is_infinite", test<is_infinite>, P | G, 1, {f64}, boolean},
    {"to_int", f32_to_int, P, 1, {f32}, i64},
    {"to_int", float_to_int, P, 1, {f64}, i64},
    {"parse_float", parse_float, P, 1, {string}, f64},
    {"to_float", sized_to_float<float>, P, 1, {f32}, f64},
    {"sin", unary<sin_>, P, 1, {f64}, f64},
    {"cos", unary<cos_>, P, 1, {f64}, f64},
    {"tan", unary<tan_>, P, 1, {f64}, f64},
    {"sinh", unary<sinh_>, P, 1, {f64}, f64},
    {"cosh", unary<cosh_>, P, 1, {f64}, f64},
    {"tanh", unary<tanh_>, P, 1, {f64}, f64},
    {"asin", unary<asin_>, P, 1, {f64}, f64},
    {"acos", unary<acos_>, P, 1, {f64}, f64},
    {"atan", unary<atan_>, P, 1, {f64}, f64},
    {"atan", binary<atan2_>, P, 2, {f64, f64}, f64},
    {"asinh", unary<asinh_>, P, 1, {f64}, f64},
    {"acosh", unary<acosh_>, P, 1, {f64}, f64},
    {"atanh", unary<atanh_>, P, 1, {f64}, f64},
    {"hypot", binary<hypot_>, P, 2, {f64, f64}, f64},
    {"to_float", float_itself, P, 1, {f64}, f64},
    {"to_float", int_to_float, P, 1, {i64}, f64},
    {"to_float", sized_to_float<std::int8_t>, P, 1, {i8}, f64},
    {"to_float", sized_to_float<std::uint8_t>, P, 1, {u8}, f64},
    {"to_float", sized_to_float<std::int16_t>, P, 1, {i16}, f64},
    {"to_float", sized_to_float<std::uint16_t>, P, 1, {u16}, f64},
    {"to_float", sized_to_float<std::int32_t>, P, 1, {i32}, f64},
    {"to_float", sized_to_float<std::uint32_t>, P, 1, {u32}, f64},
    {"to_float", int_to_float, P, 1, {i64}, f64},
    {"to_float", sized_to_float<std::uint64_t>, P, 1, {u64}, f64},
    {"to_float", sized_to_float<Int128>, P, 1, {type_ids::i128}, f64},
    {"to_float", sized_to_float<UInt128>, P, 1, {type_ids::u128}, f64},
};

} // namespace

void register_math_basic(ScriptModule &m) { m.register_natives(math_basic_natives); }

} // namespace scrivel
