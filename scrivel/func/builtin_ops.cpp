/*
 * Carries out the operators that have a built-in form, directly on the operand values.
 * builtin_binary_op picks a case by the kinds of both operands, then by type identity, and answers
 * ok with out set, error with err set, or none when there is no built-in form. builtin_op_assign
 * does the same for compound operators but changes the target itself; it asks
 * has_builtin_op_assign first and shares the integer and float helpers. Several tests compare
 * BinOp values by order, so the order of that enum matters throughout.
 */
#include "scrivel/func/builtin_ops.h"

#include "scrivel/types/display.h"
#include "scrivel/types/host_types.h"
#include "scrivel/types/sized_number.h"
#include "scrivel/types/utf8.h"

#include <cmath>
#include <limits>

namespace scrivel {

namespace {

constexpr std::int64_t i64_min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t i64_max = std::numeric_limits<std::int64_t>::max();

// Needs the six comparisons to be contiguous in the enum, from eq to ge.
bool is_cmp(BinOp op) { return op >= BinOp::eq && op <= BinOp::ge; }

bool cmp_result(BinOp op, int c) {
  switch (op) {
  case BinOp::eq:
    return c == 0;
  case BinOp::ne:
    return c != 0;
  case BinOp::lt:
    return c < 0;
  case BinOp::gt:
    return c > 0;
  case BinOp::le:
    return c <= 0;
  case BinOp::ge:
    return c >= 0;
  default:
    return false;
  }
}

// Not for floats: NaN compares false both ways and would give 0, meaning equal. Float operands go
// to float_compare.
template <class T> int three_way(T a, T b) { return a < b ? -1 : a > b ? 1 : 0; }

// String against a one-character text, by code point.
int compare_string_char(std::string_view s, char32_t c) {
  std::u32string t = utf8_chars(s);
  // An empty string sorts before a character. Otherwise the first code point decides, and on a tie
  // the longer text is greater: "ab" against 'a' gives 1, "a" against 'a' gives 0.
  if (t.empty())
    return -1;
  if (t[0] != c)
    return t[0] < c ? -1 : 1;
  return t.size() == 1 ? 0 : 1;
}

std::string char_text(char32_t c) {
  std::string s;
  append_utf8(s, c);
  return s;
}

// The text to remove must not be empty: find would then return i and the loop would not advance.
// Text joined by a removal is not searched again, so taking "ab" from "aabb" leaves "ab".
std::string remove_all(std::string_view text, std::string_view what) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t f = text.find(what, i);
    if (f == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, f - i));
    i = f + what.size();
  }
  return out;
}

// The length is that of the result, in UTF-8 bytes. A bound of 0 means no limit, and a length
// equal to the bound passes.
EvalErrorPtr check_string(std::uint64_t len, const SizeBounds &b) {
  if (b.string_bytes && len > b.string_bytes)
    return err_data_too_large("Length of string");
  return nullptr;
}
EvalErrorPtr check_array(std::uint64_t len, const SizeBounds &b) {
  if (b.array_items && len > b.array_items)
    return err_data_too_large("Size of array/BLOB");
  return nullptr;
}

const Dynamic &inner(const Dynamic &v) {
  const Dynamic *p = v.peek_shared();
  return p ? *p : v;
}

bool is_number_type(TypeId id) {
  return id == type_ids::integer || id == type_ids::floating || is_sized_number(id);
}

