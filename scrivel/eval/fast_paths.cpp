#include "scrivel/eval/fast_paths.h"

#include "scrivel/api/engine.h"
#include "scrivel/eval/int_ops.h"
#include "scrivel/eval/interp.h"
#include "scrivel/func/script_function.h"
#include "scrivel/module/script_module.h"
#include "scrivel/types/fn_ptr.h"

#include <algorithm>
#include <optional>

namespace scrivel {

// Each path below does what the general evaluator does for the same node, operations counted
// the same way, and hands the node to the general evaluator whenever a value is not the
// plain kind it expects.
struct FastPaths {
  static bool is_number_operand(const Node *n) {
    if (n->kind == NodeKind::Local)
      return true;
    if (n->kind != NodeKind::Const)
      return false;
    const Dynamic &v = static_cast<const ConstNode *>(n)->value;
    return v.is_int() || v.is_float();
  }

  // A constant or a local variable, read where it stands (null when the local is not there).
  static const Dynamic *operand(Interp &in, const Node *n) {
    if (n->kind == NodeKind::Const)
      return &static_cast<const ConstNode *>(n)->value;
    auto *l = static_cast<const LocalNode *>(n);
    return in.local_slot(l->offset, l->name);
  }

  static bool is_number(const Dynamic *v) { return v->is_int() || v->is_float(); }

  // lhs op rhs, both a local or a numeric constant: one operation for the node, one for each
  // operand.
  static Flow binop(Interp &in, const Node *n, Dynamic &out) {
    auto *b = static_cast<const BinOpNode *>(n);
    const Dynamic *x = operand(in, b->lhs.get());
    const Dynamic *y = operand(in, b->rhs.get());
    if (x && y && in.room_for_operator(3)) {
      if (x->is_int() && y->is_int()) {
        if (int_binop(b->op, x->as_int(), y->as_int(), out)) {
          in.count(3);
          return Flow::normal;
        }
      } else if (is_number(x) && is_number(y)) {
        return float_binop(in, b, *x, *y, out);
      }
    }
    return in.expr_slow(n, out);
  }

  // Out of line, so that the integer path above needs no stack frame.
  [[gnu::noinline]] static Flow float_binop(Interp &in, const BinOpNode *b, const Dynamic &x,
                                            const Dynamic &y, Dynamic &out) {
    EvalErrorPtr err;
    if (builtin_binary_op(b->op, x, y, out, err, in.bounds) == OpOutcome::ok) {
      in.count(3);
      return Flow::normal;
    }
    return in.expr_slow(b, out);
  }

  // local = value and local op= value, the value a local or a numeric constant: one operation
  // for the statement, one for the value, one for the target.
  [[gnu::noinline]] static Flow assign_local(Interp &in, const Node *n, Dynamic &out) {
    auto *a = static_cast<const AssignNode *>(n);
    auto *t = static_cast<const LocalNode *>(a->target.get());
    Dynamic *x = in.local_slot(t->offset, t->name);
    const Dynamic *v = operand(in, a->value.get());
    if (x && v && is_number(v) && !x->is_shared() && !x->is_read_only() && in.room_for(3)) {
      if (a->op == BinOp::none) {
        Dynamic copy = v->clone();
        *x = std::move(copy);
        in.count(3);
        out.clear();
        return Flow::normal;
      }
      if (in.direct_operators && number_op_assign(a->op, *x, *v)) {
        in.count(3);
        out.clear();
        return Flow::normal;
      }
    }
    return in.stmt_slow(n, out);
  }

  // The slot of a local whose offset a node keeps (its name from the local node when the
  // scope has changed).
  [[gnu::always_inline]] static Dynamic *slot_at(Interp &in, std::uint32_t offset,
                                                 const Node *local) {
    std::size_t i = in.base + offset;
    if (__builtin_expect(!in.scope_changed && i < in.scope.size(), 1)) {
      // The scope's storage exists while it holds a variable: no null test on the slot.
      if (!in.slots)
        __builtin_unreachable();
      return in.slots + i;
    }
    return in.local_slot_by_name(as_local(local)->name);
  }

  // local op= integer on an integer local, the operator known when the node was lowered: the
  // node's constant, or for FromLocal a local read where it stands (sum += v).
  template <BinOp Op, bool FromLocal>
  static Flow assign_int(Interp &in, const Node *n, Dynamic &out) {
    auto *a = static_cast<const AssignNode *>(n);
    Dynamic *x = slot_at(in, a->target_offset, a->target.get());
    const Dynamic *v =
        FromLocal ? slot_at(in, as_local(a->value.get())->offset, a->value.get()) : &a->number;
    // A constant's kind was known when the node was lowered.
    bool ints = !FromLocal || (v && v->is_int());
    if (x && ints && x->is_writable(Kind::integer) && in.room_for_operator(3)) {
      std::int64_t y = v->as_int(), r;
      bool overflow = Op == BinOp::add_assign   ? __builtin_add_overflow(x->as_int(), y, &r)
                      : Op == BinOp::sub_assign ? __builtin_sub_overflow(x->as_int(), y, &r)
                                                : __builtin_mul_overflow(x->as_int(), y, &r);
      if (!overflow) {
        x->int_ref() = r;
        in.count(3);
        out.clear();
        return Flow::normal;
      }
    }
    // Only a number can take the in-place road (out += p on a text goes straight on).
    if (x && !is_number(x))
      return Op == BinOp::add_assign ? append_text(in, n, out) : in.stmt_slow(n, out);
    return assign_local(in, n, out);
  }

  // text += text on a text local, the added text a constant or another local: appended in
  // place, as the general statement appends it, without the copy of the value.
  [[gnu::noinline]] static Flow append_text(Interp &in, const Node *n, Dynamic &out) {
    auto *a = static_cast<const AssignNode *>(n);
    const Node *value = a->value.get();
    Dynamic *x = slot_at(in, a->target_offset, a->target.get());
    const Dynamic *v = value->kind == NodeKind::Const
                           ? &static_cast<const ConstNode *>(value)->value
                           : slot_at(in, as_local(value)->offset, value);
    // The same variable on both sides would append a text to itself while it grows.
    if (x && v && x != v && x->is_writable(Kind::string) && v->is_string() && in.direct_operators &&
        !in.measure_limits && in.room_for(3)) {
      ImmutableString &s = x->string_ref();
      const ImmutableString &add = v->as_string();
      const std::uint64_t limit = in.bounds.string_bytes;
      // Over the limit: the general statement gives the error.
      if (s.empty() || add.empty() || !limit || s.size() + add.size() <= limit) {
        immutable_string_append(s, add);
        in.count(3);
        out.clear();
        return Flow::normal;
      }
    }
    return in.stmt_slow(n, out);
  }

