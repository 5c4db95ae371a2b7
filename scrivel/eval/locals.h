#pragma once

// Reading a local variable in place, for paths that must not copy it.

#include "scrivel/eval/interp.h"

namespace scrivel {

// The slot of a local variable, found as evaluating the variable finds it: one operation, the
// error when it is missing, the data-race error while its shared cell is being written.
inline Flow open_local(Interp &in, const LocalNode *l, Dynamic *&slot) {
  Flow f = in.tick(l->pos);
  if (f != Flow::normal)
    return f;
  slot = in.local_slot(l->offset, l->name);
  if (!slot)
    return in.fail(EvalError::with_text(ErrorKind::ErrorVariableNotFound, l->name.str(), l->pos));
  if (slot->is_shared() && slot->as_shared().writing() && !slot->as_shared().reference)
    return in.fail(EvalError::make(ErrorKind::ErrorDataRace));
  return Flow::normal;
}

} // namespace scrivel