// Writes out only on success, so a failure leaves it as it was. Arithmetic and bitwise cases set r
// and share the exit at the end; ranges and comparisons store their own result and return.
OpOutcome int_op(BinOp op, std::int64_t x, std::int64_t y, Dynamic &out, EvalErrorPtr &err) {
  std::int64_t r = 0;
  switch (op) {
  case BinOp::add:
    if (__builtin_add_overflow(x, y, &r))
      return err = err_addition_overflow(x, y), OpOutcome::error;
    break;
  case BinOp::sub:
    if (__builtin_sub_overflow(x, y, &r))
      return err = err_subtraction_overflow(x, y), OpOutcome::error;
    break;
  case BinOp::mul:
    if (__builtin_mul_overflow(x, y, &r))
      return err = err_multiplication_overflow(x, y), OpOutcome::error;
    break;
  case BinOp::div:
    if (y == 0)
      return err = err_division_by_zero(x, y), OpOutcome::error;
    if (x == i64_min && y == -1)
      return err = err_division_overflow(x, y), OpOutcome::error;
    r = x / y;
    break;
  case BinOp::mod:
    // The remainder of the lowest value by -1 is undefined in C++, because the quotient 2^63 does
    // not fit, so it is reported together with the zero divisor.
    if (y == 0 || (x == i64_min && y == -1))
      return err = err_modulo_overflow(x, y), OpOutcome::error;
    r = x % y;
    break;
  case BinOp::pow:
    err = int_power_checked(x, y, r);
    if (err)
      return OpOutcome::error;
    break;
  case BinOp::shl:
    r = shift_left(x, y);
    break;
  case BinOp::shr:
    r = shift_right(x, y);
    break;
  case BinOp::band:
    r = x & y;
    break;
  case BinOp::bor:
    r = x | y;
    break;
  case BinOp::bxor:
    r = x ^ y;
    break;
  case BinOp::range:
    out = dynamic_from_exclusive_range(x, y);
    return OpOutcome::ok;
  case BinOp::range_incl:
    out = dynamic_from_inclusive_range(x, y);
    return OpOutcome::ok;
  default:
    if (is_cmp(op)) {
      out = Dynamic::from_bool(cmp_result(op, three_way(x, y)));
      return OpOutcome::ok;
    }
    return OpOutcome::none;
  }
  out = Dynamic::from_int(r);
  return OpOutcome::ok;
}

// Has no error result: division by zero gives infinity or NaN under IEEE arithmetic. Shifts,
// bitwise operators and ranges give none.
OpOutcome float_op(BinOp op, double x, double y, Dynamic &out) {
  double r;
  switch (op) {
  case BinOp::add:
    r = x + y;
    break;
  case BinOp::sub:
    r = x - y;
    break;
  case BinOp::mul:
    r = x * y;
    break;
  case BinOp::div:
    r = x / y;
    break;
  case BinOp::mod:
    r = std::fmod(x, y);
    break;
  case BinOp::pow:
    r = std::pow(x, y);
    break;
  default:
    if (is_cmp(op)) {
      out = Dynamic::from_bool(float_compare(op, x, y));
      return OpOutcome::ok;
    }
    return OpOutcome::none;
  }
  out = Dynamic::from_float(r);
  return OpOutcome::ok;
}

// Relies on the arithmetic operators coming first in the enum, up to pow, ahead of the shifts.
bool float_ops_allowed(BinOp op) { return op <= BinOp::pow || is_cmp(op); }

} // namespace

BinOp binop_from_text(std::string_view op) noexcept {
  struct P {
    std::string_view t;
    BinOp o;
  };
  static constexpr P table[] = {
      {"+", BinOp::add},          {"-", BinOp::sub},          {"*", BinOp::mul},
      {"/", BinOp::div},          {"%", BinOp::mod},          {"**", BinOp::pow},
      {"<<", BinOp::shl},         {">>", BinOp::shr},         {"&", BinOp::band},
      {"|", BinOp::bor},          {"^", BinOp::bxor},         {"..", BinOp::range},
      {"..=", BinOp::range_incl}, {"==", BinOp::eq},          {"!=", BinOp::ne},
      {"<", BinOp::lt},           {">", BinOp::gt},           {"<=", BinOp::le},
      {">=", BinOp::ge},          {"+=", BinOp::add_assign},  {"-=", BinOp::sub_assign},
      {"*=", BinOp::mul_assign},  {"/=", BinOp::div_assign},  {"%=", BinOp::mod_assign},
      {"**=", BinOp::pow_assign}, {"<<=", BinOp::shl_assign}, {">>=", BinOp::shr_assign},
      {"&=", BinOp::and_assign},  {"|=", BinOp::or_assign},   {"^=", BinOp::xor_assign},
  };
  for (const P &p : table)
    if (p.t == op)
      return p.o;
  return BinOp::none;
}