  template <bool FromLocal> static FastFn int_assign_path(BinOp op) {
    switch (op) {
    case BinOp::add_assign:
      return &assign_int<BinOp::add_assign, FromLocal>;
    case BinOp::sub_assign:
      return &assign_int<BinOp::sub_assign, FromLocal>;
    case BinOp::mul_assign:
      return &assign_int<BinOp::mul_assign, FromLocal>;
    default:
      return nullptr;
    }
  }

  template <BinOp Op> static Flow assign_float_const(Interp &in, const Node *n, Dynamic &out) {
    auto *a = static_cast<const AssignNode *>(n);
    Dynamic *x = slot_at(in, a->target_offset, a->target.get());
    if (x && x->is_writable(Kind::floating) && in.room_for_operator(3)) {
      double y = a->number.as_float();
      if constexpr (Op == BinOp::add_assign)
        x->float_ref() += y;
      else if constexpr (Op == BinOp::sub_assign)
        x->float_ref() -= y;
      else if constexpr (Op == BinOp::mul_assign)
        x->float_ref() *= y;
      else
        x->float_ref() /= y;
      in.count(3);
      out.clear();
      return Flow::normal;
    }
    return assign_local(in, n, out);
  }

  // The statement as a number step, when its evaluator is assign_int or assign_float_const
  // (which the step's road then stands for).
  static std::optional<NumberStep> number_step(const Node &s) {
    if (s.kind != NodeKind::Assign || !s.fast)
      return std::nullopt;
    auto &a = static_cast<const AssignNode &>(s);
    using Op = NumberStep::Op;
    NumberStep step{Op::int_add};
    step.offset = a.target_offset;
    bool floating = false;
    if (a.value->kind == NodeKind::Local && s.fast == int_assign_path<true>(a.op)) {
      step.from_local = true;
      step.source = as_local(a.value.get())->offset;
    } else if (a.value->kind == NodeKind::Const && s.fast == assign_const_path(a.op, a.number)) {
      floating = a.number.is_float();
      if (floating)
        step.float_value = a.number.as_float();
      else
        step.int_value = a.number.as_int();
    } else {
      return std::nullopt;
    }
    switch (a.op) {
    case BinOp::add_assign:
      step.op = floating ? Op::float_add : Op::int_add;
      break;
    case BinOp::sub_assign:
      step.op = floating ? Op::float_sub : Op::int_sub;
      break;
    case BinOp::mul_assign:
      step.op = floating ? Op::float_mul : Op::int_mul;
      break;
    default:
      step.op = Op::float_div;
      break;
    }
    return step;
  }

  static FastFn assign_const_path(BinOp op, const Dynamic &v) {
    if (v.is_int())
      return int_assign_path<false>(op);
    if (v.is_float()) {
      switch (op) {
      case BinOp::add_assign:
        return &assign_float_const<BinOp::add_assign>;
      case BinOp::sub_assign:
        return &assign_float_const<BinOp::sub_assign>;
      case BinOp::mul_assign:
        return &assign_float_const<BinOp::mul_assign>;
      case BinOp::div_assign:
        return &assign_float_const<BinOp::div_assign>;
      default:
        return nullptr;
      }
    }
    return nullptr;
  }

  // A call this site has already resolved to a script function of the script itself, with N
  // arguments (known when the node was lowered, so that their loops unroll).
  template <std::size_t N> static Flow call_script(Interp &in, const Node *n, Dynamic &out) {
    auto *c = static_cast<const CallNode *>(n);
    if (c->plain_version != in.env_version) {
      const CallCache &cache = c->cache;
      if (cache.ntypes != 0xfe || cache.version != in.env_version)
        return in.expr_slow(n, out);
      const ResolvedFn *fn = cache.fn;
      if (!fn->script || fn->env || !fn->source.empty() || fn->script->params.size() != N)
        return in.expr_slow(n, out);
      c->plain = fn->script.get();
      c->plain_version = cache.version;
      const BlockNode &b = *c->plain->body;
      bool one = !b.declares && b.stmts.size() == 1 && b.direct.size() == 1;
      c->plain_entry = one ? b.direct[0].first : nullptr;
      c->plain_stmt = one ? b.direct[0].second : nullptr;
      note_leaf(c);
    }
    const ScriptFunction &sf = *c->plain;

    TRY_FLOW(in.tick(n->pos));
    Dynamic vals[N == 0 ? 1 : N];
    std::size_t first = 0;
    bool first_by_ref = false;
    if (N > 0 && c->args[0]->kind == NodeKind::Local) {
      // Read last, as the general path does (it goes by reference there).
      auto *l = static_cast<const LocalNode *>(c->args[0].get());
      TRY_FLOW(in.tick(l->pos));
      for (std::size_t i = 1; i < N; ++i)
        TRY_FLOW(arg(in, c->args[i].get(), vals[i]));
      Dynamic *slot = in.local_slot(l->offset, l->name);
      TRY_FLOW(in.tick(l->pos));
      if (!slot)
        return in.fail(
            EvalError::with_text(ErrorKind::ErrorVariableNotFound, l->name.str(), l->pos));
      first_by_ref = !slot->is_read_only() && !slot->is_shared();
      vals[0] = slot->clone();
      first = N;
    }
    for (std::size_t i = first; i < N; ++i)
      TRY_FLOW(arg(in, c->args[i].get(), vals[i]));
    std::size_t checked = first_by_ref ? 1 : 0;
    for (std::size_t i = checked; i < N; ++i)
      if (vals[i].is_shared() && vals[i].as_shared().writing() && !vals[i].as_shared().reference)
        return data_race(in, c, i - checked + 1);
    if (sf.body->stmts.empty()) {
      out.clear();
      return Flow::normal;
    }
    ++in.call_level;
    Flow f = enter<N>(in, sf, vals, c->pos, out);
    --in.call_level;
    return f;
  }

