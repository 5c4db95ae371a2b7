/*
 * Evaluates the calls that work on the interpreter's own state: making, currying and calling
 * function pointers, asking whether a variable or function is defined, and running a text as code.
 * A call is matched by name and argument count together, and its arguments are evaluated only
 * inside the branch that takes it. When no branch fits, handled comes back false with nothing
 * evaluated, which leaves the call to the caller. A failure inside a branch returns with handled
 * still true.
 */
#include "scrivel/api/engine.h"
#include "scrivel/eval/call_names.h"
#include "scrivel/eval/interp.h"
#include "scrivel/func/script_function.h"
#include "scrivel/parser/parse_error.h"
#include "scrivel/types/fn_ptr.h"

namespace scrivel {

Flow Interp::eval_keyword(const CallNode *c, Dynamic &out, bool &handled) {
  std::string_view name = c->name.view();
  std::size_t n = c->args.size();
  handled = true;
  // Flattens the argument, so a captured variable gives its value and not its shared cell.
  // Branches that need the cell itself call expr directly.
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
    // Chooses the error for a bad name. A symbol, or a refused word that starts with a letter and
    // has only letters, digits and underscores, is reported as reserved; a refused text such as "a
    // b" has a space and falls to the not-found error below.
    if (is_symbol(text) ||
        (!is_valid_fn_name(text) && !text.empty() &&
         ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z')))) {
      bool looks_ident = true;
      for (char ch : text)
        if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_' ||
              (ch >= '0' && ch <= '9')))
          looks_ident = false;
      if (is_symbol(text) || looks_ident)
        return fail(parse_error_kind_into_eval_error(
            ParseErrorKind::of(ParseErrorKindTag::Reserved, std::string(text)), c->args[0]->pos));
    }
    if (!is_valid_fn_name(text))
      return fail(EvalError::with_text(ErrorKind::ErrorFunctionNotFound, std::string(text),
                                       c->args[0]->pos));
    // Just the name is stored: no function is looked up here, so a valid name that has no function
    // still gives a pointer.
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
    // Evaluated without arg, whose flatten would take the value out of its cell and lose the
    // answer.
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
    // Index of the function name: 0 for a name and an arity, 1 when a type name comes first.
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
    // Answered before the cast below, which would turn -1 into a huge unsigned count.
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
    // Raised after the tick, which may return early; each return from here on must lower it first.
    ++call_level;
    std::size_t before = scope.size(), before_imports = imports.size();
    Flow f = Flow::normal;
    if (!v.as_string().empty()) {
      auto program = engine.compile(v.as_string().view(), nullptr, 0);
      if (!program) {
        --call_level;
        return fail_at(std::move(program.error()), c->pos);
      }
      // Closures are anonymous functions of the text's library; each value made of one carries
      // its body and the library in its environment, so they outlive the text. A named
      // function would be found by name only while the text runs: still refused.
      for (const auto &[hash, entry] : (*program)->lib->functions())
        if (!entry.fn->script || !entry.fn->script->name.view().starts_with("anon$")) {
          --call_level;
          return fail(parse_error_kind_into_eval_error(
              ParseErrorKind::of(ParseErrorKindTag::WrongFnDefinition), c->pos));
        }
      const std::uint64_t saved_version = env_version;
      libs.push_back((*program)->lib);
      push_version();
      // The text was compiled without the caller's frame: its variables' slots are not where
      // it counted them, so it finds them by name (else it wrote into the caller's variables).
      const bool saved_changed = scope_changed;
      scope_changed = true;
      // The flow is kept in f instead of returned at once, so the flag, library, version and call
      // level are put back after a failure too.
      f = top_level((*program)->statements.get(), out);
      scope_changed = saved_changed;
      libs.pop_back();
      env_version = saved_version;
      // Keep the program alive while its values may refer to its tree.
      if (f == Flow::return_value) {
        // A return in the text ends the text alone, and its value becomes the result of the eval
        // call.
        out = std::move(flow_value);
        f = Flow::normal;
      }
    } else {
      out = Dynamic();
    }
    --call_level;
    // Comes after the flag was restored above, which would otherwise undo it. If the text left one
    // more variable, say 3 where there were 2, the caller's later lookups can no longer rely on
    // counted slots.
    if (scope.size() != before || imports.size() != before_imports)
      scope_changed = true;
    if (f == Flow::normal)
      return f;
    EvalErrorPtr e = take_error(f, c->pos);
    // An exit is passed on unwrapped, so it keeps its kind instead of becoming an error in a call
    // to eval.
    if (e->kind == ErrorKind::Exit)
      return fail(std::move(e));
    return fail(err_in_function_call("eval", source.str(), std::move(e), c->pos));
  }
  // A known name with another argument count also ends here, such as Fn with two arguments.
  handled = false;
  return Flow::normal;
}

} // namespace scrivel
