/*
 * Implements comparisons, max, min and boolean negation as natives over the number types.
 * Templates fix the operand types and the operator at compile time, and the table instantiates one
 * handler per signature. Two values of one type are compared exactly, whereas an integer against
 * an f32 goes through a tolerance. The types in a template's argument list must match the ids in
 * its row, since arg reads the operand as the type it is told.
 */
#include "scrivel/module/script_module.h"
#include "scrivel/packages/package_support.h"
#include "scrivel/packages/standard.h"
#include "scrivel/types/sized_number.h"

#include <cmath>
#include <type_traits>

namespace scrivel {

namespace {

using namespace type_ids;
using pkg::f64;
using pkg::i64;
using pkg::P;

template <class T> T arg(const Dynamic *v) { return number_value<T>(*v); }
template <class T> Dynamic make(T v) { return dynamic_from_number(v); }

// Used as a template argument, so the choice of operator in compare and tolerant is settled when
// the handler is compiled.
enum Cmp { lt, le, gt, ge, eq, ne };

// Both operands have the same type T, so no sign or width conversion can distort the result. For
// two f32 values a NaN makes every test false except !=.
template <class T, Cmp C> NativeResult compare(const CallContext &, CallArgs a) {
  T x = arg<T>(a[0]), y = arg<T>(a[1]);
  bool r = C == lt   ? x < y
           : C == le ? x <= y
           : C == gt ? x > y
           : C == ge ? x >= y
           : C == eq ? x == y
                     : x != y;
  return Dynamic::from_bool(r);
}

// Instantiated for integer types only, so the NaN rule of max_mixed does not come up here.
template <class T> NativeResult max_same(const CallContext &, CallArgs a) {
  T x = arg<T>(a[0]), y = arg<T>(a[1]);
  return make(x < y ? y : x);
}
template <class T> NativeResult min_same(const CallContext &, CallArgs a) {
  T x = arg<T>(a[0]), y = arg<T>(a[1]);
  return make(y < x ? y : x);
}

// Both operands in the result type R first; a NaN makes the test false, so the second wins.
template <class R, class X, class Y> NativeResult max_mixed(const CallContext &, CallArgs a) {
  // The conversion can round, and the rounded value is what comes back: the integer 16777217
  // against 1.0 in f32 gives 16777216. With a NaN, max(NaN, 1) is 1 but max(1, NaN) is NaN.
  R x = static_cast<R>(arg<X>(a[0])), y = static_cast<R>(arg<Y>(a[1]));
  return make<R>(x >= y ? x : y);
}
template <class R, class X, class Y> NativeResult min_mixed(const CallContext &, CallArgs a) {
  R x = static_cast<R>(arg<X>(a[0])), y = static_cast<R>(arg<Y>(a[1]));
  return make<R>(x <= y ? x : y);
}

// An integer against an f32, in single precision with a relative tolerance of one f32 step.
template <class X, class Y, Cmp C> NativeResult tolerant(const CallContext &, CallArgs a) {
  float x = static_cast<float>(arg<X>(a[0])), y = static_cast<float>(arg<Y>(a[1]));
  float s;
  // The difference is divided by the larger magnitude to make it relative. When the product is
  // zero the scale is 1, so near zero the tolerance is absolute: 0 and 1e-8 count as equal.
  if (x * y == 0)
    s = 1;
  else if (std::isnan(x))
    s = std::fabs(y);
  else if (std::isnan(y))
    s = std::fabs(x);
  else
    s = std::fmax(std::fabs(x), std::fabs(y));
  if (s == 0)
    return Dynamic::from_bool(C == eq || C == le || C == ge);
  constexpr float eps = 1.1920929e-7f;
  // The subtraction is turned round for < and <=, so that a positive d means the tested order
  // holds, and both directions can share the two tests below.
  float d = C == lt || C == le ? (y - x) / s : (x - y) / s;
  // The strict operators need a lead of more than eps, and the others allow a lag of less than
  // eps. 1000000 against 1000000.0625 differs by about 6.25e-8, so == and >= hold while > does
  // not; against 1000000.125 it is about 1.25e-7, and the two are unequal.
  bool r = C == eq              ? std::fabs(x - y) / s <= eps
           : C == ne            ? std::fabs(x - y) / s > eps
           : C == gt || C == lt ? d > eps
                                : d > -eps;
  return Dynamic::from_bool(r);
}

NativeResult bool_not(const CallContext &, CallArgs a) {
  return Dynamic::from_bool(!a[0]->as_bool());
}

// Eight rows for one integer type. max and min return that type's own id, so ID and T must name
// the same type.
#define SCRIVEL_INT_CMP(T, ID)                                                                     \
  {"<", compare<T, lt>, P, 2, {ID, ID}, boolean}, {"<=", compare<T, le>, P, 2, {ID, ID}, boolean}, \
      {">", compare<T, gt>, P, 2, {ID, ID}, boolean},                                              \
      {">=", compare<T, ge>, P, 2, {ID, ID}, boolean},                                             \
      {"==", compare<T, eq>, P, 2, {ID, ID}, boolean},                                             \
      {"!=", compare<T, ne>, P, 2, {ID, ID}, boolean}, {"max", max_same<T>, P, 2, {ID, ID}, ID}, { \
    "min", min_same<T>, P, 2, {ID, ID}, ID                                                         \
  }
// Registers both operand orders. The operands are not swapped; tolerant is instantiated with its
// types in the order of the row, which keeps < and > the right way round.
#define SCRIVEL_TOLERANT(NAME, C)                                                                  \
  {NAME, tolerant<std::int64_t, float, C>, P, 2, {i64, f32}, boolean}, {                           \
    NAME, tolerant<float, std::int64_t, C>, P, 2, {f32, i64}, boolean                              \
  }

// Mixed max and min rows return the float type: f32 for an integer with an f32, and f64 as soon as
// one side is f64. Pairs of f32 use the exact compare, not the tolerant one. For i64 pairs the
// table holds just max and min, at its end.
constexpr NativeFnDesc logic_natives[] = {
    SCRIVEL_INT_CMP(std::int8_t, i8),
    SCRIVEL_INT_CMP(std::uint8_t, u8),
    SCRIVEL_INT_CMP(std::int16_t, i16),
    SCRIVEL_INT_CMP(std::uint16_t, u16),
    SCRIVEL_INT_CMP(std::int32_t, i32),
    SCRIVEL_INT_CMP(std::uint32_t, u32),
    SCRIVEL_INT_CMP(std::uint64_t, u64),
    SCRIVEL_INT_CMP(Int128, type_ids::i128),
    SCRIVEL_INT_CMP(UInt128, type_ids::u128),
    {"max", max_mixed<float, float, float>, P, 2, {f32, f32}, f32},
    {"max", max_mixed<float, std::int64_t, float>, P, 2, {i64, f32}, f32},
    {"max", max_mixed<float, float, std::int64_t>, P, 2, {f32, i64}, f32},
    {"min", min_mixed<float, float, float>, P, 2, {f32, f32}, f32},
    {"min", min_mixed<float, std::int64_t, float>, P, 2, {i64, f32}, f32},
    {"min", min_mixed<float, float, std::int64_t>, P, 2, {f32, i64}, f32},
    {"max", max_mixed<double, double, double>, P, 2, {f64, f64}, f64},
    {"max", max_mixed<double, std::int64_t, double>, P, 2, {i64, f64}, f64},
    {"max", max_mixed<double, double, std::int64_t>, P, 2, {f64, i64}, f64},
    {"min", min_mixed<double, double, double>, P, 2, {f64, f64}, f64},
    {"min", min_mixed<double, std::int64_t, double>, P, 2, {i64, f64}, f64},
    {"min", min_mixed<double, double, std::int64_t>, P, 2, {f64, i64}, f64},
    {"<", compare<float, lt>, P, 2, {f32, f32}, boolean},
    {"<=", compare<float, le>, P, 2, {f32, f32}, boolean},
    {">", compare<float, gt>, P, 2, {f32, f32}, boolean},
    {">=", compare<float, ge>, P, 2, {f32, f32}, boolean},
    {"==", compare<float, eq>, P, 2, {f32, f32}, boolean},
    {"!=", compare<float, ne>, P, 2, {f32, f32}, boolean},
    {"max", max_mixed<float, float, float>, P, 2, {f32, f32}, f32},
    {"min", min_mixed<float, float, float>, P, 2, {f32, f32}, f32},
    SCRIVEL_TOLERANT("==", eq),
    SCRIVEL_TOLERANT("!=", ne),
    SCRIVEL_TOLERANT(">", gt),
    SCRIVEL_TOLERANT(">=", ge),
    SCRIVEL_TOLERANT("<", lt),
    SCRIVEL_TOLERANT("<=", le),
    {"max", max_mixed<double, double, float>, P, 2, {f64, f32}, f64},
    {"max", max_mixed<double, float, double>, P, 2, {f32, f64}, f64},
    {"min", min_mixed<double, double, float>, P, 2, {f64, f32}, f64},
    {"min", min_mixed<double, float, double>, P, 2, {f32, f64}, f64},
    {"!", bool_not, P, 1, {boolean}, boolean},
    {"max", max_same<std::int64_t>, P, 2, {i64, i64}, i64},
    {"min", min_same<std::int64_t>, P, 2, {i64, i64}, i64},
};

#undef SCRIVEL_INT_CMP
#undef SCRIVEL_TOLERANT

} // namespace

void register_logic(ScriptModule &m) { m.register_natives(logic_natives); }

} // namespace scrivel