  // Whether the plain function's one statement is an if_local_int on its parameter: then the
  // call knows the branch from its argument, and a branch that is the parameter itself needs
  // no frame.
  static void note_leaf(const CallNode *c) {
    c->leaf_op = BinOp::none;
    if (c->args.size() != 1 || !c->arg0_local_add || !c->plain_stmt ||
        c->plain_stmt->kind != NodeKind::If)
      return;
    auto *s = static_cast<const IfNode *>(c->plain_stmt);
    if (s->cond->kind != NodeKind::BinOp)
      return;
    auto *b = static_cast<const BinOpNode *>(s->cond.get());
    if (!b->local_int || b->local_offset != 0 || c->plain_entry != by_operator<IfLocalInt>(b->op) ||
        !c->plain_entry)
      return;
    auto is_param = [](const Node *l) { return l && as_local(l)->offset == 0; };
    c->leaf_then = is_param(s->then_local);
    c->leaf_else = is_param(s->else_local);
    // A branch if_local_int runs as value_expr (the other kinds go through the statement).
    c->leaf_then_stmt = s->then_local ? nullptr : s->then_value_stmt;
    c->leaf_else_stmt = s->else_local ? nullptr : s->else_value_stmt;
    c->leaf_op = b->op;
    c->leaf_value = b->int_value;
  }

  // Arguments made of locals, constants and operators only: nothing in them looks a name up,
  // so they can be evaluated straight into the callee's frame.
  static bool frame_pure(const Node *n) {
    switch (n->kind) {
    case NodeKind::Local:
    case NodeKind::Const:
      return true;
    case NodeKind::BinOp: {
      auto *b = static_cast<const BinOpNode *>(n);
      return frame_pure(b->lhs.get()) && frame_pure(b->rhs.get());
    }
    case NodeKind::Unary:
      return frame_pure(static_cast<const UnaryNode *>(n)->operand.get());
    default:
      return false;
    }
  }

  // call_script for frame-pure arguments when no operation needs asking about: the values
  // never leave their slots. The frame's names are the function's own, lent, not counted.
  template <std::size_t N> static Flow call_direct(Interp &in, const Node *n, Dynamic &out) {
    auto *c = static_cast<const CallNode *>(n);
    const EngineLimits &limits = in.engine.limits;
    Scope &scope = in.scope;
    std::size_t start = scope.size();
    if (c->plain_version != in.env_version || in.counted || in.scope_changed ||
        in.call_level >= limits.call_depth_limit || start + N > limits.variables_limit)
      return call_script<N>(in, n, out);
    if (__builtin_expect(!in.lent_guarded, 0))
      return call_direct_guarded<N>(in, n, out);
    // The argument's integer form as frame_arg makes it, when the function branches on it.
    bool arg0_made = false;
    std::int64_t arg0 = 0;
    const Node *branch = nullptr;
    if constexpr (N == 1) {
      if (c->leaf_op != BinOp::none && in.plain) {
        std::size_t k = in.base + c->arg0_offset;
        if (k < start && in.slots[k].is_int() &&
            !__builtin_add_overflow(in.slots[k].as_int(), c->arg0_addend, &arg0)) {
          // The branch as if_local_int takes it.
          bool taken = int_compare(c->leaf_op, arg0, c->leaf_value);
          if (taken ? c->leaf_then : c->leaf_else) {
            out = Dynamic::from_int(arg0);
            return Flow::normal;
          }
          arg0_made = true;
          branch = taken ? c->leaf_then_stmt : c->leaf_else_stmt;
        }
      }
    }
    const ScriptFunction &sf = *c->plain;
    // The call and the callee's entry, counted together: nothing asks in between.
    in.count(2);
    Dynamic *args = scope.push_lent_frame(sf.params.data(), N);
    for (std::size_t i = 0; i < N; ++i) {
      if (i == 0 && arg0_made) {
        new (&args[0]) Dynamic(Dynamic::from_int(arg0));
        continue;
      }
      Flow f = frame_arg(in, c, i, args[i]);
      if (f != Flow::normal) {
        scope.pop_lent_frame(start, N);
        return f;
      }
    }
    if (!c->plain_entry && sf.body->stmts.empty()) {
      scope.pop_lent_frame(start, N);
      out.clear();
      return Flow::normal;
    }
    ++in.call_level;
    Flow f = run_lent_frame<N>(in, c, sf, start, out, branch);
    --in.call_level;
    return f;
  }

  // The outermost direct call: a throw (out of memory) takes down every frame above it
  // without releasing their names, since the lent ones were never counted. A handler here
  // rather than in each call keeps the calls' registers free.
  template <std::size_t N>
  [[gnu::noinline]] static Flow call_direct_guarded(Interp &in, const Node *n, Dynamic &out) {
    std::size_t start = in.scope.size();
    in.lent_guarded = true;
    try {
      Flow f = call_direct<N>(in, n, out);
      in.lent_guarded = false;
      return f;
    } catch (...) {
      in.lent_guarded = false;
      in.scope.drop_frames_keeping_names(start);
      throw;
    }
  }

  // Argument i of a direct call, evaluated into its slot of the callee's frame (unit).
  [[gnu::always_inline]] static Flow frame_arg(Interp &in, const CallNode *c, std::size_t i,
                                               Dynamic &slot) {
    if (i == 0 && c->arg0_local_add && in.direct_operators) {
      std::size_t k = in.base + c->arg0_offset;
      std::int64_t r;
      // The scope is unchanged on this road: the slot is where the offset says.
      if (k < in.scope.size() && in.slots[k].is_int() &&
          !__builtin_add_overflow(in.slots[k].as_int(), c->arg0_addend, &r)) {
        new (&slot) Dynamic(Dynamic::from_int(r));
        return Flow::normal;
      }
    }
    const Node *a = c->args[i].get();
    if (a->kind == NodeKind::BinOp && in.direct_operators) {
      auto *b = static_cast<const BinOpNode *>(a);
      if (b->local_add) {
        // f(n - 1): the argument's integer form without a call of its own.
        const Dynamic *x = slot_at(in, b->local_offset, b->lhs.get());
        std::int64_t r;
        if (x && x->is_int() && !__builtin_add_overflow(x->as_int(), b->addend, &r)) {
          new (&slot) Dynamic(Dynamic::from_int(r));
          return Flow::normal;
        }
      } else if (b->local_int) {
        const Dynamic *x = slot_at(in, b->local_offset, b->lhs.get());
        if (x && x->is_int() && int_binop(b->op, x->as_int(), b->int_value, slot))
          return Flow::normal;
      }
    }
    TRY_FLOW(in.expr(a, slot));
    if (slot.is_shared()) {
      slot = std::move(slot).flatten();
      if (slot.is_shared() && slot.as_shared().writing() && !slot.as_shared().reference)
        return data_race(in, c, i + 1);
    }
    if (!slot.is_scalar() || slot.is_read_only())
      slot.set_access_mode(ValueAccess::read_write);
    return Flow::normal;
  }

