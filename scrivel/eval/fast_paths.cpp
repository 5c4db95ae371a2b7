#include "scrivel/eval/fast_paths.h"

#include "scrivel/eval/int_ops.h"
#include "scrivel/eval/interp.h"
#include "scrivel/func/script_function.h"
#include "scrivel/module/script_module.h"

namespace scrivel {

#define TRY_FAST(x)                                                                                \
  do {                                                                                             \
    Flow f_ = (x);                                                                                 \
    if (f_ != Flow::normal)                                                                        \
      return f_;                                                                                   \
  } while (0)

// Each path below does what the general evaluator does for the same node, operations counted
// the same way, and hands the node to the general evaluator whenever a value is not the
// plain kind it expects.
struct FastPaths {
  static bool is_number_operand(const Node *n) {
    if (n->kind == NK::Local)
      return true;
    if (n->kind != NK::Const)
      return false;
    const Dynamic &v = static_cast<const ConstNode *>(n)->value;
    return v.is_int() || v.is_float();
  }

  // A constant or a local variable, read where it stands (null when the local is not there).
  static const Dynamic *operand(Interp &in, const Node *n) {
    if (n->kind == NK::Const)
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
    if (x && y && in.direct_operators && in.room_for(3)) {
      if (x->is_int() && y->is_int()) {
        if (int_binop(b->op, x->as_int(), y->as_int(), out)) {
          in.ops += 3;
          return Flow::normal;
        }
      } else if (is_number(x) && is_number(y)) {
        EvalErrorPtr err;
        if (builtin_binary_op(b->op, *x, *y, out, err, in.bounds) == OpOutcome::ok) {
          in.ops += 3;
          return Flow::normal;
        }
      }
    }
    return in.expr_slow(n, out);
  }

  // local = value and local op= value, the value a local or a numeric constant: one operation
  // for the statement, one for the value, one for the target.
  static Flow assign_local(Interp &in, const Node *n, Dynamic &out) {
    auto *a = static_cast<const AssignNode *>(n);
    auto *t = static_cast<const LocalNode *>(a->target.get());
    Dynamic *x = in.local_slot(t->offset, t->name);
    const Dynamic *v = operand(in, a->value.get());
    if (x && v && is_number(v) && !x->is_shared() && !x->is_read_only() && in.room_for(3)) {
      if (a->op == BinOp::none) {
        Dynamic copy = v->clone();
        *x = std::move(copy);
        in.ops += 3;
        out = Dynamic();
        return Flow::normal;
      }
      if (in.direct_operators && compound(a->op, *x, *v)) {
        in.ops += 3;
        out = Dynamic();
        return Flow::normal;
      }
    }
    return in.stmt_slow(n, out);
  }

  static bool compound(BinOp op, Dynamic &x, const Dynamic &v) {
    if (x.is_int() && v.is_int()) {
      std::int64_t r;
      bool overflow;
      switch (op) {
      case BinOp::add_assign:
        overflow = __builtin_add_overflow(x.as_int(), v.as_int(), &r);
        break;
      case BinOp::sub_assign:
        overflow = __builtin_sub_overflow(x.as_int(), v.as_int(), &r);
        break;
      case BinOp::mul_assign:
        overflow = __builtin_mul_overflow(x.as_int(), v.as_int(), &r);
        break;
      default:
        return false;
      }
      if (overflow)
        return false;
      x.int_ref() = r;
      return true;
    }
    if (!x.is_float())
      return false;
    double y = v.is_float() ? v.as_float() : static_cast<double>(v.as_int());
    switch (op) {
    case BinOp::add_assign:
      x.float_ref() += y;
      return true;
    case BinOp::sub_assign:
      x.float_ref() -= y;
      return true;
    case BinOp::mul_assign:
      x.float_ref() *= y;
      return true;
    case BinOp::div_assign:
      x.float_ref() /= y;
      return true;
    default:
      return false;
    }
  }