// Indexed by the enum value, with an empty text for none. A new operator must take the same place
// here as in the enum.
std::string_view binop_text(BinOp op) noexcept {
  static constexpr std::string_view names[] = {
      "",   "+",  "-",   "*",   "/",   "%",   "**", "<<", ">>", "&",  "|",
      "^",  "..", "..=", "==",  "!=",  "<",   ">",  "<=", ">=", "+=", "-=",
      "*=", "/=", "%=",  "**=", "<<=", ">>=", "&=", "|=", "^="};
  return names[static_cast<unsigned>(op)];
}

bool is_compound(BinOp op) noexcept { return op >= BinOp::add_assign; }

BinOp compound_base(BinOp op) noexcept {
  switch (op) {
  case BinOp::add_assign:
    return BinOp::add;
  case BinOp::sub_assign:
    return BinOp::sub;
  case BinOp::mul_assign:
    return BinOp::mul;
  case BinOp::div_assign:
    return BinOp::div;
  case BinOp::mod_assign:
    return BinOp::mod;
  case BinOp::pow_assign:
    return BinOp::pow;
  case BinOp::shl_assign:
    return BinOp::shl;
  case BinOp::shr_assign:
    return BinOp::shr;
  case BinOp::and_assign:
    return BinOp::band;
  case BinOp::or_assign:
    return BinOp::bor;
  case BinOp::xor_assign:
    return BinOp::bxor;
  default:
    return BinOp::none;
  }
}

// Raises x to y by repeated squaring and writes out only on success. For 3 ** 5 the bits of 5 are
// 101: acc becomes 3, base goes to 9 and then 81, and acc ends as 3 * 81 = 243. An exponent of 0
// gives 1, even for x = 0. An exponent over 2^32 - 1 is refused whatever x is, even 1.
EvalErrorPtr int_power_checked(std::int64_t x, std::int64_t y, std::int64_t &out) {
  if (y > 4294967295LL)
    return err_power_overflow(x, y);
  if (y < 0)
    return err_negative_power(x, y);
  std::int64_t acc = 1, base = x;
  std::uint64_t e = static_cast<std::uint64_t>(y);
  while (e) {
    if (e & 1) {
      if (__builtin_mul_overflow(acc, base, &acc))
        return err_power_overflow(x, y);
    }
    e >>= 1;
    // Squares only while bits are left. After the last one the square is not needed and could
    // overflow for a result that fits: 2 ** 62 ends with base at 2^32, whose square is 2^64.
    if (e && __builtin_mul_overflow(base, base, &base))
      return err_power_overflow(x, y);
  }
  out = acc;
  return nullptr;
}

// A negative count shifts the other way, so shift_left(-8, -1) is -4. Counts that C++ leaves
// undefined get a fixed result: 64 and more to the left give 0, and to the right the sign fills
// the value. The left shift runs on the unsigned form, so bits pushed out are dropped.
std::int64_t shift_left(std::int64_t x, std::int64_t n) noexcept {
  if (n > 4294967295LL)
    return 0;
  if (n >= 0)
    return n < 64 ? static_cast<std::int64_t>(static_cast<std::uint64_t>(x) << n) : 0;
  // Negating i64_min would overflow, so the highest value is used instead. Both are far above 63
  // and lead to the same result.
  std::uint64_t m =
      n == i64_min ? static_cast<std::uint64_t>(i64_max) : static_cast<std::uint64_t>(-n);
  if (m >= (std::uint64_t{1} << 32))
    return x < 0 ? -1 : 0;
  return x >> (m < 63 ? m : 63);
}