  // run_frame for a frame push_lent_frame made, entered with the scope unchanged.
  // branch: the value statement of the if_local_int branch the argument was found to take,
  // run as the entry would run it.
  template <std::size_t N>
  [[gnu::always_inline]] static Flow run_lent_frame(Interp &in, const CallNode *c,
                                                    const ScriptFunction &fn, std::size_t start,
                                                    Dynamic &out, const Node *branch = nullptr) {
    std::size_t saved_base = in.base, saved_floor = in.floor;
    Dynamic *saved_this = in.this_ptr;
    in.base = in.floor = start;
    in.this_ptr = nullptr;
    Flow f;
    if (FastFn entry = c->plain_entry) {
      out.clear();
      ++in.scope_level;
      f = branch ? branch_value(in, branch, out) : entry(in, c->plain_stmt, out);
      --in.scope_level;
    } else {
      f = body(in, fn.body.get(), out);
    }
    in.scope.pop_lent_frame(start, N);
    in.scope_changed = false;
    in.base = saved_base;
    in.floor = saved_floor;
    in.this_ptr = saved_this;
    if (f == Flow::normal)
      return Flow::normal;
    if (f == Flow::return_value) {
      out = std::move(in.flow_value);
      return Flow::normal;
    }
    return in.call_failed(fn, nullptr, f, c->pos);
  }

  // The callee's frame, from start on, holds its arguments: runs the body there and takes the
  // frame down again.
  [[gnu::always_inline]] static Flow run_frame(Interp &in, const ScriptFunction &fn,
                                               std::size_t start, Position pos, Dynamic &out,
                                               const CapturedEnvironment *named_by = nullptr) {
    std::size_t saved_base = in.base, saved_floor = in.floor;
    Dynamic *saved_this = in.this_ptr;
    bool saved_changed = in.scope_changed;
    in.base = in.floor = start;
    in.scope_changed = false;
    in.this_ptr = nullptr;

    // The environment version needs no restoring: only imports change it, and the blocks
    // that hold them restore it.
    Flow f = body(in, fn.body.get(), out);

    in.scope.rewind(start);
    in.scope_changed = saved_changed;
    in.base = saved_base;
    in.floor = saved_floor;
    in.this_ptr = saved_this;
    if (f == Flow::normal)
      return Flow::normal;
    if (f == Flow::return_value) {
      out = std::move(in.flow_value);
      return Flow::normal;
    }
    return in.call_failed(fn, named_by, f, pos);
  }

  // A function body; the usual one statement without the block's loop.
  [[gnu::always_inline]] static Flow body(Interp &in, const BlockNode *b, Dynamic &out) {
    if (b->declares || b->stmts.size() != 1)
      return in.block(b, out);
    out.clear();
    ++in.scope_level;
    // A statement with its own evaluator is called as stmt would call it.
    Flow f = b->direct.size() == 1 ? b->direct[0].first(in, b->direct[0].second, out)
                                   : in.stmt(b->stmts[0].get(), out);
    --in.scope_level;
    return f;
  }

  [[gnu::noinline]] static Flow data_race(Interp &in, const CallNode *c, std::size_t k) {
    return in.fail(EvalError::with_text(ErrorKind::ErrorDataRace, "argument #" + std::to_string(k) +
                                                                      " of function '" +
                                                                      c->name.str() + "'"));
  }

  // Runs a script function without receiver or caller's scope, its arguments moved into its
  // frame; env, if any, is the running one and names the function in an error.
  template <std::size_t N>
  [[gnu::always_inline]] static Flow enter(Interp &in, const ScriptFunction &fn, Dynamic *args,
                                           Position pos, Dynamic &out) {
    return enter_any(in, fn, nullptr, std::span<Dynamic>(args, N), pos, out);
  }

  [[gnu::always_inline]] static Flow enter_any(Interp &in, const ScriptFunction &fn,
                                               const CapturedEnvironment *env,
                                               std::span<Dynamic> args, Position pos,
                                               Dynamic &out) {
    TRY_FLOW(in.tick(pos));
    const EngineLimits &limits = in.engine.limits;
    if (in.call_level > limits.call_depth_limit)
      return in.fail(EvalError::make(ErrorKind::ErrorStackOverflow, pos));
    Scope &scope = in.scope;
    std::size_t start = scope.size();
    if (start + args.size() > limits.variables_limit)
      return in.fail(EvalError::make(ErrorKind::ErrorTooManyVariables, pos));
    for (std::size_t i = 0; i < args.size(); ++i)
      scope.push_argument(fn.params[i], std::move(args[i]));
    return run_frame(in, fn, start, pos, out, env);
  }

