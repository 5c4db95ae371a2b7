#pragma once

#include "scrivel/eval/ir.h"

namespace scrivel {

// Gives a freshly lowered node its own evaluator when its shape has one. Its children must be
// lowered already.
void choose_fast_path(Node &n);

// A comparison of two integers read where they stand, counted as its evaluation; false when
// the operands are not both integers (nothing is counted then).
bool fast_compare(Interp &in, const BinOpNode *b, bool &result);

} // namespace scrivel