// Mirror of shift_left: shift_right(-16, 2) is -4, shift_right(1, -3) is 8, and shift_right(-1,
// 64) stays -1 because the count is limited to 63.
std::int64_t shift_right(std::int64_t x, std::int64_t n) noexcept {
  if (n > 4294967295LL)
    return x < 0 ? -1 : 0;
  if (n >= 0)
    return x >> (n < 63 ? n : 63);
  std::uint64_t m =
      n == i64_min ? static_cast<std::uint64_t>(i64_max) : static_cast<std::uint64_t>(-n);
  if (m >= (std::uint64_t{1} << 32))
    return 0;
  return m < 64 ? static_cast<std::int64_t>(static_cast<std::uint64_t>(x) << m) : 0;
}

bool float_compare(BinOp op, double a, double b) noexcept {
  // NaN is equal to nothing, not even to zero, and unequal to everything: the scaled rule alone
  // would make NaN == 0.0 true and NaN != 5.0 false.
  if (std::isnan(a) || std::isnan(b))
    return op == BinOp::ne;
  constexpr double eps = 2.220446049250313e-16;
  // Differences are measured against the larger operand, so the tolerance grows with the values.
  // 0.1 + 0.2 and 0.3 differ by about 5.6e-17, or 1.9e-16 of their size, which is within eps, so
  // they count as equal and neither is greater. If the product is zero, the plain difference is
  // used, which also avoids dividing by zero.
  double s = a * b == 0.0 ? 1.0 : std::fmax(std::fabs(a), std::fabs(b));
  switch (op) {
  case BinOp::eq:
    return std::fabs(a - b) / s <= eps;
  case BinOp::ne:
    return std::fabs(a - b) / s > eps;
  case BinOp::gt:
    return (a - b) / s > eps;
  case BinOp::ge:
    return (a - b) / s > -eps;
  case BinOp::lt:
    return (b - a) / s > eps;
  case BinOp::le:
    return (b - a) / s > -eps;
  default:
    return false;
  }
}

// Counts an error as a yes, since the operator then exists but failed. Number pairs are answered
// from the operator alone; other pairs run the real operation and drop its result, so for two
// strings under + the joined text is built first.
bool has_builtin_binary_op(BinOp op, const Dynamic &a, const Dynamic &b) noexcept {
  Dynamic out;
  EvalErrorPtr err;
  // Ask with bounds off; only the answer "none" matters here.
  switch (a.kind()) {
  case Kind::integer:
  case Kind::floating:
    if (b.is_int() || b.is_float())
      return a.is_int() && b.is_int() ? !is_compound(op) && op != BinOp::none
                                      : float_ops_allowed(op);
    break;
  default:
    break;
  }
  SizeBounds none;
  // Other forms are cheap to decide by trying them on copies of nothing: the lookup itself.
  return builtin_binary_op(op, a, b, out, err, none) != OpOutcome::none;
}