  // enter_any for a run that counts nothing, entered with the scope unchanged and a guard
  // set (lent_guarded): the frame's names are the function's own, lent, as a direct call lends
  // them (a comparer runs once per pair of elements).
  template <std::size_t N>
  static Flow call_back_lent(Interp &in, const ScriptFunction &fn, const CapturedEnvironment *env,
                             Dynamic *args, std::size_t n, Position pos, Dynamic &out) {
    if (N)
      n = N;
    const EngineLimits &limits = in.engine.limits;
    if (in.call_level > limits.call_depth_limit)
      return in.fail(EvalError::make(ErrorKind::ErrorStackOverflow, pos));
    Scope &scope = in.scope;
    const std::size_t start = scope.size();
    if (start + n > limits.variables_limit)
      return in.fail(EvalError::make(ErrorKind::ErrorTooManyVariables, pos));
    for (std::size_t i = 0; i < n; ++i)
      // What push_argument stores.
      if (!args[i].is_scalar() || args[i].is_read_only())
        args[i].set_access_mode(ValueAccess::read_write);
    scope.push_lent_frame_from(fn.params.data(), args, n);
    std::size_t saved_base = in.base, saved_floor = in.floor;
    Dynamic *saved_this = in.this_ptr;
    in.base = in.floor = start;
    in.this_ptr = nullptr;
    Flow f = body(in, fn.body.get(), out);
    scope.pop_lent_frame(start, n);
    in.scope_changed = false;
    in.base = saved_base;
    in.floor = saved_floor;
    in.this_ptr = saved_this;
    if (f == Flow::normal)
      return Flow::normal;
    if (f == Flow::return_value) {
      out = std::move(in.flow_value);
      return Flow::normal;
    }
    return in.call_failed(fn, env, f, pos);
  }

  static Flow call_back_lent_any(Interp &in, const ScriptFunction &fn,
                                 const CapturedEnvironment *env, std::span<Dynamic> args,
                                 Position pos, Dynamic &out) {
    switch (args.size()) {
    case 1:
      return call_back_lent<1>(in, fn, env, args.data(), 1, pos, out);
    case 2:
      return call_back_lent<2>(in, fn, env, args.data(), 2, pos, out);
    default:
      return call_back_lent<0>(in, fn, env, args.data(), args.size(), pos, out);
    }
  }

  // The outermost lent callback outside a guard, as call_direct_guarded for direct calls.
  [[gnu::noinline]] static Flow call_back_lent_guarded(Interp &in, const ScriptFunction &fn,
                                                       const CapturedEnvironment *env,
                                                       std::span<Dynamic> args, Position pos,
                                                       Dynamic &out) {
    std::size_t start = in.scope.size();
    in.lent_guarded = true;
    try {
      Flow f = call_back_lent_any(in, fn, env, args, pos, out);
      in.lent_guarded = false;
      return f;
    } catch (...) {
      in.lent_guarded = false;
      in.scope.drop_frames_keeping_names(start);
      throw;
    }
  }

  static Flow local(Interp &in, const Node *n, Dynamic &out) {
    auto *l = static_cast<const LocalNode *>(n);
    Dynamic *slot = in.local_slot(l->offset, l->name);
    if (slot && !slot->is_shared() && in.room_for(1)) {
      in.count(1);
      out = slot->clone();
      return Flow::normal;
    }
    return in.expr_slow(n, out);
  }

  // Any other operands: evaluated in order, then the integer form or the general one.
  static Flow binop_any(Interp &in, const Node *n, Dynamic &out) {
    auto *b = static_cast<const BinOpNode *>(n);
    if (is_number_operand(b->lhs.get()) || is_number_operand(b->rhs.get())) {
      TRY_FLOW(in.tick(n->pos));
      return in.eval_binop(b, out);
    }
    TRY_FLOW(in.tick(n->pos));
    Dynamic lhs, rhs;
    TRY_FLOW(arg(in, b->lhs.get(), lhs));
    TRY_FLOW(arg(in, b->rhs.get(), rhs));
    if (in.direct_operators && lhs.is_int() && rhs.is_int() &&
        int_binop(b->op, lhs.as_int(), rhs.as_int(), out))
      return Flow::normal;
    return in.binop_values(b, lhs, rhs, out);
  }

  // Neither operand a local or a number: both evaluated, the operator fixed per node.
  template <BinOp Op> static Flow binop_values_t(Interp &in, const Node *n, Dynamic &out) {
    auto *b = static_cast<const BinOpNode *>(n);
    TRY_FLOW(in.tick(n->pos));
    Dynamic lhs, rhs;
    TRY_FLOW(arg(in, b->lhs.get(), lhs));
    TRY_FLOW(arg(in, b->rhs.get(), rhs));
    if (lhs.is_int() && rhs.is_int() && in.direct_operators &&
        int_binop_t<Op>(lhs.as_int(), rhs.as_int(), out))
      return Flow::normal;
    return in.binop_values(b, lhs, rhs, out);
  }
  template <BinOp Op> struct BinopValues {
    static Flow run(Interp &in, const Node *n, Dynamic &out) {
      return binop_values_t<Op>(in, n, out);
    }
  };

  // out = v.clone(), made in place over a scalar without the temporary.
  [[gnu::always_inline]] static void copy_into(Dynamic &out, const Dynamic &v) {
    if (v.is_scalar() && out.is_scalar()) {
      out.~Dynamic();
      new (&out) Dynamic(v.clone());
    } else {
      out = v.clone();
    }
  }

  static const LocalNode *as_local(const Node *n) { return static_cast<const LocalNode *>(n); }
  static std::int64_t int_const(const Node *n) {
    return static_cast<const ConstNode *>(n)->value.as_int();
  }

  // local op integer constant (n - 1, i < 10), the most common operator shape.
  template <BinOp Op> static Flow binop_local_int(Interp &in, const Node *n, Dynamic &out) {
    auto *b = static_cast<const BinOpNode *>(n);
    const Dynamic *x = slot_at(in, b->local_offset, b->lhs.get());
    if (x && x->is_int() && in.room_for_operator(3) &&
        int_binop_t<Op>(x->as_int(), b->int_value, out)) {
      in.count(3);
      return Flow::normal;
    }
    return binop(in, n, out);
  }

  // local op local (p < q in a comparer, i < n): both read where they stand.
  template <BinOp Op> static Flow binop_locals(Interp &in, const Node *n, Dynamic &out) {
    auto *b = static_cast<const BinOpNode *>(n);
    const Dynamic *x = slot_at(in, as_local(b->lhs.get())->offset, b->lhs.get());
    const Dynamic *y = slot_at(in, as_local(b->rhs.get())->offset, b->rhs.get());
    if (x && y && x->is_int() && y->is_int() && in.room_for_operator(3) &&
        int_binop_t<Op>(x->as_int(), y->as_int(), out)) {
      in.count(3);
      return Flow::normal;
    }
    return binop(in, n, out);
  }

