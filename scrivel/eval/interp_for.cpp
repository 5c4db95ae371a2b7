#include "scrivel/api/engine.h"
#include "scrivel/eval/fast_paths.h"
#include "scrivel/eval/interp.h"
#include "scrivel/eval/locals.h"
#include "scrivel/packages/iterators.h"
#include "scrivel/types/host_types.h"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <utility>

namespace scrivel {

namespace {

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

// Writes a loop variable, through its cell when a closure has shared it. An item is taken out of
// its container's own cell first: holding that cell, the variable would write the next item
// into the container.
void set_loop_var(Dynamic &slot, Dynamic v) {
  v = std::move(v).flatten();
  if (slot.is_shared() && !slot.as_shared().reference)
    slot.as_shared().value = std::move(v);
  else
    slot = std::move(v);
}

bool any_uses_var(const NodeList &list, std::string_view name);

// Whether running n may reach the variable of that name by any other way than a variable node
// of another name. Conservative: closures, eval, calls in the caller's scope, imports and
// shares count as reaching it.
bool uses_var(const Node *n, std::string_view name) {
  if (!n)
    return false;
  switch (n->kind) {
  case NodeKind::Const:
  case NodeKind::Qualified:
  case NodeKind::This:
  case NodeKind::Noop:
  case NodeKind::Unsupported:
    return false;
  case NodeKind::Local:
    return static_cast<const LocalNode *>(n)->name.view() == name;
  case NodeKind::Named:
    return static_cast<const NamedNode *>(n)->name.view() == name;
  case NodeKind::Interpolated:
  case NodeKind::ArrayLit:
  case NodeKind::And:
  case NodeKind::Or:
  case NodeKind::Coalesce:
    return any_uses_var(static_cast<const ListNode *>(n)->items, name);
  case NodeKind::MapLit:
    for (const auto &[key, value] : static_cast<const MapLitNode *>(n)->entries)
      if (uses_var(value.get(), name))
        return true;
    return false;
  case NodeKind::BlockExpr:
  case NodeKind::Block:
    return any_uses_var(static_cast<const BlockNode *>(n)->stmts, name);
  case NodeKind::Call: {
    auto *c = static_cast<const CallNode *>(n);
    if (c->capture_parent_scope || (c->maybe_keyword && c->name.view() == "eval"))
      return true;
    return any_uses_var(c->args, name);
  }
  case NodeKind::BinOp: {
    auto *b = static_cast<const BinOpNode *>(n);
    return uses_var(b->lhs.get(), name) || uses_var(b->rhs.get(), name);
  }
  case NodeKind::Unary:
    return uses_var(static_cast<const UnaryNode *>(n)->operand.get(), name);
  case NodeKind::Chain: {
    auto *c = static_cast<const ChainNode *>(n);
    if (uses_var(c->base.get(), name))
      return true;
    for (const ChainLink &l : c->links)
      if (uses_var(l.index.get(), name) || (l.method && uses_var(l.method.get(), name)))
        return true;
    return false;
  }
  case NodeKind::ExprStmt:
  case NodeKind::Break:
  case NodeKind::Return:
    return uses_var(static_cast<const JumpNode *>(n)->value.get(), name);
  case NodeKind::If: {
    auto *i = static_cast<const IfNode *>(n);
    return uses_var(i->cond.get(), name) || uses_var(i->then_block.get(), name) ||
           uses_var(i->else_block.get(), name);
  }
  case NodeKind::Switch: {
    auto *sw = static_cast<const SwitchNode *>(n);
    if (uses_var(sw->subject.get(), name))
      return true;
    for (const SwitchArm &a : sw->arms)
      if (uses_var(a.cond.get(), name) || uses_var(a.value.get(), name))
        return true;
    return false;
  }
  case NodeKind::While:
  case NodeKind::Do: {
    auto *l = static_cast<const LoopNode *>(n);
    return uses_var(l->cond.get(), name) || uses_var(l->body.get(), name);
  }
  case NodeKind::For: {
    auto *f = static_cast<const ForNode *>(n);
    return f->var.view() == name || f->counter.view() == name ||
           uses_var(f->iterable.get(), name) || uses_var(f->body.get(), name);
  }
  case NodeKind::Let: {
    auto *l = static_cast<const LetNode *>(n);
    return l->name.view() == name || uses_var(l->init.get(), name);
  }
  case NodeKind::Assign: {
    auto *a = static_cast<const AssignNode *>(n);
    return uses_var(a->target.get(), name) || uses_var(a->value.get(), name);
  }
  case NodeKind::Try: {
    auto *t = static_cast<const TryNode *>(n);
    return t->var.view() == name || uses_var(t->body.get(), name) ||
           uses_var(t->handler.get(), name);
  }
  default:
    return true;
  }
}

bool any_uses_var(const NodeList &list, std::string_view name) {
  for (const NodeP &n : list)
    if (uses_var(n.get(), name))
      return true;
  return false;
}

// The step on a local x of the step's kind, read-write, y its integer local if any; false
// (nothing done) when they are not such or the integer would overflow.
[[gnu::always_inline]] inline bool apply_step(const NumberStep &s, Dynamic &x, const Dynamic *y) {
  using Op = NumberStep::Op;
  if (s.op >= Op::float_add) {
    if (!x.is_writable(Kind::floating))
      return false;
    double &f = x.float_ref();
    switch (s.op) {
    case Op::float_add:
      f += s.float_value;
      break;
    case Op::float_sub:
      f -= s.float_value;
      break;
    case Op::float_mul:
      f *= s.float_value;
      break;
    default:
      f /= s.float_value;
      break;
    }
    return true;
  }
  if (!x.is_writable(Kind::integer) || (s.from_local && !y->is_int()))
    return false;
  std::int64_t v = s.from_local ? y->as_int() : s.int_value, r;
  bool overflow = s.op == Op::int_add   ? __builtin_add_overflow(x.as_int(), v, &r)
                  : s.op == Op::int_sub ? __builtin_sub_overflow(x.as_int(), v, &r)
                                        : __builtin_mul_overflow(x.as_int(), v, &r);
  if (overflow)
    return false;
  x.int_ref() = r;
  return true;
}

// What a pass of a range loop writes into its variable: the integer.
struct RangeItems {
  void set(Dynamic &var, std::int64_t i) const {
    if (var.is_plain(Kind::integer))
      var.int_ref() = i;
    else
      set_loop_var(var, Dynamic::from_int(i));
  }
};
// The same for an array read in place: its item i.
struct ArrayItems {
  const Array &items;
  void set(Dynamic &var, std::int64_t i) const {
    const Dynamic &item = items[static_cast<std::size_t>(i)];
    if (var.is_plain(Kind::integer) && item.is_plain(Kind::integer))
      var.int_ref() = item.as_int();
    else
      set_loop_var(var, item.clone());
  }
};

// Passes i to end of a loop whose body is K number steps, each step in place: what the steps'
// own evaluators do when nothing is counted and the built-in operators serve. From a step that
// cannot go in place, the pass runs the evaluators, and the road is checked again; after two
// such passes in a row (a text appended to, say) the general loop takes the rest.
struct Passes {
  bool done; // the loop is, with this flow
  Flow flow;
  std::int64_t next; // else the pass to run next
};
// Passes i to end of a range loop's steps with the targets' numbers held in registers and
// written back once: through memory, each `f += 1.5` waits on the store of the last pass. KI
// integer additions (by a constant, a local the steps do not write, or the loop's integer),
// then KF float additions; a pass whose integer would overflow is left undone for the caller's
// road. Gives the pass to run next in i, and whether all are done.
template <std::size_t KI, std::size_t KF>
bool register_passes(Dynamic *const *int_target, const std::int64_t *int_by,
                     const bool *int_reads_var, Dynamic *const *float_target,
                     const double *float_by, Dynamic &var, std::int64_t &i, std::int64_t end) {
  std::int64_t ints[KI + 1], by[KI + 1];
  bool reads_var[KI + 1];
  double floats[KF + 1], fby[KF + 1];
  for (std::size_t j = 0; j < KI; ++j) {
    ints[j] = int_target[j]->as_int();
    by[j] = int_by[j];
    reads_var[j] = int_reads_var[j];
  }
  for (std::size_t j = 0; j < KF; ++j) {
    floats[j] = float_target[j]->as_float();
    fby[j] = float_by[j];
  }
  bool done = false;
  for (;; ++i) {
    std::int64_t next[KI + 1];
    bool overflow = false;
    for (std::size_t j = 0; j < KI; ++j)
      overflow |= __builtin_add_overflow(ints[j], reads_var[j] ? i : by[j], &next[j]);
    if (overflow)
      break;
    for (std::size_t j = 0; j < KI; ++j)
      ints[j] = next[j];
    for (std::size_t j = 0; j < KF; ++j)
      floats[j] += fby[j];
    if (i == end) {
      var.int_ref() = end;
      done = true;
      break;
    }
  }
  for (std::size_t j = 0; j < KI; ++j)
    int_target[j]->int_ref() = ints[j];
  for (std::size_t j = 0; j < KF; ++j)
    float_target[j]->float_ref() = floats[j];
  return done;
}

// The steps as register_passes takes them, when they are such: additions and subtractions on
// distinct targets that no step reads, none of them the loop variable.
template <std::size_t K>
bool any_register_passes(const NumberStep (&steps)[K], Dynamic *const (&target)[K],
                         const Dynamic *const (&source)[K], Dynamic &var, std::int64_t &i,
                         std::int64_t end) {
  using Op = NumberStep::Op;
  if (!var.is_plain(Kind::integer))
    return false;
  Dynamic *int_target[K], *float_target[K];
  std::int64_t int_by[K];
  bool int_reads_var[K];
  double float_by[K];
  std::size_t ki = 0, kf = 0;
  for (std::size_t j = 0; j < K; ++j) {
    const NumberStep &s = steps[j];
    if (target[j] == &var)
      return false;
    for (std::size_t t = 0; t < K; ++t)
      if ((t != j && target[t] == target[j]) || (s.from_local && source[j] == target[t]))
        return false;
    switch (s.op) {
    case Op::float_add:
    case Op::float_sub:
      if (!target[j]->is_writable(Kind::floating))
        return false;
      float_target[kf] = target[j];
      float_by[kf++] = s.op == Op::float_add ? s.float_value : -s.float_value;
      break;
    case Op::int_add:
    case Op::int_sub: {
      if (!target[j]->is_writable(Kind::integer))
        return false;
      bool reads_var = s.from_local && source[j] == &var;
      if (s.from_local && !reads_var && !source[j]->is_int())
        return false;
      std::int64_t by = s.from_local ? (reads_var ? 0 : source[j]->as_int()) : s.int_value;
      if (s.op == Op::int_sub) {
        if (reads_var || by == std::numeric_limits<std::int64_t>::min())
          return false;
        by = -by;
      }
      int_target[ki] = target[j];
      int_reads_var[ki] = reads_var;
      int_by[ki++] = by;
      break;
    }
    default:
      return false;
    }
  }
  bool done = false;
  [&]<std::size_t... KI>(std::index_sequence<KI...>) {
    ((ki == KI && (done = register_passes<KI, K - KI>(int_target, int_by, int_reads_var,
                                                      float_target, float_by, var, i, end),
                   true)) ||
     ...);
  }
  (std::make_index_sequence<K + 1>{});
  return done;
}

template <std::size_t K, class Items>
Passes number_passes(Interp &in, const ForNode *n, const Items &items, Dynamic &var,
                     std::int64_t next, std::int64_t end) {
  // Copies the writes cannot alias, so that they stay in registers.
  NumberStep steps[K];
  std::copy_n(n->steps.data(), K, steps);
  const auto &direct = n->body->direct;
  std::int64_t i = next;
  bool leave = false, missed = false;
  std::int64_t missed_at = 0;
  while (!leave && in.plain && !in.scope_changed && in.base + n->steps_top <= in.scope.size()) {
    Dynamic *target[K];
    const Dynamic *source[K];
    for (std::size_t j = 0; j < K; ++j) {
      target[j] = in.slots + in.base + steps[j].offset;
      source[j] = in.slots + in.base + steps[j].source;
    }
    if constexpr (std::is_same_v<Items, RangeItems>) {
      items.set(var, i);
      if (any_register_passes<K>(steps, target, source, var, i, end))
        return {true, Flow::normal, end};
    }
    for (;;) {
      items.set(var, i);
      std::size_t j = 0;
      while (j < K && apply_step(steps[j], *target[j], source[j]))
        ++j;
      bool checked = j == K;
      if (!checked) {
        leave = missed && missed_at == i - 1;
        missed = true;
        missed_at = i;
        // The rest of the pass as the general loop runs it.
        Dynamic v;
        Flow f = Flow::normal;
        for (; j < K && f == Flow::normal; ++j)
          f = direct[j].first(in, direct[j].second, v);
        if (f != Flow::normal && f != Flow::continue_loop)
          return {true, f, i};
      }
      if (i == end)
        return {true, Flow::normal, i};
      ++i;
      if (!checked)
        break;
    }
  }
  return {false, Flow::normal, i};
}

template <class Items, std::size_t... K>
Passes any_number_passes(std::index_sequence<K...>, Interp &in, const ForNode *n,
                         const Items &items, Dynamic &var, std::int64_t i, std::int64_t end) {
  Passes p{false, Flow::normal, i};
  ((n->steps.size() == K + 1 && (p = number_passes<K + 1>(in, n, items, var, i, end), true)), ...);
  return p;
}

} // namespace

Flow Interp::exec_for(const ForNode *n, Dynamic &out) {
  std::uint64_t needed = 1 + (n->counter.empty() ? 0 : 1);
  if (scope.size() + needed > engine.limits.variables_limit || scope.size() + needed < scope.size())
    return fail(EvalError::make(ErrorKind::ErrorTooManyVariables, n->var_pos));
  // The loop sees the iterable as it was when it started. An array variable that the body
  // cannot reach is read in place instead of copied.
  Dynamic iterable;
  const Dynamic *in_place = nullptr;
  if (n->iterable->kind == NodeKind::Local) {
    auto *l = static_cast<const LocalNode *>(n->iterable.get());
    Dynamic *slot = nullptr;
    TRY_FLOW(open_local(*this, l, slot));
    if (slot->is(Kind::array) && !uses_var(n->body.get(), l->name.view()))
      in_place = slot;
    else
      iterable = slot->clone().flatten();
  } else {
    TRY_FLOW(expr(n->iterable.get(), iterable));
    iterable = std::move(iterable).flatten();
  }
  // A reference container is looked at as it is now: a copy whose items are shared.
  if (iterable.is_shared())
    iterable = iterable.clone_shared_inner();
  IteratorFactory factory =
      find_type_iterator(*this, in_place ? type_ids::array : iterable.type_id());
  if (!factory)
    return fail(EvalError::make(ErrorKind::ErrorFor, n->iterable_start));
  if (in_place && factory != iterate_array) {
    iterable = in_place->clone();
    in_place = nullptr;
  }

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

  // The scope's slots never move, and the body's own variables and calls stay above these.
  Dynamic *counter_var = n->counter.empty() ? nullptr : &scope.value(counter_slot);
  Dynamic *loop_var = &scope.value(var_slot);

  // One pass of the body; gives normal to go on, break_loop or another end to stop.
  auto pass = [&](std::int64_t r, Dynamic &&item) -> Flow {
    if (counter_var)
      set_loop_var(*counter_var, Dynamic::from_int(r));
    set_loop_var(*loop_var, std::move(item));
    if (empty_body)
      return tick(body->pos);
    Dynamic v;
    Flow f = block(body, v);
    return f == Flow::continue_loop ? Flow::normal : f;
  };

  // A pass over a body without declarations: its statements as a plain list, one value
  // reused for their result (the caller enters the body's level once for all passes).
  const NodeP *first = body->stmts.data(), *last = first + body->stmts.size();
  // Read once: the body's statements cannot change them, but the compiler cannot tell.
  const auto *direct = body->direct.data(), *direct_end = direct + body->direct.size();
  auto plain_pass = [&](Dynamic &v) {
    v.clear();
    Flow f = Flow::normal;
    if (direct != direct_end) {
      for (const auto *d = direct; d != direct_end; ++d) {
        f = d->first(*this, d->second, v);
        if (f != Flow::normal)
          break;
      }
      return f == Flow::continue_loop ? Flow::normal : f;
    }
    for (const NodeP *s = first; s != last; ++s) {
      f = stmt(s->get(), v);
      if (f != Flow::normal)
        break;
    }
    return f == Flow::continue_loop ? Flow::normal : f;
  };

  Flow result = Flow::normal;
  auto finish = [&](Flow f) {
    scope.rewind(saved);
    if (f == Flow::break_loop) {
      out = std::move(flow_value);
      return Flow::normal;
    }
    return f;
  };

  if (factory == iterate_exclusive_range || factory == iterate_inclusive_range) {
    bool inclusive = factory == iterate_inclusive_range;
    std::int64_t from, to;
    if (inclusive) {
      const auto &r = static_cast<const InclusiveRangeHost &>(iterable.as_host()).value;
      from = r.start;
      to = r.end;
      // A host's range that has already given its end has nothing left.
      if (r.exhausted) {
        from = 1;
        to = 0;
      }
    } else {
      const auto &r = static_cast<const ExclusiveRangeHost &>(iterable.as_host()).value;
      from = r.start;
      to = r.end;
    }
    // The hottest loop of all: the pass is written out here, the slots read once (they never
    // move), one value reused for the body's result.
    Dynamic *counter = n->counter.empty() ? nullptr : &scope.value(counter_slot);
    Dynamic *var = &scope.value(var_slot);
    Dynamic v;
    std::int64_t r = 0;
    if (!body->declares && !empty_body && !counter) {
      // The body as a plain list of statements, entered once, the variable written in place
      // while it holds an integer.
      bool empty = inclusive ? from > to : from >= to;
      std::int64_t end = empty ? from : inclusive ? to : to - 1;
      ++scope_level;
      std::int64_t i = from;
      if (!empty && !n->steps.empty()) {
        Passes p = any_number_passes(std::make_index_sequence<max_number_steps>(), *this, n,
                                     RangeItems{}, *var, i, end);
        empty = p.done;
        result = p.flow;
        i = p.next;
      }
      // A body `a.push(x);`: pushes in place, the site's cache filled by a first pass of the
      // statement itself; a second miss leaves the rest to the statement.
      for (int tries = 0; tries < 2 && !empty && n->push_step; ++tries) {
        if (push_passes(*this, body->stmts[0].get(), *var, i, end)) {
          empty = true;
          break;
        }
        if (var->is_plain(Kind::integer))
          var->int_ref() = i;
        else
          set_loop_var(*var, Dynamic::from_int(i));
        result = plain_pass(v);
        if (result != Flow::normal || i == end)
          empty = true;
        else
          ++i;
      }
      for (; !empty; ++i) {
        if (var->is_plain(Kind::integer))
          var->int_ref() = i;
        else
          set_loop_var(*var, Dynamic::from_int(i));
        result = plain_pass(v);
        if (result != Flow::normal || i == end)
          break;
      }
      --scope_level;
      return finish(result);
    }
    for (std::int64_t i = from; inclusive ? i <= to : i < to; ++i, ++r) {
      if (counter)
        set_loop_var(*counter, Dynamic::from_int(r));
      set_loop_var(*var, Dynamic::from_int(i));
      if (empty_body) {
        result = tick(body->pos);
      } else {
        result = block(body, v);
        if (result == Flow::continue_loop)
          result = Flow::normal;
      }
      if (result != Flow::normal || i == std::numeric_limits<std::int64_t>::max())
        break;
    }
    return finish(result);
  }
  if (in_place) {
    const Array &items = in_place->as_array();
    if (!body->declares && !empty_body && !counter_var) {
      // As for ranges: the body's statements run as a plain list, one value reused.
      ++scope_level;
      std::int64_t i = 0, end = static_cast<std::int64_t>(items.size()) - 1;
      bool done = items.empty();
      if (!done && !n->steps.empty()) {
        Passes p = any_number_passes(std::make_index_sequence<max_number_steps>(), *this, n,
                                     ArrayItems{items}, *loop_var, i, end);
        done = p.done;
        result = p.flow;
        i = p.next;
      }
      Dynamic v;
      for (; !done; ++i) {
        ArrayItems{items}.set(*loop_var, i);
        result = plain_pass(v);
        if (result != Flow::normal || i == end)
          break;
      }
      --scope_level;
      return finish(result);
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
      result = pass(static_cast<std::int64_t>(i), items[i].clone());
      if (result != Flow::normal)
        break;
    }
    return finish(result);
  }
  if (factory == iterate_array) {
    Array &items = iterable.as_array();
    for (std::size_t i = 0; i < items.size(); ++i) {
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
    if (r == std::numeric_limits<std::int64_t>::max())
      return finish(
          fail_at(arithmetic_error("for-loop counter overflow: " + std::to_string(r)), n->var_pos));
    result = pass(r++, std::move(item).flatten());
    if (result != Flow::normal)
      break;
  }
  return finish(result);
}

} // namespace scrivel