// The order of the tests matters: kind pairs come first, and a pair that no case claims falls to
// the rules on type identity at the end. Compound operators are turned away at once, as they
// belong to builtin_op_assign.
OpOutcome builtin_binary_op(BinOp op, const Dynamic &a, const Dynamic &b, Dynamic &out,
                            EvalErrorPtr &err, const SizeBounds &bounds) {
  Kind ka = a.kind(), kb = b.kind();
  if (op == BinOp::none || is_compound(op))
    return OpOutcome::none;
  if (ka == Kind::integer && kb == Kind::integer)
    return int_op(op, a.as_int(), b.as_int(), out, err);
  if ((ka == Kind::integer || ka == Kind::floating) &&
      (kb == Kind::integer || kb == Kind::floating)) {
    if (!float_ops_allowed(op))
      return OpOutcome::none;
    // An integer meeting a float is converted, so 1 + 2.5 is 3.5. Above 2^53 the conversion may
    // round.
    double x = ka == Kind::integer ? static_cast<double>(a.as_int()) : a.as_float();
    double y = kb == Kind::integer ? static_cast<double>(b.as_int()) : b.as_float();
    return float_op(op, x, y, out);
  }
  if (ka == Kind::unit && kb == Kind::unit) {
    if (!is_cmp(op))
      return OpOutcome::none;
    // Only eq is true for two units; <= and >= give false too.
    out = Dynamic::from_bool(op == BinOp::eq);
    return OpOutcome::ok;
  }
  if ((ka == Kind::unit && kb == Kind::string) || (ka == Kind::string && kb == Kind::unit)) {
    // Adding unit to a string gives the string unchanged, whichever side it is on. In a comparison
    // the two are unequal and unordered, so only ne is true.
    if (op == BinOp::add) {
      out = (ka == Kind::string ? a : b).clone();
      return OpOutcome::ok;
    }
    if (!is_cmp(op))
      return OpOutcome::none;
    out = Dynamic::from_bool(op == BinOp::ne);
    return OpOutcome::ok;
  }
  if (ka == Kind::boolean && kb == Kind::boolean) {
    bool x = a.as_bool(), y = b.as_bool();
    bool r;
    switch (op) {
    case BinOp::band:
      r = x && y;
      break;
    case BinOp::bor:
      r = x || y;
      break;
    case BinOp::bxor:
      r = x != y;
      break;
    default:
      if (!is_cmp(op))
        return OpOutcome::none;
      r = cmp_result(op, three_way(int(x), int(y)));
    }
    out = Dynamic::from_bool(r);
    return OpOutcome::ok;
  }
  if (ka == Kind::character && kb == Kind::character) {
    if (op == BinOp::add) {
      std::string s = char_text(a.as_char()) + char_text(b.as_char());
      err = check_string(s.size(), bounds);
      if (err)
        return OpOutcome::error;
      out = Dynamic::from_text(s);
      return OpOutcome::ok;
    }
    if (!is_cmp(op))
      return OpOutcome::none;
    out = Dynamic::from_bool(cmp_result(op, three_way(a.as_char(), b.as_char())));
    return OpOutcome::ok;
  }
  if (ka == Kind::string && kb == Kind::string) {
    const ImmutableString &x = a.as_string(), &y = b.as_string();
    if (op == BinOp::add) {
      err = check_string(x.size() + y.size(), bounds);
      if (err)
        return OpOutcome::error;
      if (y.empty())
        out = Dynamic::from_string(x);
      else if (x.empty())
        out = Dynamic::from_string(y);
      else
        out = Dynamic::from_string(ImmutableString::concat(x.view(), y.view()));
      return OpOutcome::ok;
    }
    if (op == BinOp::sub) {
      // The test for an empty y has to come first, as remove_all cannot take an empty text.
      if (y.empty())
        out = Dynamic::from_string(x);
      else if (x.empty())
        out = Dynamic::from_string(ImmutableString());
      else
        out = Dynamic::from_text(remove_all(x.view(), y.view()));
      return OpOutcome::ok;
    }
    if (!is_cmp(op))
      return OpOutcome::none;
    // Byte order, which for UTF-8 is also code point order, so it agrees with compare_string_char.
    int c = x.view().compare(y.view());
    out = Dynamic::from_bool(cmp_result(op, c));
    return OpOutcome::ok;
  }
  if (ka == Kind::string && kb == Kind::character) {
    if (op == BinOp::add) {
      std::string s = a.as_string().str();
      append_utf8(s, b.as_char());
      err = check_string(s.size(), bounds);
      if (err)
        return OpOutcome::error;
      out = Dynamic::from_text(s);
      return OpOutcome::ok;
    }
    if (op == BinOp::sub) {
      out = Dynamic::from_text(remove_all(a.as_string().view(), char_text(b.as_char())));
      return OpOutcome::ok;
    }
    if (!is_cmp(op))
      return OpOutcome::none;
    out =
        Dynamic::from_bool(cmp_result(op, compare_string_char(a.as_string().view(), b.as_char())));
    return OpOutcome::ok;
  }
  if (ka == Kind::character && kb == Kind::string) {
    if (op == BinOp::add) {
      std::string s = char_text(a.as_char());
      s += b.as_string().view();
      err = check_string(s.size(), bounds);
      if (err)
        return OpOutcome::error;
      out = Dynamic::from_text(s);
      return OpOutcome::ok;
    }
    if (!is_cmp(op))
      return OpOutcome::none;
    // Reuses the string-first comparison with the sign turned round: for 'b' < "a" it gives -1,
    // negated to 1, so the answer is false.
    out =
        Dynamic::from_bool(cmp_result(op, -compare_string_char(b.as_string().view(), a.as_char())));
    return OpOutcome::ok;
  }
  if (ka == Kind::blob && kb == Kind::blob) {
    const Blob &x = a.as_blob(), &y = b.as_blob();
    if (op == BinOp::eq || op == BinOp::ne) {
      out = Dynamic::from_bool((x == y) == (op == BinOp::eq));
      return OpOutcome::ok;
    }
    if (op != BinOp::add)
      return OpOutcome::none;
    // With an empty side nothing grows, so the limit is not checked. The left blob's tag is set on
    // its copy.
    if (y.empty()) {
      out = a.clone();
      out.set_tag(a.tag());
      return OpOutcome::ok;
    }
    if (x.empty()) {
      out = b.clone();
      return OpOutcome::ok;
    }
    err = check_array(x.size() + y.size(), bounds);
    if (err)
      return OpOutcome::error;
    Blob r = x;
    r.insert(r.end(), y.begin(), y.end());
    out = Dynamic::from_blob(std::move(r));
    return OpOutcome::ok;
  }
  if (ka == Kind::blob && kb == Kind::character) {
    if (op != BinOp::add)
      return OpOutcome::none;
    std::string enc = char_text(b.as_char());
    err = check_array(a.as_blob().size() + enc.size(), bounds);
    if (err)
      return OpOutcome::error;
    Blob r = a.as_blob();
    r.insert(r.end(), enc.begin(), enc.end());
    out = Dynamic::from_blob(std::move(r));
    return OpOutcome::ok;
  }
  // Unit leaves a range end open: 5..() runs from 5 up to the highest integer, and ()..5 starts at
  // 0. Other operators go on to the type rules below, where a comparison finds the two unequal.
  if ((ka == Kind::integer && kb == Kind::unit) || (ka == Kind::unit && kb == Kind::integer)) {
    if (op == BinOp::range || op == BinOp::range_incl) {
      std::int64_t s = ka == Kind::integer ? a.as_int() : 0;
      std::int64_t e = kb == Kind::integer ? b.as_int() : i64_max;
      out = op == BinOp::range ? dynamic_from_exclusive_range(s, e)
                               : dynamic_from_inclusive_range(s, e);
      return OpOutcome::ok;
    }
  }
  // Decided by type identity.
  TypeId ta = a.type_id(), tb = b.type_id();
  if (ta == type_ids::exclusive_range && tb == type_ids::exclusive_range) {
    if (op != BinOp::eq && op != BinOp::ne)
      return OpOutcome::none;
    const auto &x = static_cast<const ExclusiveRangeHost &>(inner(a).as_host()).value;
    const auto &y = static_cast<const ExclusiveRangeHost &>(inner(b).as_host()).value;
    // Compared by bounds, not by contents: the empty ranges 3..3 and 5..5 are unequal.
    bool eq = x.start == y.start && x.end == y.end;
    out = Dynamic::from_bool(eq == (op == BinOp::eq));
    return OpOutcome::ok;
  }
  if (ta == type_ids::inclusive_range && tb == type_ids::inclusive_range) {
    if (op != BinOp::eq && op != BinOp::ne)
      return OpOutcome::none;
    const auto &x = static_cast<const InclusiveRangeHost &>(inner(a).as_host()).value;
    const auto &y = static_cast<const InclusiveRangeHost &>(inner(b).as_host()).value;
    bool eq = x.start == y.start && x.end == y.end && x.exhausted == y.exhausted;
    out = Dynamic::from_bool(eq == (op == BinOp::eq));
    return OpOutcome::ok;
  }
  if ((ta == type_ids::exclusive_range && tb == type_ids::inclusive_range) ||
      (ta == type_ids::inclusive_range && tb == type_ids::exclusive_range)) {
    if (op != BinOp::eq && op != BinOp::ne)
      return OpOutcome::none;
    // The two range types are unequal even when they cover the same numbers, as 0..5 and 0..=4 do.
    out = Dynamic::from_bool(op == BinOp::ne);
    return OpOutcome::ok;
  }
  if (ta == tb)
    return OpOutcome::none;
  if (is_cmp(op)) {
    // Different number types are not called unequal here, since their values may still be equal.
    // Other mixed pairs are: 1 == "a" is false, 1 != "a" is true and 1 < "a" is false.
    if (is_number_type(ta) && is_number_type(tb))
      return OpOutcome::none;
    out = Dynamic::from_bool(op == BinOp::ne);
    return OpOutcome::ok;
  }
  return OpOutcome::none;
}