  // if local cmp integer constant: one operation for the statement, three for the condition.
  // The plain run's common case first, with no call but tail calls, so that it needs no stack
  // frame: an integer local, and a branch `{ local }` holding a number or `{ expression }`.
  template <BinOp Op> static Flow if_local_int(Interp &in, const Node *n, Dynamic &out) {
    auto *s = static_cast<const IfNode *>(n);
    auto *b = static_cast<const BinOpNode *>(s->cond.get());
    std::size_t i = in.base + b->local_offset;
    if (__builtin_expect(in.plain && !in.scope_changed && i < in.scope.size(), 1)) {
      const Dynamic &x = in.slots[i];
      if (x.is_int()) {
        // A branch on the comparison itself rather than on what it selects: a wrong guess
        // is found as soon as the comparison is made.
        if (int_compare(Op, x.as_int(), b->int_value)) {
          if (const Node *l = s->then_local) {
            if (copy_scalar_local(in, l, out))
              return Flow::normal;
          } else if (s->then_value_stmt) {
            return value_expr<true>(in, s->then_value_stmt, out);
          }
        } else {
          if (const Node *l = s->else_local) {
            if (copy_scalar_local(in, l, out))
              return Flow::normal;
          } else if (s->else_value_stmt) {
            return value_expr<true>(in, s->else_value_stmt, out);
          }
        }
      }
    }
    return if_local_int_general<Op>(in, n, out);
  }
  // out = the local's value, both scalars, the scope unchanged; false when that is not so.
  [[gnu::always_inline]] static bool copy_scalar_local(Interp &in, const Node *l, Dynamic &out) {
    std::size_t j = in.base + as_local(l)->offset;
    if (j < in.scope.size() && in.slots[j].is_scalar() && out.is_scalar()) {
      // copy_into's scalar case.
      out.~Dynamic();
      new (&out) Dynamic(in.slots[j].clone());
      return true;
    }
    return false;
  }
  template <BinOp Op>
  [[gnu::noinline]] static Flow if_local_int_general(Interp &in, const Node *n, Dynamic &out) {
    auto *s = static_cast<const IfNode *>(n);
    auto *b = static_cast<const BinOpNode *>(s->cond.get());
    const Dynamic *x = slot_at(in, b->local_offset, b->lhs.get());
    if (x && x->is_int()) {
      // Plain: nothing counted, so nothing to ask before the branch either.
      if (in.plain)
        return if_taken<Op, true>(in, s, x->as_int(), out);
      if (in.room_for_operator(4)) {
        in.count(4);
        return if_taken<Op, false>(in, s, x->as_int(), out);
      }
    }
    return if_stmt(in, n, out);
  }
  template <BinOp Op, bool Plain>
  [[gnu::always_inline]] static Flow if_taken(Interp &in, const IfNode *s, std::int64_t x,
                                              Dynamic &out) {
    auto *b = static_cast<const BinOpNode *>(s->cond.get());
    bool taken = int_compare(Op, x, b->int_value);
    if (const Node *value_stmt = taken ? s->then_value_stmt : s->else_value_stmt)
      return value_branch<Plain>(in, value_stmt, out);
    return branch_block(in, taken ? s->then_block.get() : s->else_block.get(), out);
  }

  // A branch, the common `{ value }` one without the block's loop.
  [[gnu::always_inline]] static Flow branch_block(Interp &in, const BlockNode *branch,
                                                  Dynamic &out) {
    if (!branch || branch->stmts.empty()) {
      out.clear();
      return Flow::normal;
    }
    if (!is_value_branch(branch))
      return in.block(branch, out);
    return value_branch(in, branch->stmts[0].get(), out);
  }

  static bool is_value_branch(const BlockNode *branch) {
    return branch && !branch->declares && branch->stmts.size() == 1 &&
           branch->stmts[0]->fast == &FastPaths::expr_stmt;
  }

  // The branch `{ value }`, s its one statement.
  // Plain: the run counts nothing (plain implies it), so neither the count nor the tick
  // need asking.
  template <bool Plain = false>
  [[gnu::always_inline]] static Flow value_branch(Interp &in, const Node *s, Dynamic &out) {
    const Node *value = static_cast<const JumpNode *>(s)->value.get();
    if (value->kind == NodeKind::Local && (Plain || in.room_for(2))) {
      // `{ local }`: read where it stands, as the statement and the variable count.
      auto *l = as_local(value);
      Dynamic *slot = in.local_slot(l->offset, l->name);
      if (slot && !slot->is_shared()) {
        if (!Plain)
          in.count(2);
        copy_into(out, *slot);
        return Flow::normal;
      }
    }
    return value_expr<Plain>(in, s, out);
  }
  // value_expr<true> in line, for a call that enters the branch itself.
  [[gnu::always_inline]] static Flow branch_value(Interp &in, const Node *s, Dynamic &out) {
    out.clear();
    ++in.scope_level;
    Flow f = in.expr(static_cast<const JumpNode *>(s)->value.get(), out);
    --in.scope_level;
    if (f == Flow::normal && out.is_shared())
      out = std::move(out).flatten();
    return f;
  }
  // The rest of value_branch, out of line: a branch that reads a local then needs no stack
  // frame of its own (the `{ n }` of a recursion's last step).
  template <bool Plain>
  [[gnu::noinline]] static Flow value_expr(Interp &in, const Node *s, Dynamic &out) {
    const Node *value = static_cast<const JumpNode *>(s)->value.get();
    out.clear();
    ++in.scope_level;
    Flow f = Plain ? Flow::normal : in.tick(s->pos);
    if (f == Flow::normal)
      f = in.expr(value, out);
    --in.scope_level;
    if (f == Flow::normal && out.is_shared())
      out = std::move(out).flatten();
    return f;
  }

