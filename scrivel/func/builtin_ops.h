#pragma once

#include "scrivel/eval/ir.h"
#include "scrivel/types/dynamic.h"
#include "scrivel/types/eval_error.h"

#include <cstdint>
#include <string_view>

namespace scrivel {

// The sizes a built-in form may grow a string, array/blob or map to (0: no bound).
struct SizeBounds {
  std::uint64_t string_bytes = 0;
  std::uint64_t array_items = 0;
  std::uint64_t map_entries = 0;
};

enum class OpOutcome : std::uint8_t { none, ok, error };

BinOp binop_from_text(std::string_view op) noexcept;
std::string_view binop_text(BinOp op) noexcept;
bool is_compound(BinOp op) noexcept;
BinOp compound_base(BinOp op) noexcept;

// Whether a built-in form exists for the operator and operands (no work done).
bool has_builtin_binary_op(BinOp op, const Dynamic &a, const Dynamic &b) noexcept;
// Runs the built-in form when one exists; the operands are only read.
OpOutcome builtin_binary_op(BinOp op, const Dynamic &a, const Dynamic &b, Dynamic &out,
                            EvalErrorPtr &err, const SizeBounds &bounds);
// Whether a built-in compound form exists for the kinds of target and value.
bool has_builtin_op_assign(BinOp op, Kind target, Kind value) noexcept;
// Changes target in place; may take the value out of its slot (array/blob appends).
OpOutcome builtin_op_assign(BinOp op, Dynamic &target, Dynamic &value, EvalErrorPtr &err,
                            const SizeBounds &bounds);

EvalErrorPtr int_power_checked(std::int64_t x, std::int64_t y, std::int64_t &out);
std::int64_t shift_left(std::int64_t x, std::int64_t n) noexcept;
std::int64_t shift_right(std::int64_t x, std::int64_t n) noexcept;
bool float_compare(BinOp op, double a, double b) noexcept;

} // namespace scrivel