  static constexpr std::size_t max_direct_args = 8;

  // A call this site has already resolved to a script function of the script itself:
  // arguments are evaluated straight into the callee's frame.
  static Flow call_script(Interp &in, const Node *n, Dynamic &out) {
    auto *c = static_cast<const CallNode *>(n);
    const CallCache &cache = c->cache;
    if (cache.ntypes != 0xfe || cache.version != in.env_version)
      return in.expr_slow(n, out);
    const ResolvedFn *fn = cache.fn;
    if (!fn->script || fn->env || !fn->source.empty())
      return in.expr_slow(n, out);
    const ScriptFunction &sf = *fn->script;
    std::size_t argc = c->args.size();
    if (argc != sf.params.size())
      return in.expr_slow(n, out);

    TRY_FAST(in.tick(n->pos));
    Dynamic vals[max_direct_args];
    Dynamic *ptrs[max_direct_args];
    std::size_t first = 0;
    bool first_by_ref = false;
    if (argc > 0 && c->args[0]->kind == NK::Local) {
      // Read last, as the general path does (it goes by reference there).
      auto *l = static_cast<const LocalNode *>(c->args[0].get());
      TRY_FAST(in.tick(l->pos));
      for (std::size_t i = 1; i < argc; ++i)
        TRY_FAST(arg(in, c->args[i].get(), vals[i]));
      Dynamic *slot = in.local_slot(l->offset, l->name);
      TRY_FAST(in.tick(l->pos));
      if (!slot)
        return in.fail(
            EvalError::with_text(ErrorKind::ErrorVariableNotFound, l->name.str(), l->pos));
      first_by_ref = !slot->is_read_only() && !slot->is_shared();
      vals[0] = slot->clone();
      first = argc;
    }
    for (std::size_t i = first; i < argc; ++i)
      TRY_FAST(arg(in, c->args[i].get(), vals[i]));
    std::size_t checked = first_by_ref ? 1 : 0;
    for (std::size_t i = checked; i < argc; ++i)
      if (vals[i].is_shared() && vals[i].as_shared().writing())
        return in.fail(EvalError::with_text(ErrorKind::ErrorDataRace,
                                            "argument #" + std::to_string(i - checked + 1) +
                                                " of function '" + c->name.str() + "'"));
    for (std::size_t i = 0; i < argc; ++i)
      ptrs[i] = &vals[i];
    if (sf.body->stmts.empty()) {
      out = Dynamic();
      return Flow::normal;
    }
    ++in.call_level;
    Flow f = in.run_script_fn(sf, nullptr, std::span<Dynamic *const>(ptrs, argc), nullptr, false,
                              c->pos, out);
    --in.call_level;
    return f;
  }

  static Flow arg(Interp &in, const Node *a, Dynamic &v) {
    Flow f = in.expr(a, v);
    if (f == Flow::normal && v.is_shared())
      v = std::move(v).flatten();
    return f;
  }
};

void choose_fast_path(Node &n) {
  switch (n.kind) {
  case NK::BinOp: {
    auto &b = static_cast<BinOpNode &>(n);
    if (FastPaths::is_number_operand(b.lhs.get()) && FastPaths::is_number_operand(b.rhs.get()))
      n.fast = &FastPaths::binop;
    break;
  }
  case NK::Assign: {
    auto &a = static_cast<AssignNode &>(n);
    if (a.target->kind == NK::Local && FastPaths::is_number_operand(a.value.get()))
      n.fast = &FastPaths::assign_local;
    break;
  }
  case NK::Call: {
    auto &c = static_cast<CallNode &>(n);
    if (c.ns.empty() && !c.maybe_keyword && !c.capture_parent_scope && !c.is_operator &&
        c.args.size() <= FastPaths::max_direct_args &&
        (c.args.empty() || c.args[0]->kind != NK::Named))
      n.fast = &FastPaths::call_script;
    break;
  }
  default:
    break;
  }
}

} // namespace scrivel