  template <template <BinOp> class Path> static FastFn by_operator(BinOp op) {
    switch (op) {
    case BinOp::add:
      return &Path<BinOp::add>::run;
    case BinOp::sub:
      return &Path<BinOp::sub>::run;
    case BinOp::mul:
      return &Path<BinOp::mul>::run;
    case BinOp::lt:
      return &Path<BinOp::lt>::run;
    case BinOp::le:
      return &Path<BinOp::le>::run;
    case BinOp::gt:
      return &Path<BinOp::gt>::run;
    case BinOp::ge:
      return &Path<BinOp::ge>::run;
    case BinOp::eq:
      return &Path<BinOp::eq>::run;
    case BinOp::ne:
      return &Path<BinOp::ne>::run;
    default:
      return nullptr;
    }
  }
  template <BinOp Op> struct BinopLocalInt {
    static Flow run(Interp &in, const Node *n, Dynamic &out) {
      return binop_local_int<Op>(in, n, out);
    }
  };
  template <BinOp Op> struct BinopLocals {
    static Flow run(Interp &in, const Node *n, Dynamic &out) {
      return binop_locals<Op>(in, n, out);
    }
  };
  template <BinOp Op> struct IfLocalInt {
    static Flow run(Interp &in, const Node *n, Dynamic &out) {
      return if_local_int<Op>(in, n, out);
    }
  };

  static bool is_local_int(const BinOpNode &b) {
    return b.lhs->kind == NodeKind::Local && b.rhs->kind == NodeKind::Const &&
           static_cast<const ConstNode *>(b.rhs.get())->value.is_int();
  }

  static bool compare(Interp &in, const BinOpNode *b, bool &result) {
    const Dynamic *x = operand(in, b->lhs.get());
    const Dynamic *y = operand(in, b->rhs.get());
    if (x && y && x->is_int() && y->is_int() && in.room_for_operator(3)) {
      in.count(3);
      result = int_compare(b->op, x->as_int(), y->as_int());
      return true;
    }
    return false;
  }

  static Flow if_stmt(Interp &in, const Node *n, Dynamic &out) {
    auto *s = static_cast<const IfNode *>(n);
    TRY_FLOW(in.tick(n->pos));
    bool c;
    TRY_FLOW(in.condition(s->cond.get(), c));
    return branch_block(in, c ? s->then_block.get() : s->else_block.get(), out);
  }

  static Flow expr_stmt(Interp &in, const Node *n, Dynamic &out) {
    TRY_FLOW(in.tick(n->pos));
    TRY_FLOW(in.expr(static_cast<const JumpNode *>(n)->value.get(), out));
    if (out.is_shared())
      out = std::move(out).flatten();
    return Flow::normal;
  }

