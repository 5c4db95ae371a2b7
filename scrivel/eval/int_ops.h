#pragma once

#include "scrivel/eval/ir.h"

#include <cstdint>

namespace scrivel {

// Integer operators without resolution; false when the result needs the general path
// (overflow gives its error there).
[[gnu::always_inline]] inline bool int_binop(BinOp op, std::int64_t x, std::int64_t y,
                                             Dynamic &out) {
  std::int64_t r;
  switch (op) {
  case BinOp::add:
    if (__builtin_add_overflow(x, y, &r))
      return false;
    out = Dynamic::from_int(r);
    return true;
  case BinOp::sub:
    if (__builtin_sub_overflow(x, y, &r))
      return false;
    out = Dynamic::from_int(r);
    return true;
  case BinOp::mul:
    if (__builtin_mul_overflow(x, y, &r))
      return false;
    out = Dynamic::from_int(r);
    return true;
  case BinOp::lt:
    out = Dynamic::from_bool(x < y);
    return true;
  case BinOp::le:
    out = Dynamic::from_bool(x <= y);
    return true;
  case BinOp::gt:
    out = Dynamic::from_bool(x > y);
    return true;
  case BinOp::ge:
    out = Dynamic::from_bool(x >= y);
    return true;
  case BinOp::eq:
    out = Dynamic::from_bool(x == y);
    return true;
  case BinOp::ne:
    out = Dynamic::from_bool(x != y);
    return true;
  default:
    return false;
  }
}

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

// The same with the operator fixed when a node is lowered.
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

} // namespace scrivel
