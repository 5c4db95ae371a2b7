/*
 * Runs one assignment, plain or compound. The right side is evaluated before the target is looked
 * up, and a chain target is handed over whole to eval_chain. Other targets resolve to a slot, or
 * to the value inside its shared cell. A compound operator then tries the built-in in-place form,
 * a registered compound function, and last the binary operator followed by a store.
 */
#include "scrivel/api/engine.h"
#include "scrivel/eval/data_sizes.h"
#include "scrivel/eval/int_ops.h"
#include "scrivel/eval/interp.h"

namespace scrivel {

Flow Interp::exec_assign(const AssignNode *n) {
  Dynamic value;
  TRY_FLOW(expr(n->value.get(), value));
  value = std::move(value).flatten();
  const Node *t = n->target.get();
  if (t->kind == NodeKind::Chain)
    return eval_chain(static_cast<const ChainNode *>(t), &value, n->op, value, n->pos);

  TRY_FLOW(tick(t->pos));
  if (t->kind == NodeKind::Local && direct_operators) {
    // The common numeric compound forms on a plain local, without any look-up.
    auto *l = static_cast<const LocalNode *>(t);
    Dynamic *x = local_slot(l->offset, l->name);
    // A false result has assigned nothing and falls through to the general path, which also
    // reports a read-only local.
    if (x && !x->is_read_only() && number_op_assign(n->op, *x, value))
      return Flow::normal;
  }
  Dynamic *slot = nullptr;
  ImmutableString name;
  if (t->kind == NodeKind::Local) {
    auto *l = static_cast<const LocalNode *>(t);
    name = l->name;
    slot = local_slot(l->offset, l->name);
    if (!slot)
      return fail(EvalError::with_text(ErrorKind::ErrorVariableNotFound, name.str(), t->pos));
  } else if (t->kind == NodeKind::Named) {
    name = static_cast<const NamedNode *>(t)->name;
    if (auto found = scope.find(name.view(), floor))
      slot = &scope.value(*found);
    else {
      // A name absent from the scope but defined by a base module is reported as a constant, not
      // as an unknown variable.
      for (const auto &m : engine.base_modules)
        if (m->find_var(name.view()))
          return fail(
              EvalError::with_text(ErrorKind::ErrorAssignmentToConstant, name.str(), t->pos));
      return fail(EvalError::with_text(ErrorKind::ErrorVariableNotFound, name.str(), t->pos));
    }
  } else if (t->kind == NodeKind::This) {
    if (!this_ptr)
      return fail(EvalError::make(ErrorKind::ErrorUnboundThis, t->pos));
    slot = this_ptr;
  } else {
    std::string shown;
    if (t->kind == NodeKind::Qualified)
      shown = static_cast<const QualifiedNode *>(t)->name.str();
    return fail(EvalError::with_text(ErrorKind::ErrorAssignmentToConstant, shown, t->pos));
  }

  // A shared variable is written through its cell, which counts as being written meanwhile.
  SharedCell *cell = nullptr;
  Dynamic keep_cell;
  Dynamic *target = slot;
  // A cell marked as a reference is not written through: the slot itself is the target, so a plain
  // assignment rebinds the variable.
  if (slot->is_shared() && !slot->as_shared().reference) {
    cell = &slot->as_shared();
    if (cell->borrow != 0)
      return fail(EvalError::make(ErrorKind::ErrorDataRace));
    // This second handle keeps the cell alive, and target valid, should a function called below
    // replace the variable.
    keep_cell = slot->clone();
    target = &cell->value;
  }
  if (target->is_read_only() || (cell && slot->is_read_only()))
    return fail(EvalError::with_text(ErrorKind::ErrorAssignmentToConstant, name.str(), t->pos));

  if (n->op == BinOp::none) {
    *target = std::move(value);
    return Flow::normal;
  }
  if (cell)
    cell->borrow = -1;
  // Clears the mark on every return path. Declared after keep_cell, it is destroyed first, while
  // the cell still exists.
  struct Release {
    SharedCell *c;
    ~Release() {
      if (c)
        c->borrow = 0;
    }
  } release{cell};

  if (direct_operators) {
    EvalErrorPtr err;
    switch (builtin_op_assign(n->op, *target, value, err, bounds)) {
    case OpOutcome::ok:
      if (measure_limits)
        if (auto e = check_sizes(*target))
          return fail_at(std::move(e), t->pos);
      return Flow::normal;
    case OpOutcome::error:
      return fail_at(std::move(err), n->pos);
    case OpOutcome::none:
      break;
    }
  }
  // A registered compound function, else the binary operator and a plain store.
  Dynamic *argv[2] = {target, &value};
  std::uint64_t compound_hash = fn_name_hash({}, n->op_name.view(), 2);
  // With direct operators off, a built-in compound form still goes through the call path instead
  // of being split into operator and store.
  if (resolve_native(compound_hash, argv) ||
      (!direct_operators && has_builtin_op_assign(n->op, target->kind(), value.kind()))) {
    Dynamic ignored;
    TRY_FLOW(call_fn_by_hashes(nullptr, n->op_name.view(), false, 0, compound_hash, argv, true,
                               false, n->op, n->pos, ignored));
  } else {
    // The operator works on a copy, so a failing call leaves the target as it was.
    Dynamic current = target->clone();
    Dynamic *bargv[2] = {&current, &value};
    Dynamic result;
    TRY_FLOW(call_fn_by_hashes(nullptr, n->bin_name.view(), false, 0,
                               fn_name_hash({}, n->bin_name.view(), 2), bargv, false, false,
                               compound_base(n->op), n->pos, result));
    *target = std::move(result).flatten();
  }
  if (measure_limits)
    if (auto e = check_sizes(*target))
      return fail_at(std::move(e), t->pos);
  return Flow::normal;
}

} // namespace scrivel
