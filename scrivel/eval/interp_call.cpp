/*
 * Works out the arguments of a call, finds the function they go to and runs it over a span of
 * pointers to those arguments. Calls written in a script start in eval_call, which ends in
 * call_fn_by_hashes unless a namespace, a keyword or a captured parent scope takes the call
 * earlier. Callers holding just a name or a function pointer enter through call_by_name or
 * call_fn_ptr, and the second falls back on the first. Direct runs of script functions here raise
 * call_level first and lower it afterwards.
 */
#include "scrivel/eval/call_cache.h"
#include "scrivel/eval/call_names.h"
#include "scrivel/eval/fast_paths.h"
#include "scrivel/eval/interp.h"
#include "scrivel/func/script_function.h"
#include "scrivel/types/fn_ptr.h"

#include <exception>

namespace scrivel {

namespace {

// Arguments of one call: values owned here, references handed to the callee.
struct ArgBuf {
  // Six arguments fit inline; a seventh puts all of them in the vectors. The pointers lead into
  // vals or more_vals, so once one is taken the vectors must not be resized nor the buffer copied
  // or moved.
  static constexpr std::size_t inline_n = 6;
  Dynamic vals[inline_n];
  Dynamic *ptrs[inline_n];
  std::vector<Dynamic> more_vals;
  std::vector<Dynamic *> more_ptrs;
  std::size_t n = 0;

