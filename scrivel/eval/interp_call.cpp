#include "scrivel/api/engine.h"
#include "scrivel/eval/call_cache.h"
#include "scrivel/eval/interp.h"
#include "scrivel/func/script_function.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"

#include <limits>

namespace scrivel {

namespace {

// Arguments of one call: values owned here, references handed to the callee.
struct ArgBuf {
  static constexpr std::size_t inline_n = 6;
  Dynamic vals[inline_n];
  Dynamic *ptrs[inline_n];
  std::vector<Dynamic> more_vals;
  std::vector<Dynamic *> more_ptrs;
  std::size_t n = 0;

  void reserve(std::size_t count) {
    if (count > inline_n) {
      more_vals.resize(count);
      more_ptrs.resize(count);
    }
  }
  Dynamic &slot(std::size_t i) { return n > inline_n || more_vals.size() ? more_vals[i] : vals[i]; }
  Dynamic *&ptr(std::size_t i) { return more_ptrs.size() ? more_ptrs[i] : ptrs[i]; }
  std::span<Dynamic *const> span() {
    return more_ptrs.size() ? std::span<Dynamic *const>(more_ptrs.data(), n)
                            : std::span<Dynamic *const>(ptrs, n);
  }
};

bool is_valid_fn_name(std::string_view s) {
  if (s.empty())
    return false;
  auto ident_start = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
  };
  if (!ident_start(s[0]))
    return false;
  for (char c : s)
    if (!ident_start(c) && !(c >= '0' && c <= '9'))
      return false;
  static constexpr std::string_view reserved[] = {
      "fn",      "let",     "const",     "if",        "else",       "switch",   "do",
      "while",   "until",   "loop",      "for",       "in",         "continue", "break",
      "return",  "throw",   "try",       "catch",     "import",     "export",   "as",
      "global",  "private", "this",      "true",      "false",      "Fn",       "call",
      "curry",   "eval",    "is_shared", "is_def_fn", "is_def_var", "type_of",  "print",
      "debug",   "var",     "static",    "shared",    "with",       "goto",     "exit",
      "match",   "case",    "public",    "protected", "new",        "use",      "module",
      "package", "super",   "thread",    "sync",      "async",      "await",    "yield",
      "spawn",   "default", "void",      "null",      "nil"};
  for (std::string_view r : reserved)
    if (r == s && r != "print" && r != "debug" && r != "exit" && r != "type_of" &&
        r != "is_shared" && r != "call" && r != "curry" && r != "eval" && r != "is_def_fn" &&
        r != "is_def_var" && r != "Fn")
      return false;
  return true;
}

bool is_symbol(std::string_view s) {
  return !s.empty() &&
         !((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z') || s[0] == '_' ||
           (s[0] >= '0' && s[0] <= '9') || static_cast<unsigned char>(s[0]) >= 0x80);
}

bool has_script_hash_by_name(std::string_view name) {
  return name.starts_with("anon$") || is_valid_fn_name(name);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Resolution

const ScriptFunction *Interp::find_script_fn_by_name(std::string_view name) const {
  for (std::size_t i = libs.size(); i > 0; --i)
    for (const auto &[hash, entry] : libs[i - 1]->functions())
      if (entry.fn->script && entry.name == name)
        return entry.fn->script.get();
  return nullptr;
}

std::shared_ptr<const ResolvedFn> Interp::resolve_script(std::uint64_t hash) const {
  for (std::size_t i = libs.size(); i > 0; --i)
    if (auto *f = libs[i - 1]->find_fn_shared(hash))
      return *f;
  for (const auto &m : engine.base_modules)
    if (auto *f = m->find_fn_shared(hash); f && (*f)->script)
      return *f;
  for (std::size_t i = imports.size(); i > 0; --i)
    if (imports[i - 1]->exposes_global_fns())
      if (auto *f = imports[i - 1]->find_indexed(hash); f && (*f)->script)
        return *f;
  for (const auto &[name, m] : engine.static_modules)
    if (m->exposes_global_fns())
      if (auto *f = m->find_indexed(hash); f && (*f)->script)
        return *f;
  return nullptr;
}

namespace {

const std::shared_ptr<const ResolvedFn> *search_native(const Interp &in, std::uint64_t h) {
  for (std::size_t i = in.libs.size(); i > 0; --i)
    if (auto *f = in.libs[i - 1]->find_fn_shared(h))
      return f;
  for (const auto &m : in.engine.base_modules)
    if (auto *f = m->find_fn_shared(h))
      return f;
  for (std::size_t i = in.imports.size(); i > 0; --i)
    if (in.imports[i - 1]->exposes_global_fns())
      if (auto *f = in.imports[i - 1]->find_indexed(h))
        return f;
  for (const auto &[name, m] : in.engine.static_modules)
    if (m->exposes_global_fns())
      if (auto *f = m->find_indexed(h))
        return f;
  return nullptr;
}

bool may_have_any(const Interp &in, std::uint64_t base) {
  for (const auto &m : in.engine.base_modules)
    if (m->may_have_any_params(base))
      return true;
  for (const auto &m : in.libs)
    if (m->may_have_any_params(base))
      return true;
  for (const auto &m : in.imports)
    if (m->may_have_any_params(base))
      return true;
  for (const auto &[name, m] : in.engine.static_modules)
    if (m->may_have_any_params(base))
      return true;
  return false;
}

} // namespace

std::shared_ptr<const ResolvedFn> Interp::resolve_native(std::uint64_t native_hash,
                                                         std::span<Dynamic *const> args) const {
  std::size_t n = args.size();
  TypeId types[16];
  std::vector<TypeId> all(n);
  for (std::size_t i = 0; i < n; ++i)
    all[i] = args[i]->type_id();
  if (auto *f = search_native(*this, arg_types_hash(native_hash, all)))
    return (*f)->script ? nullptr : *f;
  if (n == 0 || !may_have_any(*this, native_hash))
    return nullptr;
  std::size_t k = std::min<std::size_t>(n, 16);
  std::uint64_t max = std::uint64_t{1} << k;
  for (std::uint64_t mask = 1; mask < max; ++mask) {
    for (std::size_t i = 0; i < k; ++i)
      types[i] = (mask >> (k - 1 - i)) & 1 ? type_ids::any : all[i];
    std::copy(types, types + k, all.begin());
    if (auto *f = search_native(*this, arg_types_hash(native_hash, all)))
      return (*f)->script ? nullptr : *f;
    for (std::size_t i = 0; i < k; ++i)
      all[i] = args[i]->type_id();
  }
  return nullptr;
}

bool Interp::has_fn_by_hash(std::uint64_t hash) const {
  if (resolve_script(hash))
    return true;
  return search_native(*this, hash) != nullptr;
}

std::string Interp::call_signature(std::string_view name, std::span<Dynamic *const> args) const {
  std::string s(name);
  s += " (";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i)
      s += ", ";
    const Dynamic *a = args[i];
    const Dynamic *x = a->is_shared() ? a->peek_shared() : a;
    if (x && x->is_string())
      s += "&str | ImmutableString | String";
    else
      s += type_name_of(*a);
  }
  s += ")";
  return s;
}

// ---------------------------------------------------------------------------------------
// Dispatch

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
  if (n > 6) {
    many_vals.resize(n);
    many_ptrs.resize(n);
    vals = many_vals.data();
    ptrs = many_ptrs.data();
  }
  SharedCell *opened = nullptr;
  for (std::size_t i = 0; i < n; ++i) {
    Dynamic *a = args[i];
    ptrs[i] = a;
    bool any = i < 8 && ((fn.any_params >> i) & 1);
    if (a->is_shared() && !any) {
      SharedCell &cell = a->as_shared();
      if (i == 0 && method) {
        if (cell.borrow != 0)
          return in.fail(EvalError::make(ErrorKind::ErrorDataRace));
        cell.borrow = -1;
        opened = &cell;
        ptrs[i] = &cell.value;
      } else {
        vals[i] = a->clone_shared_inner();
        ptrs[i] = &vals[i];
      }
    } else if (i == 0 && first_by_ref && !method) {
      vals[0] = a->clone();
      ptrs[0] = &vals[0];
    }
  }
  // The receiver's cell counts as being written until its checks are done.
  struct Close {
    SharedCell *c;
    ~Close() {
      if (c)
        c->borrow = 0;
    }
  } close{opened};
  CallContext ctx{in, name, fn.source.empty() ? nullptr : &fn.source, pos};
  NativeResult r = fn.native(ctx, std::span<Dynamic *const>(ptrs, n));
  return finish_native(in, r, args, first_by_ref && method, pos, out);
}

} // namespace