// The table that builtin_op_assign relies on: past it, the payloads are read without a full kind
// check, so a pair added here needs its branch there. An integer target takes only an integer, so
// += with a float gives none, while a float target takes both.
bool has_builtin_op_assign(BinOp op, Kind t, Kind v) noexcept {
  switch (op) {
  case BinOp::add_assign:
    if (t == Kind::string || t == Kind::character)
      return v == Kind::string || v == Kind::character;
    if (t == Kind::integer)
      return v == Kind::integer;
    if (t == Kind::floating)
      return v == Kind::integer || v == Kind::floating;
    if (t == Kind::array)
      return true;
    if (t == Kind::blob)
      return v == Kind::string || v == Kind::character || v == Kind::integer || v == Kind::blob;
    return false;
  case BinOp::sub_assign:
    if (t == Kind::string)
      return v == Kind::string || v == Kind::character;
    [[fallthrough]];
  case BinOp::mul_assign:
  case BinOp::div_assign:
  case BinOp::mod_assign:
  case BinOp::pow_assign:
    return (t == Kind::integer && v == Kind::integer) ||
           (t == Kind::floating && (v == Kind::integer || v == Kind::floating));
  case BinOp::shl_assign:
  case BinOp::shr_assign:
    return t == Kind::integer && v == Kind::integer;
  case BinOp::and_assign:
  case BinOp::or_assign:
  case BinOp::xor_assign:
    return (t == Kind::boolean && v == Kind::boolean) || (t == Kind::integer && v == Kind::integer);
  default:
    return false;
  }
}

