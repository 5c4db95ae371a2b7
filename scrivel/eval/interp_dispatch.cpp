/*
 * Turns a resolved call into a running function, script or native, and its failure into the error
 * the script sees. A call enters through call_fn_by_hashes, which looks for a script function
 * first and otherwise goes on to dispatch_native, which tries native functions, then built-in
 * operators, then the "$missing" hooks, and last reports an error. Both remember what they found
 * in the call site's cache, and an entry counts only while its version equals env_version. Script
 * bodies run in run_script_fn, which swaps the interpreter's scope, constants and libraries and
 * puts them back before it returns. Results travel through out, while the returned Flow says
 * whether the call ended normally.
 */
#include "scrivel/api/engine.h"
#include "scrivel/eval/call_cache.h"
#include "scrivel/eval/interp.h"
#include "scrivel/func/script_function.h"

#include <utility>

namespace scrivel {

namespace {

// A native call whose arguments need preparing: shared cells opened or read through, and a
// by-value function's copy of the caller's variable.
Flow run_native_prepared(Interp &in, const ResolvedFn &fn, std::string_view name,
                         std::span<Dynamic *const> args, bool first_by_ref, bool method,
                         Position pos, Dynamic &out) {
  std::size_t n = args.size();
  Dynamic local_vals[6];
  Dynamic *local_ptrs[6];
  std::vector<Dynamic> many_vals;
  std::vector<Dynamic *> many_ptrs;
  Dynamic *vals = local_vals;
  Dynamic **ptrs = local_ptrs;
  // Up to six arguments are prepared without a heap allocation, seven or more in the vectors. vals
  // owns the copies and ptrs is what the native receives, so vals must stay alive until the call
  // is over.
  if (n > 6) {
    many_vals.resize(n);
    many_ptrs.resize(n);
    vals = many_vals.data();
    ptrs = many_ptrs.data();
  }
  // The receiver's cells count as being written (read, for a pure method of a reference
  // cell) until its checks are done; each goes back to the count it had.
  struct Close {
    std::pair<SharedCell *, std::int64_t> cells[4];
    std::size_t n = 0;
    // Undone last to first: if one cell was entered twice, the count saved first is written last,
    // and that is the original one. It also runs on the early data race return, for the cells
    // marked so far.
    ~Close() {
      while (n > 0) {
        --n;
        cells[n].first->borrow = cells[n].second;
      }
    }
  } close;
  for (std::size_t i = 0; i < n; ++i) {
    Dynamic *a = args[i];
    ptrs[i] = a;
    // any_params has a usable bit for the first eight parameters only. A shared argument whose bit
    // is set is passed as the cell itself; from the ninth argument on it is always opened.
    bool any = i < 8 && ((fn.any_params >> i) & 1);
    if (a->is_shared() && !any) {
      if (i == 0 && method) {
        Dynamic *target = a;
        // Follows a cell held inside a cell, four levels at most because cells has four slots. The
        // native then gets the innermost value reached, not a copy, so a method's changes land in
        // the cell.
        while (target->is_shared() && close.n < 4) {
          SharedCell &c = target->as_shared();
          const bool read = c.reference && (fn.flags & fn_flags::pure);
          // Writing needs a cell nobody is using. A first cell with count 0 is saved as 0 and set
          // to -1; meeting that same cell again would find -1 and fail here.
          if (!read && c.borrow != 0)
            return in.fail(EvalError::make(ErrorKind::ErrorDataRace));
          close.cells[close.n++] = {&c, c.borrow};
          if (read) {
            // A negative count means the cell is being written. Adding one to it would turn -1
            // into 0, which reads as unused, so it is left alone.
            if (c.borrow >= 0)
              ++c.borrow;
          } else {
            c.borrow = -1;
          }
          target = &c.value;
        }
        ptrs[i] = target;
      } else {
        // Other shared arguments are passed as a copy of the inner value, so what the native does
        // to its argument does not reach the cell.
        vals[i] = a->clone_shared_inner();
        ptrs[i] = &vals[i];
      }
    } else if (i == 0 && first_by_ref && !method) {
      vals[0] = a->clone();
      ptrs[0] = &vals[0];
    }
  }
  CallContext ctx{in, name, fn.source.empty() ? nullptr : &fn.source, pos};
  NativeResult r = fn.native(ctx, std::span<Dynamic *const>(ptrs, n));
  // finish_native gets the caller's args, not the prepared pointers. It runs before close is
  // destroyed, so the receiver's cells are still marked during it.
  return finish_native(in, r, args, first_by_ref && method && !(fn.flags & fn_flags::pure), pos,
                       out);
}

} // namespace

// Runs a resolved native function; print and debug hand their text to the host.
Flow run_found_native(Interp &in, const ResolvedFn &fn, std::string_view name,
                      std::span<Dynamic *const> args, bool first_by_ref, Position pos,
                      Dynamic &out) {
  TRY_FLOW(in.run_native(fn, name, args, first_by_ref, pos, out));
  if (name == "print" || name == "debug") {
    bool is_print = name == "print";
    // Without a host handler the text is dropped, and the call still succeeds with an empty
    // result.
    if (is_print ? !in.engine.on_print : !in.engine.on_debug) {
      out = Dynamic();
      return Flow::normal;
    }
    // The text may sit in a shared cell. A null from peek_shared is reported as a wrong output
    // type, just like a value that is not a string, so whichever function was resolved as print or
    // debug has to produce a string.
    const Dynamic *s = out.is_shared() ? out.peek_shared() : &out;
    if (!s || !s->is_string())
      return in.fail(err_output_type("string", in.type_name_of(out), pos));
    if (is_print)
      in.engine.on_print(s->as_string().view());
    else
      in.engine.on_debug(s->as_string().view(), in.source.view(), pos);
    out = Dynamic();
  }
  return Flow::normal;
}

// Refuses a non-pure method on a constant receiver before anything is prepared or marked, then
// picks the direct or the prepared path.
Flow Interp::run_native(const ResolvedFn &fn, std::string_view name, std::span<Dynamic *const> args,
                        bool first_by_ref, Position pos, Dynamic &out) {
  bool method = (fn.flags & fn_flags::method) != 0;
  if (method && !(fn.flags & fn_flags::pure) && !args.empty()) {
    const Dynamic *first = args[0];
    bool read_only = first->is_read_only();
    // For a shared receiver the value inside the cell decides, not the handle. A cell that is
    // being written is not looked into here.
    if (first->is_shared())
      read_only = !first->as_shared().writing() && first->as_shared().value.is_read_only();
    if (read_only)
      return fail(EvalError::with_text(ErrorKind::ErrorNonPureMethodCallOnConstant,
                                       std::string(name), pos));
  }
  // A by-value function must not consume the caller's variable; typed parameters read a
  // shared argument through its cell. Without either the arguments go as they are.
  bool direct = !first_by_ref || method;
  for (std::size_t i = 0; direct && i < args.size(); ++i)
    direct = !args[i]->is_shared();
  if (!direct)
    return run_native_prepared(*this, fn, name, args, first_by_ref, method, pos, out);
  return call_direct(*this, fn, name, args, first_by_ref && method, pos, out);
}

// The order of the attempts is the precedence: a registered native wins over the built-in
// operator, and the hooks are asked only when both have nothing. With a null site the cache is
// neither read nor written.
Flow Interp::dispatch_native(const CallNode *site, std::string_view name, std::uint64_t native_hash,
                             std::span<Dynamic *const> args, bool first_by_ref, BinOp op,
                             Position pos, Dynamic &out) {
  TRY_FLOW(tick(pos));
  bool cacheable = site && args.size() <= call_cache::max_args;
  if (cacheable)
    if (const ResolvedFn *fn = cached_native(*site, env_version, args))
      return run_found_native(*this, *fn, name, args, first_by_ref, pos, out);
  // owned keeps the function alive until this call returns; fn is only a plain pointer into it.
  std::shared_ptr<const ResolvedFn> owned = resolve_native(native_hash, args);
  const ResolvedFn *fn = owned.get();
  if (cacheable && fn) {
    // The entry is filled before the call, because the type ids must be those the function was
    // resolved for and the call may change or consume the arguments.
    site->cache.version = env_version;
    site->cache.ntypes = static_cast<std::uint8_t>(args.size());
    for (std::size_t i = 0; i < args.size(); ++i)
      site->cache.types[i] = args[i]->type_id();
    site->cache.fn = fn;
  }
  if (!fn) {
    // An outcome that is neither ok nor error means the operator does not handle these types, and
    // control falls through to the errors below.
    if (args.size() == 2 && op != BinOp::none) {
      EvalErrorPtr err;
      OpOutcome r = is_compound(op) ? builtin_op_assign(op, *args[0], *args[1], err, bounds)
                                    : builtin_binary_op(op, *args[0], *args[1], out, err, bounds);
      if (r == OpOutcome::ok) {
        // A compound operator has stored its result in args[0], so the expression itself yields an
        // empty value.
        if (is_compound(op))
          out = Dynamic();
        return Flow::normal;
      }
      if (r == OpOutcome::error)
        return fail_at(std::move(err), pos);
    }
    auto type_of = [&](std::size_t i) { return type_name_of(*args[i]); };
    if (name == "index$get$" && args.size() == 2)
      return fail(EvalError::with_text(ErrorKind::ErrorIndexingType,
                                       type_of(0) + " [" + type_of(1) + "]", pos));
    if (name == "index$set$" && args.size() == 3)
      return fail(EvalError::with_text(ErrorKind::ErrorIndexingType,
                                       type_of(0) + " [" + type_of(1) + "] = " + type_of(2), pos));
    if (name.starts_with("get$") && args.size() == 1)
      return read_missing_property(name, *args[0], first_by_ref, pos, out);
    if (name.starts_with("get$") && !args.empty())
      return fail(missing_getter_error(name, *args[0], pos));
    // A host library may take a write to a property no setter names ("set$missing" with the
    // receiver, the property's name and the value): JavaScript drops one on a primitive.
    if (name.starts_with("set$") && args.size() == 2 && op == BinOp::none) {
      Dynamic property = Dynamic::from_text(std::string(name.substr(4)));
      Dynamic *sargv[3] = {args[0], &property, args[1]};
      const std::span<Dynamic *const> sargs(sargv, 3);
      // For "set$width" the hook is called with the receiver, "width" and the value. Its outcome
      // is final, errors included, unlike that of "get$missing".
      if (auto missing = resolve_native(fn_name_hash({}, "set$missing", 3), sargs))
        return run_found_native(*this, *missing, "set$missing", sargs, first_by_ref, pos, out);
    }
    if (name.starts_with("set$") && args.size() >= 2)
      return fail(EvalError::with_text(ErrorKind::ErrorDotExpr,
                                       "No writable property '" + std::string(name.substr(4)) +
                                           "' - a setter is not registered for type '" +
                                           type_of(0) + "' to handle '" + type_of(1) + "'",
                                       pos));
    // A host type may answer a method it has no function for ("method$missing" with the
    // receiver, the method's name and the arguments), to name the method its own way.
    if (!args.empty() && args.size() < 5 && args[0]->is(Kind::host) &&
        !name.starts_with("index$") && op == BinOp::none) {
      Dynamic method = Dynamic::from_text(std::string(name));
      Dynamic *margv[5] = {args[0], &method};
      // The method's name is slipped in after the receiver: foo with {obj, a, b} becomes {obj,
      // "foo", a, b}, looked up with a count of 4. The limit of four incoming arguments keeps this
      // within the five slots of margv.
      for (std::size_t i = 1; i < args.size(); ++i)
        margv[i + 1] = args[i];
      const std::span<Dynamic *const> margs(margv, args.size() + 1);
      if (auto missing = resolve_native(fn_name_hash({}, "method$missing", margs.size()), margs))
        return run_found_native(*this, *missing, "method$missing", margs, first_by_ref, pos, out);
    }
    return fail(
        EvalError::with_text(ErrorKind::ErrorFunctionNotFound, call_signature(name, args), pos));
  }
  return run_found_native(*this, *fn, name, args, first_by_ref, pos, out);
}

// Asks the "get$missing" hook for the property and falls back to the usual error if there is no
// hook or it declines.
Flow Interp::read_missing_property(std::string_view getter, Dynamic &receiver, bool by_ref,
                                   Position pos, Dynamic &out) {
  Dynamic property = Dynamic::from_text(std::string(getter.substr(4)));
  Dynamic *argv[2] = {&receiver, &property};
  const std::span<Dynamic *const> args(argv, 2);
  if (auto missing = resolve_native(fn_name_hash({}, "get$missing", 2), args)) {
    Flow f = run_found_native(*this, *missing, "get$missing", args, by_ref, pos, out);
    // A hook declines by failing with ErrorIndexingType; that error is replaced by the one for an
    // unknown property. Success and all other errors are passed on.
    if (f != Flow::error || error->kind != ErrorKind::ErrorIndexingType)
      return f;
  }
  return fail(missing_getter_error(getter, receiver, pos));
}

// Expects a name that starts with "get$", as the callers have checked; a name shorter than four
// characters would make substr throw.
EvalErrorPtr Interp::missing_getter_error(std::string_view name, const Dynamic &receiver,
                                          Position pos) const {
  return EvalError::with_text(ErrorKind::ErrorDotExpr,
                              "Unknown property '" + std::string(name.substr(4)) +
                                  "' - a getter is not registered for type '" +
                                  type_name_of(receiver) + "'",
                              pos);
}

// Finds the first argument whose cell is being written, leaving out a receiver passed by reference
// and cells marked as references. The index counts from the start of args, receiver included.
std::optional<std::size_t> Interp::written_argument(std::span<Dynamic *const> args,
                                                    bool first_by_ref) {
  for (std::size_t i = first_by_ref && !args.empty() ? 1 : 0; i < args.size(); ++i)
    if (args[i]->is_shared() && args[i]->as_shared().writing() && !args[i]->as_shared().reference)
      return i;
  return std::nullopt;
}

Flow Interp::call_fn_by_hashes(const CallNode *site, std::string_view name, bool has_script,
                               std::uint64_t script_hash, std::uint64_t native_hash,
                               std::span<Dynamic *const> args, bool first_by_ref, bool is_method,
                               BinOp op, Position pos, Dynamic &out) {
  if (auto i = written_argument(args, first_by_ref)) {
    // Turns the index into the number a script author would count, without the receiver. Index 1
    // gives 1 + 1 - 1 = 1 with a receiver by reference, and 2 without.
    const std::size_t k = *i + 1 - (first_by_ref && !args.empty() ? 1 : 0);
    return fail(EvalError::with_text(ErrorKind::ErrorDataRace, "argument #" + std::to_string(k) +
                                                                   " of function '" +
                                                                   std::string(name) + "'"));
  }
  ++call_level;
  // Lowers the level on every return path below, of which there are many. run_script_fn compares
  // the level with the depth limit, so a missed decrement would use up depth for good.
  struct Lower {
    std::uint64_t &level;
    ~Lower() { --level; }
  } lower{call_level};

  if (has_script) {
    std::shared_ptr<const ResolvedFn> owned;
    const ResolvedFn *fn = nullptr;
    const ResolvedFn *native = nullptr;
    if (is_method) {
      // A method's script function depends on the receiver's type; a shared receiver's type
      // name may not follow its type id, so it is never keyed.
      if (site && (args.empty() || args[0]->is_shared()))
        site = nullptr;
      // ntypes tells what kind of entry the site holds: the script_fn or script_method marker, or
      // for a native the number of argument types.
      if (site && site->cache.version == env_version) {
        if (site->cache.ntypes == call_cache::script_method &&
            site->cache.types[0] == args[0]->type_id())
          fn = site->cache.fn;
        else
          // A native entry is only written once the receiver's type was found to have no
          // script method in this environment.
          native = cached_native(*site, env_version, args);
      }
      // The step is counted here because this shortcut skips dispatch_native, which otherwise does
      // it.
      if (native) {
        TRY_FLOW(tick(pos));
        return run_found_native(*this, *native, name, args, first_by_ref, pos, out);
      }
    } else if (site && site->cache.version == env_version &&
               site->cache.ntypes == call_cache::script_fn) {
      fn = site->cache.fn;
    } else if (site) {
      // As for a method: a native entry is only written once the name was found to have no
      // script function in this environment.
      native = cached_native(*site, env_version, args);
      if (native) {
        TRY_FLOW(tick(pos));
        return run_found_native(*this, *native, name, args, first_by_ref, pos, out);
      }
    }
    // A method defined for the receiver's type is preferred to an untyped one of the same name;
    // the second lookup runs only if the first found nothing.
    if (!fn) {
      if (is_method && !args.empty())
        owned = resolve_script(typed_method_hash(script_hash, type_name_of(*args[0])));
      if (!owned)
        owned = resolve_script(script_hash);
      fn = owned.get();
      if (site && fn && !is_method) {
        site->cache.version = env_version;
        site->cache.ntypes = call_cache::script_fn;
        site->cache.fn = fn;
      } else if (site && fn && fn->script) {
        // Only method calls get here with a site, and the site was cleared above for a missing or
        // shared receiver, so args[0] can be read.
        site->cache.version = env_version;
        site->cache.ntypes = call_cache::script_method;
        site->cache.types[0] = args[0]->type_id();
        site->cache.fn = fn;
      }
    }
    if (fn && fn->script) {
      const ScriptFunction &sf = *fn->script;
      if (sf.body->stmts.empty()) {
        out = Dynamic();
        return Flow::normal;
      }
      // The function's own source is current while its body runs and while a failure is wrapped,
      // since call_failed may name it. The caller's is put back whatever Flow came out.
      ImmutableString saved_source = source;
      if (!fn->source.empty())
        source = fn->source;
      Flow f;
      if (is_method && !args.empty())
        f = run_script_fn(sf, fn->env.get(), args.subspan(1), args[0], false, pos, out);
      else if (first_by_ref && !args.empty()) {
        // run_script_fn moves its arguments into the scope, so without this copy the caller's
        // variable would be emptied. A method's receiver needs none: it is passed as this_obj and
        // not moved.
        Dynamic copy = args[0]->clone();
        std::vector<Dynamic *> argv(args.begin(), args.end());
        argv[0] = &copy;
        f = run_script_fn(sf, fn->env.get(), argv, nullptr, false, pos, out);
      } else
        f = run_script_fn(sf, fn->env.get(), args, nullptr, false, pos, out);
      source = std::move(saved_source);
      return f;
    }
    // `x.type_of()` is the keyword too: its one argument is the object.
    if (args.size() == 1) {
      if (name == "type_of") {
        out = Dynamic::from_string(engine.interner.intern(type_name_of(*args[0])));
        return Flow::normal;
      }
      if (name == "is_shared") {
        out = Dynamic::from_bool(args[0]->is_shared());
        return Flow::normal;
      }
    }
  }
  // A site holding a script_fn entry is withheld, so dispatch_native does not overwrite that entry
  // with a native one.
  return dispatch_native(site && site->cache.ntypes != call_cache::script_fn ? site : nullptr, name,
                         native_hash, args, first_by_ref, op, pos, out);
}

// Runs a body with the arguments as new variables at the end of scope. The arguments are moved
// from, so a caller that still needs one must pass a copy. The limit checks come before any move
// or state change, so their early returns have nothing to undo.
Flow Interp::run_script_fn(const ScriptFunction &fn, const CapturedEnvironment *env,
                           std::span<Dynamic *const> args, Dynamic *this_obj, bool capture_scope,
                           Position pos, Dynamic &out) {
  TRY_FLOW(tick(pos));
  // An error still names where the function came from.
  const CapturedEnvironment *named_by = env;
  // An environment that is already running is not pushed again. Clearing env skips both the push
  // and the matching restore below.
  if (env && environment_is_running(*env))
    env = nullptr;
  if (call_level > engine.limits.call_depth_limit)
    return fail(EvalError::make(ErrorKind::ErrorStackOverflow, pos));
  if (fn.body->stmts.empty()) {
    out = Dynamic();
    return Flow::normal;
  }
  if (scope.size() + fn.params.size() > engine.limits.variables_limit)
    return fail(EvalError::make(ErrorKind::ErrorTooManyVariables, pos));

  std::size_t saved_base = base, saved_floor = floor;
  Dynamic *saved_this = this_ptr;
  std::size_t saved_libs = libs.size(), saved_imports = imports.size();
  std::uint64_t saved_version = env_version;
  std::shared_ptr<ScriptMap> saved_constants;
  bool saved_changed = scope_changed;
  std::size_t start = scope.size();

  // Surplus arguments are ignored and not moved. With 2 parameters and 3 arguments bound is 2;
  // with 3 parameters and 1 argument the last two slots start out empty.
  std::size_t bound = std::min(args.size(), fn.params.size());
  for (std::size_t i = 0; i < bound; ++i)
    scope.push(fn.params[i], std::move(*args[i]));
  // Parameters beyond the given arguments still get their slot.
  for (std::size_t i = bound; i < fn.params.size(); ++i)
    scope.push(fn.params[i], Dynamic());
  base = start;
  // A body run in the caller's scope keeps the caller's floor and scope_changed; otherwise both
  // are set afresh for the body and put back afterwards.
  if (!capture_scope) {
    floor = start;
    scope_changed = false;
  }
  this_ptr = this_obj;
  if (env) {
    // imports and import_names grow together and must keep equal lengths, because both are cut
    // back to saved_imports later.
    for (const auto &[name, m] : env->imports) {
      import_names.push_back(name);
      imports.push_back(m);
    }
    libs.insert(libs.end(), env->libraries.begin(), env->libraries.end());
    saved_constants = std::move(constants);
    constants = env->constants;
    // A new version keeps cache entries made under the caller's environment from matching while
    // this one is in force.
    push_version();
  }

  // Run in the caller's scope, the body is not rewound: what it defines stays there.
  Flow f = capture_scope ? top_level(fn.body.get(), out) : block(fn.body.get(), out);

  if (capture_scope) {
    // Parameters go; the variables the body defined stay in the caller's scope.
    scope.erase(start, start + fn.params.size());
    // With start 5, two parameters and one variable defined by the body, the size goes from 8 to
    // 6, which differs from 5, so the caller's scope is marked as changed.
    if (scope.size() != start)
      scope_changed = true;
  } else {
    scope.rewind(start);
    scope_changed = saved_changed;
  }
  base = saved_base;
  floor = saved_floor;
  this_ptr = saved_this;
  if (env) {
    libs.resize(saved_libs);
    imports.resize(saved_imports);
    import_names.resize(saved_imports);
    constants = std::move(saved_constants);
  }
  // Bringing back the old number lets cache entries written before the call match again.
  env_version = saved_version;

  // Falling off the end keeps what the body left in out, while a return statement's value waits in
  // flow_value. All other flows are failures, handled after the caller's state is back.
  switch (f) {
  case Flow::normal:
    return Flow::normal;
  case Flow::return_value:
    out = std::move(flow_value);
    return Flow::normal;
  default:
    break;
  }
  return call_failed(fn, named_by, f, pos);
}

// Turns the failed flow into an error and wraps it with the function's name, its source and the
// call position.
Flow Interp::call_failed(const ScriptFunction &fn, const CapturedEnvironment *env, Flow f,
                         Position pos) {
  EvalErrorPtr e = take_error(f, pos);
  // Exit and system errors are not wrapped, so callers further out still see their original kind.
  if (e->kind == ErrorKind::Exit || is_system_error(*e)) {
    set_error_position(*e, pos);
    return fail(std::move(e));
  }
  std::string src;
  // The last library of the function's environment names the source if it has an id; otherwise the
  // current source does.
  if (env && !env->libraries.empty() && !env->libraries.back()->id.empty())
    src = env->libraries.back()->id.str();
  else
    src = source.str();
  return fail(err_in_function_call(fn.name.str(), std::move(src), std::move(e), pos));
}

} // namespace scrivel