// Runs a resolved native function; print and debug hand their text to the host.
Flow run_found_native(Interp &in, const ResolvedFn &fn, std::string_view name,
                      std::span<Dynamic *const> args, bool first_by_ref, Position pos,
                      Dynamic &out) {
  TRY_FLOW(in.run_native(fn, name, args, first_by_ref, pos, out));
  if (name == "print" || name == "debug") {
    bool is_print = name == "print";
    if (is_print ? !in.engine.on_print : !in.engine.on_debug) {
      out = Dynamic();
      return Flow::normal;
    }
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

Flow Interp::run_native(const ResolvedFn &fn, std::string_view name, std::span<Dynamic *const> args,
                        bool first_by_ref, Position pos, Dynamic &out) {
  bool method = (fn.flags & fn_flags::method) != 0;
  if (method && !(fn.flags & fn_flags::pure) && !args.empty()) {
    const Dynamic *first = args[0];
    bool read_only = first->is_read_only();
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

Flow Interp::dispatch_native(const CallNode *site, std::string_view name, std::uint64_t native_hash,
                             std::span<Dynamic *const> args, bool first_by_ref, BinOp op,
                             Position pos, Dynamic &out) {
  TRY_FLOW(tick(pos));
  bool cacheable = site && args.size() <= call_cache::max_args;
  if (cacheable)
    if (const ResolvedFn *fn = cached_native(*site, env_version, args))
      return run_found_native(*this, *fn, name, args, first_by_ref, pos, out);
  std::shared_ptr<const ResolvedFn> owned = resolve_native(native_hash, args);
  const ResolvedFn *fn = owned.get();
  if (cacheable && fn) {
    site->cache.version = env_version;
    site->cache.ntypes = static_cast<std::uint8_t>(args.size());
    for (std::size_t i = 0; i < args.size(); ++i)
      site->cache.types[i] = args[i]->type_id();
    site->cache.fn = fn;
  }
  if (!fn) {
    if (args.size() == 2 && op != BinOp::none) {
      EvalErrorPtr err;
      OpOutcome r = is_compound(op) ? builtin_op_assign(op, *args[0], *args[1], err, bounds)
                                    : builtin_binary_op(op, *args[0], *args[1], out, err, bounds);
      if (r == OpOutcome::ok) {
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
    if (name.starts_with("get$") && !args.empty())
      return fail(EvalError::with_text(ErrorKind::ErrorDotExpr,
                                       "Unknown property '" + std::string(name.substr(4)) +
                                           "' - a getter is not registered for type '" +
                                           type_of(0) + "'",
                                       pos));
    if (name.starts_with("set$") && args.size() >= 2)
      return fail(EvalError::with_text(ErrorKind::ErrorDotExpr,
                                       "No writable property '" + std::string(name.substr(4)) +
                                           "' - a setter is not registered for type '" +
                                           type_of(0) + "' to handle '" + type_of(1) + "'",
                                       pos));
    return fail(
        EvalError::with_text(ErrorKind::ErrorFunctionNotFound, call_signature(name, args), pos));
  }
  return run_found_native(*this, *fn, name, args, first_by_ref, pos, out);
}

Flow Interp::call_fn_by_hashes(const CallNode *site, std::string_view name, bool has_script,
                               std::uint64_t script_hash, std::uint64_t native_hash,
                               std::span<Dynamic *const> args, bool first_by_ref, bool is_method,
                               BinOp op, Position pos, Dynamic &out) {
  for (std::size_t i = first_by_ref && !args.empty() ? 1 : 0, k = 1; i < args.size(); ++i, ++k)
    if (args[i]->is_shared() && args[i]->as_shared().writing())
      return fail(EvalError::with_text(ErrorKind::ErrorDataRace, "argument #" + std::to_string(k) +
                                                                     " of function '" +
                                                                     std::string(name) + "'"));
  ++call_level;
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
      if (site && site->cache.version == env_version) {
        if (site->cache.ntypes == call_cache::script_method &&
            site->cache.types[0] == args[0]->type_id())
          fn = site->cache.fn;
        else
          // A native entry is only written once the receiver's type was found to have no
          // script method in this environment.
          native = cached_native(*site, env_version, args);
      }
      if (native) {
        TRY_FLOW(tick(pos));
        return run_found_native(*this, *native, name, args, first_by_ref, pos, out);
      }
    } else if (site && site->cache.version == env_version &&
               site->cache.ntypes == call_cache::script_fn) {
      fn = site->cache.fn;
    }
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
      ImmutableString saved_source = source;
      if (!fn->source.empty())
        source = fn->source;
      Flow f;
      if (is_method && !args.empty())
        f = run_script_fn(sf, fn->env.get(), args.subspan(1), args[0], false, pos, out);
      else if (first_by_ref && !args.empty()) {
        Dynamic copy = args[0]->clone();
        std::vector<Dynamic *> argv(args.begin(), args.end());
        argv[0] = &copy;
        f = run_script_fn(sf, fn->env.get(), argv, nullptr, false, pos, out);
      } else
        f = run_script_fn(sf, fn->env.get(), args, nullptr, false, pos, out);
      source = std::move(saved_source);
      return f;
    }
    if (args.size() == 1 && !is_method) {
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
  return dispatch_native(site && site->cache.ntypes != call_cache::script_fn ? site : nullptr, name,
                         native_hash, args, first_by_ref, op, pos, out);
}

Flow Interp::run_script_fn(const ScriptFunction &fn, const CapturedEnvironment *env,
                           std::span<Dynamic *const> args, Dynamic *this_obj, bool capture_scope,
                           Position pos, Dynamic &out) {
  TRY_FLOW(tick(pos));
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

  std::size_t bound = std::min(args.size(), fn.params.size());
  for (std::size_t i = 0; i < bound; ++i)
    scope.push(fn.params[i], std::move(*args[i]));
  // Parameters beyond the given arguments still get their slot.
  for (std::size_t i = bound; i < fn.params.size(); ++i)
    scope.push(fn.params[i], Dynamic());
  base = start;
  if (!capture_scope) {
    floor = start;
    scope_changed = false;
  }
  this_ptr = this_obj;
  if (env) {
    for (const auto &[name, m] : env->imports) {
      import_names.push_back(name);
      imports.push_back(m);
    }
    libs.insert(libs.end(), env->libraries.begin(), env->libraries.end());
    saved_constants = std::move(constants);
    constants = env->constants;
    push_version();
  }

  Flow f = block(fn.body.get(), out);

  if (capture_scope) {
    // Parameters go; the variables the body defined stay in the caller's scope.
    scope.erase(start, start + fn.params.size());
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
  env_version = saved_version;

  switch (f) {
  case Flow::normal:
    return Flow::normal;
  case Flow::return_value:
    out = std::move(flow_value);
    return Flow::normal;
  default:
    break;
  }
  return call_failed(fn, env, f, pos);
}

Flow Interp::call_failed(const ScriptFunction &fn, const CapturedEnvironment *env, Flow f,
                         Position pos) {
  EvalErrorPtr e = take_error(f, pos);
  if (e->kind == ErrorKind::Exit || is_system_error(*e)) {
    set_error_position(*e, pos);
    return fail(std::move(e));
  }
  std::string src;
  if (env && !env->libraries.empty() && !env->libraries.back()->id.empty())
    src = env->libraries.back()->id.str();
  else
    src = source.str();
  return fail(err_in_function_call(fn.name.str(), std::move(src), std::move(e), pos));
}

// ---------------------------------------------------------------------------------------
// Call expressions

Flow Interp::eval_call(const CallNode *c, Dynamic &out) {
  if (!c->ns.empty())
    return eval_qualified_call(c, out);
  if (c->maybe_keyword) {
    bool handled = false;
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
      if (auto found =
              scope.find(static_cast<const NamedNode *>(c->args[0].get())->name.view(), floor))
        slot = &scope.value(*found);
    }
    TRY_FLOW(tick(c->args[0]->pos));
    if (slot && !slot->is_read_only() && !slot->is_shared()) {
      buf.ptr(0) = slot;
      first_by_ref = true;
    } else if (slot) {
      buf.slot(0) = slot->clone();
      buf.ptr(0) = &buf.slot(0);
    } else if (c->args[0]->kind == NodeKind::Local) {
      auto *l = static_cast<const LocalNode *>(c->args[0].get());
      return fail(EvalError::with_text(ErrorKind::ErrorVariableNotFound, l->name.str(), l->pos));
    } else {
      TRY_FLOW(eval_var(c->args[0].get(), buf.slot(0)));
      buf.ptr(0) = &buf.slot(0);
    }
    first = n;
  }
  for (std::size_t i = first; i < n; ++i) {
    TRY_FLOW(expr(c->args[i].get(), buf.slot(i)));
    buf.slot(i) = std::move(buf.slot(i)).flatten();
    buf.ptr(i) = &buf.slot(i);
  }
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
  if (!found || !(*found)->script) {
    std::vector<TypeId> types;
    for (Dynamic *a : args)
      types.push_back(a->type_id());
    found = module->find_indexed(arg_types_hash(c->native_hash, types));
    if (!found && !types.empty()) {
      std::size_t k = std::min<std::size_t>(types.size(), 16);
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
  struct Lower {
    std::uint64_t &level;
    ~Lower() { --level; }
  } lower{call_level};
  const ResolvedFn &fn = **found;
  if (fn.script) {
    ImmutableString saved = source;
    source = module->id;
    Flow f = run_script_fn(*fn.script, fn.env.get(), args, nullptr, false, c->pos, out);
    source = std::move(saved);
    return f;
  }
  return run_native(fn, c->name.view(), args, false, c->pos, out);
}

Flow Interp::call_by_name(std::string_view name, std::span<Dynamic *const> args, bool native_only,
                          bool first_by_ref, bool is_method, Position pos, Dynamic &out) {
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
    std::uint64_t script_hash =
        fn_name_hash({}, name, is_method && !args.empty() ? args.size() - 1 : args.size());
    f = call_fn_by_hashes(nullptr, name, has_script_hash_by_name(name), script_hash, native_hash,
                          args, first_by_ref, is_method, op, pos, out);
  }
  --call_level;
  imports.resize(saved_imports);
  import_names.resize(saved_imports);
  libs.resize(saved_libs);
  env_version = saved_version;
  scope_changed = saved_changed;
  if (f != Flow::normal && f != Flow::error) {
    error = take_error(f, pos);
    f = Flow::error;
  }
  return f;
}

Flow Interp::call_fn_ptr(const FnPtr &f, Dynamic *object, std::span<Dynamic> values, Position pos,
                         Dynamic &out) {
  // Callbacks run once per element: a short argument list stays on the stack.
  constexpr std::size_t inline_args = 4;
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
  for (const Dynamic &c : f.curried)
    list[k++] = c.clone();
  for (Dynamic &v : values)
    list[k++] = std::move(v);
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
  return call_by_name(name, std::span<Dynamic *const>(argv, m), native_only, object != nullptr,
                      object != nullptr, pos, out);
}

// ---------------------------------------------------------------------------------------
// Keywords written as direct calls

Flow Interp::eval_keyword(const CallNode *c, Dynamic &out, bool &handled) {
  std::string_view name = c->name.view();
  std::size_t n = c->args.size();
  handled = true;
  auto arg = [&](std::size_t i, Dynamic &v) -> Flow {
    TRY_FLOW(expr(c->args[i].get(), v));
    v = std::move(v).flatten();
    return Flow::normal;
  };
  if (name == "Fn" && n == 1) {
    Dynamic v;
    TRY_FLOW(arg(0, v));
    if (!v.is_string())
      return fail(err_mismatch("string", type_name_of(v), c->args[0]->pos));
    std::string_view text = v.as_string().view();
    if (is_symbol(text) ||
        (!is_valid_fn_name(text) && !text.empty() &&
         ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z')))) {
      bool looks_ident = true;
      for (char ch : text)
        if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_' ||
              (ch >= '0' && ch <= '9')))
          looks_ident = false;
      if (is_symbol(text) || looks_ident)
        return fail(err_parsing("Reserved symbol: " + std::string(text),
                                "Reserved(\"" + std::string(text) + "\")", c->args[0]->pos));
    }
    if (!is_valid_fn_name(text))
      return fail(EvalError::with_text(ErrorKind::ErrorFunctionNotFound, std::string(text),
                                       c->args[0]->pos));
    FnPtr f;
    f.fn_name = v.as_string();
    out = Dynamic::from_fn_ptr(std::move(f));
    return Flow::normal;
  }
  if (name == "curry" && n >= 2) {
    Dynamic fp;
    TRY_FLOW(arg(0, fp));
    if (!fp.is(Kind::fn_ptr))
      return fail(err_mismatch("Fn", type_name_of(fp), c->args[0]->pos));
    FnPtr f = fp.as_fn_ptr().clone();
    // Captured variables stay shared cells, so the closure sees later changes.
    for (std::size_t i = 1; i < n; ++i) {
      Dynamic v;
      TRY_FLOW(expr(c->args[i].get(), v));
      f.curried.push_back(std::move(v));
    }
    out = Dynamic::from_fn_ptr(std::move(f));
    return Flow::normal;
  }
  if (name == "call" && n >= 1) {
    Dynamic fp;
    TRY_FLOW(arg(0, fp));
    if (!fp.is(Kind::fn_ptr))
      return fail(err_mismatch("Fn", type_name_of(fp), c->args[0]->pos));
    std::vector<Dynamic> rest(n - 1);
    for (std::size_t i = 1; i < n; ++i)
      TRY_FLOW(arg(i, rest[i - 1]));
    return call_fn_ptr(fp.as_fn_ptr(), nullptr, rest, c->pos, out);
  }
  if (name == "is_shared" && n == 1) {
    Dynamic v;
    TRY_FLOW(expr(c->args[0].get(), v));
    out = Dynamic::from_bool(v.is_shared());
    return Flow::normal;
  }
  if (name == "is_def_var" && n == 1) {
    Dynamic v;
    TRY_FLOW(arg(0, v));
    if (!v.is_string())
      return fail(err_mismatch("string", type_name_of(v), c->args[0]->pos));
    out = Dynamic::from_bool(scope.find(v.as_string().view(), floor).has_value());
    return Flow::normal;
  }
  if (name == "is_def_fn" && (n == 2 || n == 3)) {
    Dynamic type, fname, arity;
    std::size_t at = 0;
    if (n == 3) {
      TRY_FLOW(arg(0, type));
      if (!type.is_string())
        return fail(err_mismatch("string", type_name_of(type), c->args[0]->pos));
      at = 1;
    }
    TRY_FLOW(arg(at, fname));
    TRY_FLOW(arg(at + 1, arity));
    if (!fname.is_string())
      return fail(err_mismatch("string", type_name_of(fname), c->args[at]->pos));
    if (!arity.is_int())
      return fail(err_mismatch("i64", type_name_of(arity), c->args[at + 1]->pos));
    if (arity.as_int() < 0) {
      out = Dynamic::from_bool(false);
      return Flow::normal;
    }
    std::uint64_t h =
        fn_name_hash({}, fname.as_string().view(), static_cast<std::size_t>(arity.as_int()));
    if (n == 3)
      h = typed_method_hash(h, type.as_string().view());
    out = Dynamic::from_bool(has_fn_by_hash(h));
    return Flow::normal;
  }
  if (name == "eval" && n == 1) {
    Dynamic v;
    TRY_FLOW(arg(0, v));
    if (!v.is_string())
      return fail(err_mismatch("string", type_name_of(v), c->args[0]->pos));
    TRY_FLOW(tick(c->pos));
    ++call_level;
    std::size_t before = scope.size(), before_imports = imports.size();
    Flow f = Flow::normal;
    if (!v.as_string().empty()) {
      auto program = engine.compile(v.as_string().view(), nullptr, 0);
      if (!program) {
        --call_level;
        return fail_at(std::move(program.error()), c->pos);
      }
      if ((*program)->lib->function_count()) {
        --call_level;
        return fail(err_parsing("Wrong function definition: functions cannot be defined in eval",
                                "WrongFnDefinition", c->pos));
      }
      libs.push_back((*program)->lib);
      f = top_level((*program)->statements.get(), out);
      libs.pop_back();
      // Keep the program alive while its values may refer to its tree.
      if (f == Flow::return_value) {
        out = std::move(flow_value);
        f = Flow::normal;
      }
    } else {
      out = Dynamic();
    }
    --call_level;
    if (scope.size() != before || imports.size() != before_imports)
      scope_changed = true;
    if (f == Flow::normal)
      return f;
    EvalErrorPtr e = take_error(f, c->pos);
    if (e->kind == ErrorKind::Exit)
      return fail(std::move(e));
    return fail(err_in_function_call("eval", source.str(), std::move(e), c->pos));
  }
  handled = false;
  return Flow::normal;
}

} // namespace scrivel
