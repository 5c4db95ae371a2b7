/*
 * Runs for loops, assignments and imports for the evaluator, each reporting how it ended as a
 * Flow. A loop picks an iterator factory by the type of its iterable, then runs its body over a
 * fast path for integer ranges or arrays, or over a general iterator. An assignment evaluates its
 * value first, then tries ever more general ways to store it, from plain numbers on a local to
 * registered functions. An import appends to the same module list that the iterator search reads,
 * so a module can supply iterators to loops that start after it.
 */
#include "scrivel/api/engine.h"
#include "scrivel/eval/data_sizes.h"
#include "scrivel/eval/interp.h"
#include "scrivel/module/module_resolver.h"
#include "scrivel/packages/iterators.h"
#include "scrivel/types/host_types.h"

#include <limits>

namespace scrivel {

// Evaluates its argument once and leaves the enclosing function on anything but normal. In
// exec_for it fits only before the loop variables are pushed, since a return from here bypasses
// finish and its rewind.
#define TRY_FLOW(x)                                                                                \
  do {                                                                                             \
    Flow f_ = (x);                                                                                 \
    if (f_ != Flow::normal)                                                                        \
      return f_;                                                                                   \
  } while (0)

namespace {

// The first match wins: base modules, then imports from newest to oldest, then static modules. A
// null result means the type cannot be iterated, which exec_for reports as ErrorFor.
IteratorFactory find_type_iterator(const Interp &in, TypeId type) {
  for (const auto &m : in.engine.base_modules)
    if (auto f = m->find_iterator(type))
      return f;
  for (std::size_t i = in.imports.size(); i > 0; --i)
    if (auto f = in.imports[i - 1]->find_indexed_iterator(type))
      return f;
  for (const auto &[name, m] : in.engine.static_modules)
    if (auto f = m->find_indexed_iterator(type))
      return f;
  return nullptr;
}

// Writes a loop variable, through its cell when a closure has shared it.
void set_loop_var(Dynamic &slot, Dynamic v) {
  // Replacing a shared slot itself would cut it off from the closures that hold the cell.
  if (slot.is_shared())
    slot.as_shared().value = std::move(v);
  else
    slot = std::move(v);
}

} // namespace

Flow Interp::exec_for(const ForNode *n, Dynamic &out) {
  std::uint64_t needed = 1 + (n->counter.empty() ? 0 : 1);
  // Tested before the iterable is evaluated, so a refused loop has no side effects. With a limit
  // of 10 and 9 variables in scope, a loop with a counter needs 2 and fails (11 > 10), while one
  // without needs 1 and passes. The second comparison catches a sum that wraps round.
  if (scope.size() + needed > engine.limits.variables_limit || scope.size() + needed < scope.size())
    return fail(EvalError::make(ErrorKind::ErrorTooManyVariables, n->var_pos));
  Dynamic iterable;
  TRY_FLOW(expr(n->iterable.get(), iterable));
  iterable = std::move(iterable).flatten();
  IteratorFactory factory = find_type_iterator(*this, iterable.type_id());
  if (!factory)
    return fail(EvalError::make(ErrorKind::ErrorFor, n->iterable->pos));

  // Taken before either push, so that rewinding to it drops both the counter and the loop
  // variable.
  std::size_t saved = scope.size();
  std::size_t counter_slot = 0;
  if (!n->counter.empty()) {
    counter_slot = scope.size();
    scope.push(n->counter, Dynamic::from_int(0));
  }
  std::size_t var_slot = scope.size();
  scope.push(n->var, Dynamic());
  const BlockNode *body = n->body.get();
  bool empty_body = body->stmts.empty();

  // One pass of the body; gives normal to go on, brk/other to stop.
  auto pass = [&](std::int64_t r, Dynamic item) -> Flow {
    if (!n->counter.empty())
      set_loop_var(scope.value(counter_slot), Dynamic::from_int(r));
    set_loop_var(scope.value(var_slot), std::move(item));
    // An empty body still ticks once per pass, and a result other than normal ends the loop.
    if (empty_body)
      return tick(body->pos);
    Dynamic v;
    Flow f = block(body, v);
    // Continue has done its work once the block ends, so the loops below need only test for
    // normal.
    return f == Flow::cont ? Flow::normal : f;
  };

  Flow result = Flow::normal;
  // Each way out after the pushes goes through here, or the loop variables would stay in scope. A
  // break ends the loop normally and hands its value to out; a return or an error is passed on.
  // When the items run out, out is left untouched.
  auto finish = [&](Flow f) {
    scope.rewind(saved);
    if (f == Flow::brk) {
      out = std::move(flow_value);
      return Flow::normal;
    }
    return f;
  };

  // Ranges are recognised by the factory found, not by their type, so another iterator registered
  // for a range type and found first takes the general path.
  if (factory == iterate_exclusive_range || factory == iterate_inclusive_range) {
    bool inclusive = factory == iterate_inclusive_range;
    std::int64_t from, to;
    if (inclusive) {
      const auto &r = static_cast<const InclusiveRangeHost &>(iterable.as_host()).value;
      from = r.start;
      to = r.end;
    } else {
      const auto &r = static_cast<const ExclusiveRangeHost &>(iterable.as_host()).value;
      from = r.start;
      to = r.end;
    }
    std::int64_t r = 0;
    // For 3 to 5 inclusive, i runs 3, 4, 5 while r runs 0, 1, 2; a start beyond the end gives no
    // pass. The test for the largest integer comes before ++i, which would otherwise overflow when
    // an inclusive range ends there.
    for (std::int64_t i = from; inclusive ? i <= to : i < to; ++i, ++r) {
      result = pass(r, Dynamic::from_int(i));
      if (result != Flow::normal || i == std::numeric_limits<std::int64_t>::max())
        break;
    }
    return finish(result);
  }
  if (factory == iterate_array) {
    Array &items = iterable.as_array();
    for (std::size_t i = 0; i < items.size(); ++i) {
      // Items can be moved out because the loop does not read them again.
      result = pass(static_cast<std::int64_t>(i), std::move(items[i]));
      if (result != Flow::normal)
        break;
    }
    return finish(result);
  }
  std::unique_ptr<ValueIterator> it = factory(std::move(iterable));
  std::int64_t r = 0;
  Dynamic item;
  while (it->next(item)) {
    // Checked before r++ and before the body, so the item just fetched is not run when its
    // successor could not be counted.
    if (r == std::numeric_limits<std::int64_t>::max())
      return finish(
          fail_at(arithmetic_error("for-loop counter overflow: " + std::to_string(r)), n->var_pos));
    result = pass(r++, std::move(item).flatten());
    if (result != Flow::normal)
      break;
  }
  return finish(result);
}

Flow Interp::exec_assign(const AssignNode *n) {
  Dynamic value;
  TRY_FLOW(expr(n->value.get(), value));
  value = std::move(value).flatten();
  const Node *t = n->target.get();
  // Properties and indexes have no single slot to write, so the chain evaluator gets the value and
  // operator and does the store.
  if (t->kind == NK::Chain)
    return eval_chain(static_cast<const ChainNode *>(t), &value, n->op, value);

  TRY_FLOW(tick(t->pos));
  if (t->kind == NK::Local && direct_operators) {
    // The common numeric compound forms on a plain local, without any look-up.
    auto *l = static_cast<const LocalNode *>(t);
    Dynamic *x = local_slot(l->offset, l->name);
    // A missing or read-only local is not refused here: it falls through to the general path,
    // which raises the proper error.
    if (x && !x->is_read_only()) {
      if (x->is_int() && value.is_int()) {
        std::int64_t r;
        bool ok = false;
        switch (n->op) {
        case BinOp::add_assign:
          ok = !__builtin_add_overflow(x->as_int(), value.as_int(), &r);
          break;
        case BinOp::sub_assign:
          ok = !__builtin_sub_overflow(x->as_int(), value.as_int(), &r);
          break;
        case BinOp::mul_assign:
          ok = !__builtin_mul_overflow(x->as_int(), value.as_int(), &r);
          break;
        default:
          break;
        }
        // On overflow nothing is stored and the old value goes on to the general operators.
        // Operators not listed above, such as integer division, leave ok false and take the same
        // way.
        if (ok) {
          x->int_ref() = r;
          return Flow::normal;
        }
      } else if (x->is_float() && (value.is_float() || value.is_int())) {
        // An integer on the right is widened: 1.5 += 2 stores 3.5. An integer target with a float
        // value is left to the general path.
        double y = value.is_float() ? value.as_float() : static_cast<double>(value.as_int());
        switch (n->op) {
        case BinOp::add_assign:
          x->float_ref() += y;
          return Flow::normal;
        case BinOp::sub_assign:
          x->float_ref() -= y;
          return Flow::normal;
        case BinOp::mul_assign:
          x->float_ref() *= y;
          return Flow::normal;
        case BinOp::div_assign:
          x->float_ref() /= y;
          return Flow::normal;
        default:
          break;
        }
      }
    }
  }
  Dynamic *slot = nullptr;
  ImmutableString name;
  if (t->kind == NK::Local) {
    auto *l = static_cast<const LocalNode *>(t);
    name = l->name;
    slot = local_slot(l->offset, l->name);
    if (!slot)
      return fail(EvalError::with_text(ErrorKind::ErrorVariableNotFound, name.str(), t->pos));
  } else if (t->kind == NK::Named) {
    name = static_cast<const NamedNode *>(t)->name;
    if (auto found = scope.find(name.view(), floor))
      slot = &scope.value(*found);
    else {
      // A name absent from the scope but known to a base module is a constant, which deserves a
      // different error from an unknown name.
      for (const auto &m : engine.base_modules)
        if (m->find_var(name.view()))
          return fail(
              EvalError::with_text(ErrorKind::ErrorAssignmentToConstant, name.str(), t->pos));
      return fail(EvalError::with_text(ErrorKind::ErrorVariableNotFound, name.str(), t->pos));
    }
  } else if (t->kind == NK::This) {
    if (!this_ptr)
      return fail(EvalError::make(ErrorKind::ErrorUnboundThis, t->pos));
    slot = this_ptr;
  } else {
    std::string shown;
    if (t->kind == NK::Qualified)
      shown = static_cast<const QualifiedNode *>(t)->name.str();
    return fail(EvalError::with_text(ErrorKind::ErrorAssignmentToConstant, shown, t->pos));
  }

  // A shared variable is written through its cell, which counts as being written meanwhile.
  SharedCell *cell = nullptr;
  // Declared before release and therefore destroyed after it, so the clone is still held when
  // borrow is reset.
  Dynamic keep_cell;
  Dynamic *target = slot;
  if (slot->is_shared()) {
    cell = &slot->as_shared();
    if (cell->borrow != 0)
      return fail(EvalError::make(ErrorKind::ErrorDataRace));
    keep_cell = slot->clone();
    target = &cell->value;
  }
  if (target->is_read_only() || (cell && slot->is_read_only()))
    return fail(EvalError::with_text(ErrorKind::ErrorAssignmentToConstant, name.str(), t->pos));

  // A plain store runs no operator, so it needs no borrow mark.
  if (n->op == BinOp::none) {
    *target = std::move(value);
    return Flow::normal;
  }
  if (cell)
    cell->borrow = -1;
  // Resets the mark on every return below, including those inside TRY_FLOW. Zero is the right
  // value to restore because a cell with any other was refused above. Meanwhile, an assignment to
  // the same cell from a called operator function ends in ErrorDataRace.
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
      // The size is checked after the write, so the target already holds the new value when this
      // fails.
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
  if (resolve_native(compound_hash, argv) ||
      (!direct_operators && has_builtin_op_assign(n->op, target->kind(), value.kind()))) {
    // The compound function changes the target through argv[0]; its own result is dropped.
    Dynamic ignored;
    TRY_FLOW(call_fn_by_hashes(nullptr, n->op_name.view(), false, 0, compound_hash, argv, true,
                               false, n->op, n->pos, ignored));
  } else {
    // Here x += y becomes x = x + y. The operator works on a clone, and the target is replaced
    // only after the call succeeds.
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

Flow Interp::exec_import(const ImportNode *n) {
  // With a limit of 3, the fourth import is refused before its path is evaluated.
  if (modules_loaded >= engine.limits.modules_limit)
    return fail(EvalError::make(ErrorKind::ErrorTooManyModules, n->pos));
  Dynamic path;
  TRY_FLOW(expr(n->path.get(), path));
  path = std::move(path).flatten();
  Position at = n->path->pos;
  if (!path.is_string())
    return fail(err_mismatch("string", type_name_of(path), at));
  ModuleResolver *resolver = engine.import_resolver();
  if (!resolver)
    return fail(EvalError::with_text(ErrorKind::ErrorModuleNotFound, path.as_string().str(), at));
  auto module = resolver->resolve(*this, source.view(), path.as_string().view(), at);
  if (!module) {
    EvalErrorPtr e = std::move(module.error());
    // Only a module that was not found gets a new error, naming the path as the script gave it;
    // other errors keep their own content.
    if (e->kind == ErrorKind::ErrorModuleNotFound)
      e = EvalError::with_text(ErrorKind::ErrorModuleNotFound, path.as_string().str(), at);
    return fail_at(std::move(e), at);
  }
  std::shared_ptr<ScriptModule> m = std::move(*module);
  // Lookups among imports, such as find_indexed_iterator above, go through the index, so it must
  // exist before the module joins the list.
  if (!m->indexed())
    m->build_index();
  // Names and modules are pushed together so that one index serves both lists.
  import_names.push_back(n->alias);
  imports.push_back(std::move(m));
  ++modules_loaded;
  // Must follow the change to imports: resolutions are remembered by environment version, and
  // under the old one a function found missing before this import would stay missing.
  push_version();
  return Flow::normal;
}

} // namespace scrivel
