#pragma once

#include "scrivel/eval/ir.h"

#include <cstdint>

namespace scrivel {

inline bool is_comparison(BinOp op) {
  return op == BinOp::lt || op == BinOp::le || op == BinOp::gt || op == BinOp::ge ||
         op == BinOp::eq || op == BinOp::ne;
}

[[gnu::always_inline]] inline bool int_compare(BinOp op, std::int64_t x, std::int64_t y) {
  switch (op) {
  case BinOp::lt:
    return x < y;
  case BinOp::le:
    return x <= y;
  case BinOp::gt:
    return x > y;
  case BinOp::ge:
    return x >= y;
  case BinOp::eq:
    return x == y;
  default:
    return x != y;
  }
}

// An integer operator, fixed when a node is lowered, without resolution; false when the result
// needs the general path (overflow gives its error there).
template <BinOp Op>
[[gnu::always_inline]] inline bool int_binop_t(std::int64_t x, std::int64_t y, Dynamic &out) {
  std::int64_t r;
  if constexpr (Op == BinOp::add) {
    if (__builtin_add_overflow(x, y, &r))
      return false;
    out = Dynamic::from_int(r);
  } else if constexpr (Op == BinOp::sub) {
    if (__builtin_sub_overflow(x, y, &r))
      return false;
    out = Dynamic::from_int(r);
  } else if constexpr (Op == BinOp::mul) {
    if (__builtin_mul_overflow(x, y, &r))
      return false;
    out = Dynamic::from_int(r);
  } else {
    out = Dynamic::from_bool(int_compare(Op, x, y));
  }
  return true;
}

// The same with the operator known only when the node runs; false for operators without an
// integer form here.
[[gnu::always_inline]] inline bool int_binop(BinOp op, std::int64_t x, std::int64_t y,
                                             Dynamic &out) {
  switch (op) {
  case BinOp::add:
    return int_binop_t<BinOp::add>(x, y, out);
  case BinOp::sub:
    return int_binop_t<BinOp::sub>(x, y, out);
  case BinOp::mul:
    return int_binop_t<BinOp::mul>(x, y, out);
  case BinOp::lt:
    return int_binop_t<BinOp::lt>(x, y, out);
  case BinOp::le:
    return int_binop_t<BinOp::le>(x, y, out);
  case BinOp::gt:
    return int_binop_t<BinOp::gt>(x, y, out);
  case BinOp::ge:
    return int_binop_t<BinOp::ge>(x, y, out);
  case BinOp::eq:
    return int_binop_t<BinOp::eq>(x, y, out);
  case BinOp::ne:
    return int_binop_t<BinOp::ne>(x, y, out);
  default:
    return false;
  }
}

// x op= v in place for an integer op an integer (without overflow) and a float op a number;
// false when the general path must do it.
inline bool number_op_assign(BinOp op, Dynamic &x, const Dynamic &v) {
  if (x.is_int() && v.is_int()) {
    std::int64_t r;
    bool overflow;
    switch (op) {
    case BinOp::add_assign:
      overflow = __builtin_add_overflow(x.as_int(), v.as_int(), &r);
      break;
    case BinOp::sub_assign:
      overflow = __builtin_sub_overflow(x.as_int(), v.as_int(), &r);
      break;
    case BinOp::mul_assign:
      overflow = __builtin_mul_overflow(x.as_int(), v.as_int(), &r);
      break;
    default:
      return false;
    }
    if (overflow)
      return false;
    x.int_ref() = r;
    return true;
  }
  if (!x.is_float() || !(v.is_float() || v.is_int()))
    return false;
  double y = v.is_float() ? v.as_float() : static_cast<double>(v.as_int());
  switch (op) {
  case BinOp::add_assign:
    x.float_ref() += y;
    return true;
  case BinOp::sub_assign:
    x.float_ref() -= y;
    return true;
  case BinOp::mul_assign:
    x.float_ref() *= y;
    return true;
  case BinOp::div_assign:
    x.float_ref() /= y;
    return true;
  default:
    return false;
  }
}

} // namespace scrivel