  // Comes before any slot() or ptr(), which pick their storage by the size the vectors have by
  // then.
  void reserve(std::size_t count) {
    if (count > inline_n) {
      more_vals.resize(count);
      more_ptrs.resize(count);
    }
  }
  Dynamic &slot(std::size_t i) { return n > inline_n || more_vals.size() ? more_vals[i] : vals[i]; }
  Dynamic *&ptr(std::size_t i) { return more_ptrs.size() ? more_ptrs[i] : ptrs[i]; }
  // Covers n pointers whether set or not, so each ptr(i) must be filled before the span is read.
  std::span<Dynamic *const> span() {
    return more_ptrs.size() ? std::span<Dynamic *const>(more_ptrs.data(), n)
                            : std::span<Dynamic *const>(ptrs, n);
  }
};

} // namespace

Flow Interp::eval_call(const CallNode *c, Dynamic &out) {
  if (!c->ns.empty())
    return eval_qualified_call(c, out);
  if (c->maybe_keyword) {
    bool handled = false;
    // When handled stays false the name is called like any other function and f is dropped.
    Flow f = eval_keyword(c, out, handled);
    if (handled)
      return f;
  }
  ArgBuf buf;
  std::size_t n = c->args.size();
  buf.reserve(n);
  buf.n = n;
  bool first_by_ref = false;
  std::size_t first = 0;
  if (n > 0 && !c->capture_parent_scope &&
      (c->args[0]->kind == NodeKind::Local || c->args[0]->kind == NodeKind::Named)) {
    // A plain variable goes by reference so that methods change it in place.
    TRY_FLOW(tick(c->args[0]->pos));
    // The other arguments come before the variable is looked up, because their expressions may
    // assign to it or add variables: in f(x, g()) the callee gets x as g() left it, and no slot
    // pointer is held across g().
    for (std::size_t i = 1; i < n; ++i) {
      TRY_FLOW(expr(c->args[i].get(), buf.slot(i)));
      buf.slot(i) = std::move(buf.slot(i)).flatten();
      buf.ptr(i) = &buf.slot(i);
    }
    Dynamic *slot = nullptr;
    if (c->args[0]->kind == NodeKind::Local) {
      auto *l = static_cast<const LocalNode *>(c->args[0].get());
      slot = local_slot(l->offset, l->name);
    } else if (!find_script_fn_by_name(
                   static_cast<const NamedNode *>(c->args[0].get())->name.view())) {
      // With a script function of this name the search is skipped, slot stays null and eval_var
      // supplies the value instead.
      if (auto found =
              scope.find(static_cast<const NamedNode *>(c->args[0].get())->name.view(), floor))
        slot = &scope.value(*found);
    }
    TRY_FLOW(tick(c->args[0]->pos));
    // Only a writable, unshared slot lends its own address. A shared value takes the clone branch
    // as well, and first_by_ref stays false for it.
    if (slot && !slot->is_read_only() && !slot->is_shared()) {
      buf.ptr(0) = slot;
      first_by_ref = true;
    } else if (slot) {
      // A constant goes in as a read-write copy: host functions called by name on the host's
      // constant objects rely on it, and the constant itself never changes.
      buf.slot(0) = slot->clone();
      buf.ptr(0) = &buf.slot(0);
    } else if (c->args[0]->kind == NodeKind::Local) {
      auto *l = static_cast<const LocalNode *>(c->args[0].get());
      return fail(EvalError::with_text(ErrorKind::ErrorVariableNotFound, l->name.str(), l->pos));
    } else {
      TRY_FLOW(eval_var(c->args[0].get(), buf.slot(0)));
      buf.ptr(0) = &buf.slot(0);
    }
    // Argument 0 was filled last, so the loop below has nothing left to do.
    first = n;
  }
  for (std::size_t i = first; i < n; ++i) {
    TRY_FLOW(expr(c->args[i].get(), buf.slot(i)));
    buf.slot(i) = std::move(buf.slot(i)).flatten();
    buf.ptr(i) = &buf.slot(i);
  }
  // With an empty scope, or a hash that leads to no script function, the call goes on to the
  // ordinary lookup with the arguments already worked out.
  if (c->capture_parent_scope && !scope.empty()) {
    std::shared_ptr<const ResolvedFn> fn = resolve_script(c->script_hash);
    if (fn && fn->script) {
      ++call_level;
      Flow f = run_script_fn(*fn->script, fn->env.get(), buf.span(), nullptr, true, c->pos, out);
      --call_level;
      return f;
    }
  }
  return call_fn_by_hashes(c, c->name.view(), c->has_script_hash, c->script_hash, c->native_hash,
                           buf.span(), first_by_ref, false, c->op, c->pos, out);
}

Flow Interp::eval_qualified_call(const CallNode *c, Dynamic &out) {
  std::string path;
  for (std::size_t i = 0; i < c->ns.size(); ++i)
    path += (i ? "::" : "") + c->ns[i].str();
  // The first part alone picks the module; the joined path serves the error text. Holding the
  // module here also keeps it alive while found points into its index.
  std::shared_ptr<ScriptModule> module = find_namespace_module(c->ns[0]);
  if (!module)
    return fail(EvalError::with_text(ErrorKind::ErrorModuleNotFound, path, c->ns_pos));
  ArgBuf buf;
  buf.reserve(c->args.size());
  buf.n = c->args.size();
  for (std::size_t i = 0; i < buf.n; ++i) {
    TRY_FLOW(expr(c->args[i].get(), buf.slot(i)));
    buf.slot(i) = std::move(buf.slot(i)).flatten();
    buf.ptr(i) = &buf.slot(i);
  }
  TRY_FLOW(tick(c->pos));
  auto args = buf.span();
  const std::shared_ptr<const ResolvedFn> *found = module->find_indexed(c->script_hash);
  // A hit without a script body does not count: natives are looked up by their argument types too.
  if (!found || !(*found)->script) {
    std::vector<TypeId> types;
    for (Dynamic *a : args)
      types.push_back(a->type_id());
    found = module->find_indexed(arg_types_hash(c->native_hash, types));
    if (!found && !types.empty()) {
      std::size_t k = std::min<std::size_t>(types.size(), 16);
      // Each set bit widens one argument to any, the lowest bit standing for the last of the first
      // k. With two arguments the tries are the second, the first, then both. Arguments past the
      // sixteenth keep their exact type.
      for (std::uint64_t mask = 1; !found && mask < (std::uint64_t{1} << k); ++mask) {
        std::vector<TypeId> t = types;
        for (std::size_t i = 0; i < k; ++i)
          if ((mask >> (k - 1 - i)) & 1)
            t[i] = type_ids::any;
        found = module->find_indexed(arg_types_hash(c->native_hash, t));
      }
    }
  }
  if (!found)
    return fail(EvalError::with_text(ErrorKind::ErrorFunctionNotFound,
                                     call_signature(c->name.view(), args), c->pos));
  ++call_level;
  // Lowers the level on both returns below, and also when the callee throws.
  struct Lower {
    std::uint64_t &level;
    ~Lower() { --level; }
  } lower{call_level};
  const ResolvedFn &fn = **found;
  if (fn.script) {
    ImmutableString saved = source;
    // The module's id stands as the source while its function runs; the caller's comes back on an
    // error flow too.
    source = module->id;
    Flow f = run_script_fn(*fn.script, fn.env.get(), args, nullptr, false, c->pos, out);
    source = std::move(saved);
    return f;
  }
  return run_native(fn, c->name.view(), args, false, c->pos, out);
}

Flow Interp::call_by_name(std::string_view name, std::span<Dynamic *const> args, bool native_only,
                          bool first_by_ref, bool is_method, Position pos, Dynamic &out) {
  // Whatever the callee imports or loads is cut off again after the call, and env_version goes
  // back with it, since call caches are matched against that number.
  std::size_t saved_imports = imports.size(), saved_libs = libs.size();
  std::uint64_t saved_version = env_version;
  bool saved_changed = scope_changed;
  ++call_level;
  BinOp op = name.size() <= 8 ? binop_from_text(name) : BinOp::none;
  std::uint64_t native_hash = fn_name_hash({}, name, args.size());
  Flow f;
  if (native_only) {
    f = dispatch_native(nullptr, name, native_hash, args, first_by_ref, op, pos, out);
  } else {
    // A plain call's script hash counts the same arguments as the native one.
    std::uint64_t script_hash =
        is_method && !args.empty() ? fn_name_hash({}, name, args.size() - 1) : native_hash;
    // For a receiver with two arguments args holds three, so native_hash counts three and
    // script_hash two.
    f = call_fn_by_hashes(nullptr, name, has_script_hash_by_name(name), script_hash, native_hash,
                          args, first_by_ref, is_method, op, pos, out);
  }
  --call_level;
  imports.resize(saved_imports);
  import_names.resize(saved_imports);
  libs.resize(saved_libs);
  env_version = saved_version;
  scope_changed = saved_changed;
  // Callers see only normal or error: any other flow that leaves the function becomes an error at
  // pos.
  if (f != Flow::normal && f != Flow::error) {
    error = take_error(f, pos);
    f = Flow::error;
  }
  return f;
}

namespace {

// A closure that takes the values as they are, straight into its frame.
bool takes_values_plainly(Interp &in, const FnPtr &f, const Dynamic *object, std::size_t count) {
  // An environment is accepted only if it is already the running one, and an empty body is turned
  // away.
  return f.script_body && !object && f.curried.empty() &&
         (!f.environment || in.callback_environment_is_running(f.environment)) &&
         f.script_body->params.size() == count && !f.script_body->body->stmts.empty();
}

} // namespace

RepeatedCall::RepeatedCall(const CallContext &ctx, const FnPtr &f, std::size_t count)
    : ctx_(ctx), f_(f) {
  if (takes_values_plainly(ctx.interp, f, nullptr, count)) {
    // A raw pointer, so the script body has to outlive this object.
    plain_ = f.script_body.get();
    version_ = ctx.interp.env_version;
    if (count == 2)
      compare_ = static_cast<std::uint8_t>(parameter_comparison(*plain_, lhs_));
    Interp &in = ctx.interp;
    // Only the outermost RepeatedCall takes the guard; one nested inside finds the flag set and
    // leaves the scope to it.
    if (!in.lent_guarded) {
      guard_ = in.lent_guarded = true;
      guard_start_ = in.scope.size();
      exceptions_ = std::uncaught_exceptions();
    }
  }
}

RepeatedCall::~RepeatedCall() {
  if (!guard_)
    return;
  Interp &in = ctx_.interp;
  in.lent_guarded = false;
  // More uncaught exceptions than at construction means the stack is unwinding, so frames above
  // guard_start_ are still there to drop. A normal exit leaves the scope alone.
  if (std::uncaught_exceptions() > exceptions_)
    in.scope.drop_frames_keeping_names(guard_start_);
}

Flow Interp::call_fn_ptr(const FnPtr &f, Dynamic *object, std::span<Dynamic> values, Position pos,
                         Dynamic &out) {
  // Callbacks run once per element: a plain closure takes the arguments as they are, and a
  // short argument list stays on the stack.
  if (takes_values_plainly(*this, f, object, values.size())) {
    ++call_level;
    Flow r = call_back_plain(*this, *f.script_body, f.environment.get(), values, pos, out);
    --call_level;
    return r;
  }
  constexpr std::size_t inline_args = 4;
  // Two curried values and three passed ones make five, which goes to the heap. The pointer list
  // has one more place for the object.
  const std::size_t n = f.curried.size() + values.size();
  Dynamic local_list[inline_args];
  Dynamic *local_argv[inline_args + 1];
  std::vector<Dynamic> many_list;
  std::vector<Dynamic *> many_argv;
  Dynamic *list = local_list;
  Dynamic **argv = local_argv;
  if (n > inline_args) {
    many_list.resize(n);
    many_argv.resize(n + 1);
    list = many_list.data();
    argv = many_argv.data();
  }
  std::size_t k = 0;
  // Curried values are cloned because the pointer may be called again; the passed ones are moved
  // out, so the caller must not count on them afterwards.
  for (const Dynamic &c : f.curried)
    list[k++] = c.clone();
  for (Dynamic &v : values)
    list[k++] = std::move(v);
  // Here the object travels apart from the parameters. If the counts differ, the call goes by name
  // below, with the object as first argument.
  if (f.script_body && f.script_body->params.size() == n) {
    for (std::size_t i = 0; i < n; ++i)
      argv[i] = &list[i];
    ++call_level;
    Flow r = run_script_fn(*f.script_body, f.environment.get(), std::span<Dynamic *>(argv, n),
                           object, false, pos, out);
    --call_level;
    return r;
  }
  std::size_t m = 0;
  if (object)
    argv[m++] = object;
  for (std::size_t i = 0; i < n; ++i)
    argv[m++] = &list[i];
  std::string_view name = f.fn_name.view();
  bool native_only = !has_script_hash_by_name(name);
  // No raise of call_level here, as call_by_name makes its own.
  return call_by_name(name, std::span<Dynamic *const>(argv, m), native_only, object != nullptr,
                      object != nullptr, pos, out);
}

} // namespace scrivel
