/*
 * Turns script text into a Program that the engine can run. The text is parsed under the engine's
 * options and limits, the tree is optimized if the level is above zero, and the result is lowered
 * into statements and a function library. The optimizer gets at the engine only through hooks,
 * which pass constants as Dynamic values and turn results back into literal expressions. A parse
 * failure ends the work before any later stage.
 */
#include "scrivel/api/engine.h"
#include "scrivel/ast/nodes.h"
#include "scrivel/eval/lower.h"
#include "scrivel/optimizer/optimizer.h"
#include "scrivel/parser/parser.h"

namespace scrivel {

namespace {

// Reads a constant node as a runtime value. Unit yields a present but empty Dynamic, which callers
// must keep apart from nullopt, the answer for nodes that are not one of these constants.
std::optional<Dynamic> literal_value(const Expr &e) {
  switch (e.kind()) {
  case ExprKind::BooleanConstant:
    return Dynamic::from_bool(e.bool_value());
  case ExprKind::IntegerConstant:
    return Dynamic::from_int(e.int_value());
  case ExprKind::FloatConstant:
    return Dynamic::from_float(e.float_value());
  case ExprKind::CharConstant:
    return Dynamic::from_char(e.char_value());
  case ExprKind::StringConstant:
    return Dynamic::from_string(e.string_value());
  case ExprKind::Unit:
    return Dynamic();
  default:
    return std::nullopt;
  }
}

} // namespace

std::expected<std::shared_ptr<const Program>, EvalErrorPtr>
Engine::compile(std::string_view text, const Scope *scope, int optimization_level) {
  ParseOptions options;
  options.language_options = this->options;
  options.interner = &interner;
  if (!custom_syntax.syntaxes.empty())
    options.custom_syntax = &custom_syntax;
  options.expr_depth_limit = limits.expr_depth_limit;
  options.function_expr_depth_limit = limits.function_expr_depth_limit;
  options.functions_limit = limits.functions_limit;
  options.string_size_limit = limits.string_size_limit;
  options.array_size_limit = limits.array_size_limit;
  options.map_size_limit = limits.map_size_limit;
  // Only names are passed on here, read-only or not; values reach the optimizer through
  // outer_value.
  if (scope)
    for (std::size_t i = 0; i < scope->size(); ++i)
      options.external_constants.push_back(scope->name(i));
  auto parsed = parse_script(text, options);
  if (!parsed) {
    const ParseError &pe = parsed.error();
    return std::unexpected(
        err_parsing(pe.message(), fmt_debug_parse_error_kind(pe.err()), pe.position));
  }
  // A negative argument, the default, selects the engine's own level; an explicit 0 skips
  // optimization.
  unsigned level =
      optimization_level >= 0 ? static_cast<unsigned>(optimization_level) : optimizer_level;
  if (level > 0) {
    OptimizerHooks hooks;
    hooks.fold_operator = [this](std::string_view op, TokenKind, const Expr &lhs,
                                 const Expr &rhs) -> std::optional<Expr> {
      // For 2 + 3, a and b hold 2 and 3, and the folded 5 takes the position of the 2.
      auto a = literal_value(lhs), b = literal_value(rhs);
      if (!a || !b)
        return std::nullopt;
      auto r = fold_operator(op, *a, *b);
      if (!r)
        return std::nullopt;
      return literal_expr(*r, lhs.pos());
    };
    hooks.call_pure_fn = [this](std::string_view name,
                                std::span<const Expr> args) -> std::optional<Expr> {
      // call_pure_fn takes a mutable span and passes on pointers to its elements, so the arguments
      // need storage of their own. One non-constant argument leaves the call unfolded.
      std::vector<Dynamic> values;
      for (const Expr &a : args) {
        auto v = literal_value(a);
        if (!v)
          return std::nullopt;
        values.push_back(std::move(*v));
      }
      auto r = call_pure_fn(name, values);
      if (!r)
        return std::nullopt;
      return literal_expr(*r, args.empty() ? Position{} : args[0].pos());
    };
    // Only the scope's read-only values are offered, never the global modules' variables: the
    // host may change those between compiling a program and running it (global_module() hands
    // the module out), and a compiled program may run again later.
    hooks.outer_value = [scope, this](std::string_view name) -> const Dynamic * {
      if (!scope || !fold_scope_values)
        return nullptr;
      auto i = scope->find(name);
      if (!i || !scope->value(*i).is_read_only())
        return nullptr;
      // This points into the caller's scope, which must not change while the optimizer runs.
      return &scope->value(*i);
    };
    hooks.type_display_name = [this](std::string_view t) { return type_display_name(t); };
    hooks.string_size_limit = limits.string_size_limit;
    optimize_script(*parsed, level, hooks);
  }
  // Lowering reads the tree that the optimizer was given, so it has to come last.
  LoweredScript lowered = lower_script(parsed->statements, parsed->functions);
  auto program = std::make_shared<Program>();
  program->statements = std::move(lowered.statements);
  program->lib = std::move(lowered.lib);
  return std::shared_ptr<const Program>(std::move(program));
}

} // namespace scrivel
