#pragma once

#include "scrivel/eval/ir.h"

#include <span>

namespace scrivel {

struct CapturedEnvironment;

// Gives a freshly lowered node its own evaluator when its shape has one. Its children must be
// lowered already.
void choose_fast_path(Node &n);

// A comparison of two integers read where they stand, counted as its evaluation; false when
// the operands are not both integers (nothing is counted then).
bool fast_compare(Interp &in, const BinOpNode *b, bool &result);

// A script function that a native calls back (a comparer, a mapper) where its environment, if
// any, is the running one: the ready arguments move straight into its frame; env names it in
// an error. Its body is not empty.
Flow call_back_plain(Interp &in, const ScriptFunction &fn, const CapturedEnvironment *env,
                     std::span<Dynamic> args, Position pos, Dynamic &out);

} // namespace scrivel