// Changes the target in place. The value is not const because arrays and blobs are moved out of
// it, so the caller must not count on its contents afterwards.
OpOutcome builtin_op_assign(BinOp op, Dynamic &target, Dynamic &value, EvalErrorPtr &err,
                            const SizeBounds &bounds) {
  Kind t = target.kind(), v = value.kind();
  if (!has_builtin_op_assign(op, t, v))
    return OpOutcome::none;
  BinOp base = compound_base(op);
  if (t == Kind::integer) {
    // Worked out in r first, so an overflow leaves the target as it was.
    Dynamic r;
    if (int_op(base, target.as_int(), value.as_int(), r, err) == OpOutcome::error)
      return OpOutcome::error;
    // Arithmetic writes the number through int_ref and leaves the rest of the target alone;
    // bitwise and shift operators replace the whole value.
    if (op == BinOp::and_assign || op == BinOp::or_assign || op == BinOp::xor_assign ||
        op == BinOp::shl_assign || op == BinOp::shr_assign)
      target = std::move(r); // replacement: read-write, tag 0
    else
      target.int_ref() = r.as_int();
    return OpOutcome::ok;
  }
  if (t == Kind::floating) {
    double y = v == Kind::integer ? static_cast<double>(value.as_int()) : value.as_float();
    Dynamic r;
    // The outcome needs no check, because the table lets through only arithmetic operators for a
    // float target, and those give a float.
    float_op(base, target.as_float(), y, r);
    target.float_ref() = r.as_float();
    return OpOutcome::ok;
  }
  if (t == Kind::boolean) {
    bool x = target.as_bool(), y = value.as_bool();
    target.set_bool(op == BinOp::and_assign  ? (x && y)
                    : op == BinOp::or_assign ? (x || y)
                                             : x != y);
    return OpOutcome::ok;
  }
  if (t == Kind::string) {
    ImmutableString &s = target.string_ref();
    if (op == BinOp::sub_assign) {
      std::string what = v == Kind::string ? value.as_string().str() : char_text(value.as_char());
      if (what.empty() || s.empty())
        return OpOutcome::ok;
      s = ImmutableString(remove_all(s.view(), what));
      return OpOutcome::ok;
    }
    if (v == Kind::string) {
      const ImmutableString &add = value.as_string();
      // Appending an empty text, or appending to one, makes nothing longer than it already was, so
      // the limit is not checked.
      if (!s.empty() && !add.empty()) {
        err = check_string(s.size() + add.size(), bounds);
        if (err)
          return OpOutcome::error;
      }
      immutable_string_append(s, add);
      return OpOutcome::ok;
    }
    std::string enc = char_text(value.as_char());
    err = check_string(s.size() + enc.size(), bounds);
    if (err)
      return OpOutcome::error;
    s.append(enc);
    return OpOutcome::ok;
  }
  if (t == Kind::character) {
    std::string s = char_text(target.as_char());
    if (v == Kind::string) {
      s += value.as_string().view();
      err = check_string(s.size(), bounds);
      if (err)
        return OpOutcome::error;
    } else {
      append_utf8(s, value.as_char());
    }
    // The target changes kind here: 'a' += "bc" makes it the string "abc".
    target = Dynamic::from_text(s);
    return OpOutcome::ok;
  }
  if (t == Kind::array) {
    Array &arr = target.as_array();
    if (v == Kind::array) {
      // Taken out of value, so the elements can be moved on without copying. The value loses its
      // array even if the size check then fails.
      Dynamic taken = std::move(value);
      Array &more = taken.as_array();
      if (more.empty())
        return OpOutcome::ok;
      // Counted with what it adds, so [1, 2] += [3] under a limit of 2 fails and leaves the
      // target as it was: measuring the target alone would let one append pass the limit.
      err = check_array(arr.size() + more.size(), bounds);
      if (err)
        return OpOutcome::error;
      // An empty target takes over the whole array; otherwise the elements are appended one by
      // one, so [1] += [2, 3] gives [1, 2, 3] and not a nested array.
      if (arr.empty())
        arr = std::move(more);
      else
        for (Dynamic &e : more)
          arr.push_back(std::move(e));
      return OpOutcome::ok;
    }
    arr.push_back(std::move(value));
    err = check_array(arr.size(), bounds);
    if (err)
      return OpOutcome::error;
    return OpOutcome::ok;
  }
  if (t == Kind::blob) {
    Blob &b = target.as_blob();
    if (v == Kind::string) {
      std::string_view s = value.as_string().view();
      if (s.empty())
        return OpOutcome::ok;
      err = check_array(b.size() + s.size(), bounds);
      if (err)
        return OpOutcome::error;
      b.insert(b.end(), s.begin(), s.end());
    } else if (v == Kind::character) {
      // Counted by the bytes it appends, as blob + char is: counting the char as one byte
      // would let a four-byte char take the blob three bytes past the limit.
      std::string enc = char_text(value.as_char());
      err = check_array(b.size() + enc.size(), bounds);
      if (err)
        return OpOutcome::error;
      b.insert(b.end(), enc.begin(), enc.end());
    } else if (v == Kind::integer) {
      err = check_array(b.size() + 1, bounds);
      if (err)
        return OpOutcome::error;
      // Keeps the low 8 bits: 300 is stored as 44 and -1 as 255.
      b.push_back(static_cast<std::uint8_t>(value.as_int() & 0xff));
    } else {
      Dynamic taken = std::move(value);
      err = check_array(b.size() + taken.as_blob().size(), bounds);
      if (err)
        return OpOutcome::error;
      if (b.empty())
        b = std::move(taken.as_blob());
      else
        b.insert(b.end(), taken.as_blob().begin(), taken.as_blob().end());
    }
    return OpOutcome::ok;
  }
  return OpOutcome::none;
}

} // namespace scrivel
