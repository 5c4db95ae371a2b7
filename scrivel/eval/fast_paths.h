#pragma once

#include "scrivel/eval/ir.h"

namespace scrivel {

// Gives a freshly lowered node its own evaluator when its shape has one. Its children must be
// lowered already.
void choose_fast_path(Node &n);

} // namespace scrivel