  static Flow arg(Interp &in, const Node *a, Dynamic &v) {
    Flow f = in.expr(a, v);
    if (f == Flow::normal && v.is_shared())
      v = std::move(v).flatten();
    return f;
  }
};

Flow call_back_plain(Interp &in, const ScriptFunction &fn, const CapturedEnvironment *env,
                     std::span<Dynamic> args, Position pos, Dynamic &out) {
  if (!in.counted && !in.scope_changed)
    return in.lent_guarded ? FastPaths::call_back_lent_any(in, fn, env, args, pos, out)
                           : FastPaths::call_back_lent_guarded(in, fn, env, args, pos, out);
  return FastPaths::enter_any(in, fn, env, args, pos, out);
}

BinOp parameter_comparison(const ScriptFunction &fn, std::uint8_t &lhs) {
  const BlockNode &b = *fn.body;
  if (fn.params.size() != 2 || b.declares || b.stmts.size() != 1 || b.direct.size() != 1 ||
      b.direct[0].first != &FastPaths::expr_stmt)
    return BinOp::none;
  const Node *v = static_cast<const JumpNode *>(b.direct[0].second)->value.get();
  if (v->kind != NodeKind::BinOp)
    return BinOp::none;
  auto *c = static_cast<const BinOpNode *>(v);
  if (!is_comparison(c->op) || c->lhs->kind != NodeKind::Local || c->rhs->kind != NodeKind::Local ||
      v->fast != FastPaths::by_operator<FastPaths::BinopLocals>(c->op))
    return BinOp::none;
  std::uint32_t x = FastPaths::as_local(c->lhs.get())->offset;
  std::uint32_t y = FastPaths::as_local(c->rhs.get())->offset;
  if (x + y != 1 || x * y != 0)
    return BinOp::none;
  lhs = static_cast<std::uint8_t>(x);
  return c->op;
}

// Here rather than beside the rest of RepeatedCall, so that the lent road is taken in line.
bool RepeatedCall::call(std::span<Dynamic> values, Dynamic &out, EvalErrorPtr &err) const {
  Interp &in = ctx_.interp;
  Flow r;
  // Only the environment version can make the closure's environment stop being the running
  // one, as call_fn_ptr's own check of it assumes.
  if (plain_ && version_ == in.env_version && plain_->params.size() == values.size()) {
    // `p < q` on two integers, in a run that counts nothing: what the call's lent frame and
    // the operator's road give, short of a limit that the call itself would meet.
    if (compare_ && in.plain && !in.scope_changed && values[0].is_int() && values[1].is_int() &&
        in.call_level < in.engine.limits.call_depth_limit &&
        in.scope.size() + 2 <= in.engine.limits.variables_limit) {
      const Dynamic &x = values[lhs_], &y = values[1 - lhs_];
      out = Dynamic::from_bool(int_compare(static_cast<BinOp>(compare_), x.as_int(), y.as_int()));
      return true;
    }
    ++in.call_level;
    const CapturedEnvironment *env = f_.environment.get();
    if (!in.counted && !in.scope_changed && in.lent_guarded && values.size() == 2)
      r = FastPaths::call_back_lent<2>(in, *plain_, env, values.data(), 2, ctx_.pos, out);
    else
      r = call_back_plain(in, *plain_, env, values, ctx_.pos, out);
    --in.call_level;
  } else {
    r = in.call_fn_ptr(f_, nullptr, values, ctx_.pos, out);
  }
  if (r == Flow::normal)
    return true;
  err = in.take_error(r, ctx_.pos);
  return false;
}

std::uint8_t RepeatedCall::in_place_comparison(bool &swapped) const {
  Interp &in = ctx_.interp;
  // What call tests before it compares in place, but the values' kinds.
  if (!plain_ || !compare_ || version_ != in.env_version || plain_->params.size() != 2 ||
      !in.plain || in.scope_changed || in.call_level >= in.engine.limits.call_depth_limit ||
      in.scope.size() + 2 > in.engine.limits.variables_limit)
    return 0;
  swapped = lhs_ != 0;
  return compare_;
}

bool fast_compare(Interp &in, const BinOpNode *b, bool &result) {
  return FastPaths::compare(in, b, result);
}

void choose_fast_path(Node &n) {
  switch (n.kind) {
  case NodeKind::BinOp: {
    auto &b = static_cast<BinOpNode &>(n);
    if (FastPaths::is_number_operand(b.lhs.get()) && FastPaths::is_number_operand(b.rhs.get())) {
      n.fast = &FastPaths::binop;
      b.number_compare = is_comparison(b.op);
      if (FastPaths::is_local_int(b))
        if (FastFn f = FastPaths::by_operator<FastPaths::BinopLocalInt>(b.op)) {
          n.fast = f;
          b.local_int = true;
          b.local_offset = FastPaths::as_local(b.lhs.get())->offset;
          b.int_value = FastPaths::int_const(b.rhs.get());
          // -k overflows only for the lowest integer, which keeps the operator's own road.
          if (b.op == BinOp::add || (b.op == BinOp::sub && b.int_value != INT64_MIN)) {
            b.local_add = true;
            b.addend = b.op == BinOp::add ? b.int_value : -b.int_value;
          }
        }
      if (b.lhs->kind == NodeKind::Local && b.rhs->kind == NodeKind::Local)
        if (FastFn f = FastPaths::by_operator<FastPaths::BinopLocals>(b.op))
          n.fast = f;
    } else {
      n.fast = &FastPaths::binop_any;
      if (!FastPaths::is_number_operand(b.lhs.get()) && !FastPaths::is_number_operand(b.rhs.get()))
        if (FastFn f = FastPaths::by_operator<FastPaths::BinopValues>(b.op))
          n.fast = f;
    }
    break;
  }
  case NodeKind::Local:
    n.fast = &FastPaths::local;
    break;
  case NodeKind::For: {
    auto &f = static_cast<ForNode &>(n);
    const BlockNode &body = *f.body;
    f.push_step = body.stmts.size() == 1 && body.direct.size() == 1 && !body.declares &&
                  is_local_push_stmt(*body.stmts[0]);
    if (body.stmts.empty() || body.stmts.size() > max_number_steps ||
        body.direct.size() != body.stmts.size())
      break;
    for (const NodeP &s : body.stmts) {
      std::optional<NumberStep> step = FastPaths::number_step(*s);
      if (!step) {
        f.steps.clear();
        break;
      }
      f.steps.push_back(*step);
      f.steps_top = std::max({f.steps_top, step->offset + 1, step->source + 1});
    }
    break;
  }
  case NodeKind::If: {
    n.fast = &FastPaths::if_stmt;
    auto &s = static_cast<IfNode &>(n);
    auto local_value = [](const Node *stmt) -> const Node * {
      const Node *v = static_cast<const JumpNode *>(stmt)->value.get();
      return v->kind == NodeKind::Local ? v : nullptr;
    };
    if (FastPaths::is_value_branch(s.then_block.get())) {
      s.then_value_stmt = s.then_block->stmts[0].get();
      s.then_local = local_value(s.then_value_stmt);
    }
    if (FastPaths::is_value_branch(s.else_block.get())) {
      s.else_value_stmt = s.else_block->stmts[0].get();
      s.else_local = local_value(s.else_value_stmt);
    }
    if (s.cond->kind == NodeKind::BinOp) {
      auto &b = static_cast<const BinOpNode &>(*s.cond);
      if (b.number_compare && FastPaths::is_local_int(b))
        n.fast = FastPaths::by_operator<FastPaths::IfLocalInt>(b.op);
    }
    break;
  }
  case NodeKind::ExprStmt:
    n.fast = &FastPaths::expr_stmt;
    break;
  case NodeKind::Chain:
    if (auto &c = static_cast<const ChainNode &>(n); is_local_method_chain(c))
      n.fast = local_method_path(c);
    break;
  case NodeKind::Assign: {
    auto &a = static_cast<AssignNode &>(n);
    if (a.target->kind == NodeKind::Local && FastPaths::is_number_operand(a.value.get())) {
      n.fast = &FastPaths::assign_local;
      if (a.value->kind == NodeKind::Const)
        if (FastFn f = FastPaths::assign_const_path(
                a.op, static_cast<const ConstNode *>(a.value.get())->value)) {
          n.fast = f;
          a.target_offset = FastPaths::as_local(a.target.get())->offset;
          a.number = static_cast<const ConstNode *>(a.value.get())->value.clone();
        }
      if (a.value->kind == NodeKind::Local)
        if (FastFn f = FastPaths::int_assign_path<true>(a.op)) {
          n.fast = f;
          a.target_offset = FastPaths::as_local(a.target.get())->offset;
        }
    } else if (a.target->kind == NodeKind::Local && a.op == BinOp::add_assign &&
               a.value->kind == NodeKind::Const &&
               static_cast<const ConstNode *>(a.value.get())->value.is_string()) {
      n.fast = &FastPaths::append_text;
      a.target_offset = FastPaths::as_local(a.target.get())->offset;
    }
    break;
  }
  case NodeKind::Call: {
    auto &c = static_cast<CallNode &>(n);
    if (c.ns.empty() && !c.maybe_keyword && !c.capture_parent_scope && !c.is_operator &&
        (c.args.empty() || c.args[0]->kind != NodeKind::Named)) {
      static constexpr FastFn by_count[] = {&FastPaths::call_script<0>, &FastPaths::call_script<1>,
                                            &FastPaths::call_script<2>, &FastPaths::call_script<3>,
                                            &FastPaths::call_script<4>};
      static constexpr FastFn direct_by_count[] = {
          &FastPaths::call_direct<0>, &FastPaths::call_direct<1>, &FastPaths::call_direct<2>,
          &FastPaths::call_direct<3>, &FastPaths::call_direct<4>};
      bool pure = true;
      for (const NodeP &a : c.args)
        pure = pure && FastPaths::frame_pure(a.get());
      if (c.args.size() < std::size(by_count))
        n.fast = (pure ? direct_by_count : by_count)[c.args.size()];
      if (!c.args.empty() && c.args[0]->kind == NodeKind::BinOp)
        if (auto &b = static_cast<const BinOpNode &>(*c.args[0]); b.local_add) {
          c.arg0_local_add = true;
          c.arg0_offset = b.local_offset;
          c.arg0_addend = b.addend;
        }
    }
    break;
  }
  default:
    break;
  }
}

} // namespace scrivel
