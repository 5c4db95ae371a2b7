#pragma once

#include "scrivel/ast/expr.h"
#include "scrivel/parser/parser.h"
#include "scrivel/tokenizer/token.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace scrivel {

// What the optimizer asks of the engine. Values travel as literal expressions (unit, bool,
// integer, float, character, string, and closures), so the optimizer needs no evaluator.
// Every hook may be empty; a fold whose hook is missing is not made.
struct OptimizerHooks {
  // The built-in form of an operator on two literal constants, as the evaluator would compute
  // it: a literal expression, or none when there is no built-in form, the call would fail, the
  // result is no literal, or a host function overrides the operator.
  std::function<std::optional<Expr>(std::string_view op, TokenKind token, const Expr &lhs,
                                    const Expr &rhs)>
      fold_operator;
  // Level 2: the result of a native function on literal arguments. Only functions marked pure
  // and deterministic may be called; everything else gives none.
  std::function<std::optional<Expr>(std::string_view name, std::span<const Expr> args)>
      call_pure_fn;
  // A read-only value of the caller's scope; null when the name is unknown or not constant.
  // Literals are put in place of the name; a map's entries are read by property folds.
  std::function<const Dynamic *(std::string_view name)> outer_value;
  // The name of a type as messages show it ("i64" may be shown as "int").
  std::function<std::string(std::string_view type_name)> type_display_name;
  // The run's string size limit (0: none). Constant texts are joined here only where the run
  // would not stop at the limit, so a too long text fails at the same part as unoptimized.
  std::uint64_t string_size_limit = 0;
};

// The literal expression of a unit, bool, integer, float, character or string value; none for
// any other value.
std::optional<Expr> literal_expr(const Dynamic &value, Position pos);
// The constant expression of any value: its literal, or a shared value constant.
Expr expr_from_dynamic(const Dynamic &value, Position pos);
// A present value as its constant at value_pos; an absent one (a missing map entry) as unit
// at unit_pos.
Expr optional_value_to_expr(const std::optional<Dynamic> &value, Position value_pos,
                            Position unit_pos);

// Rewrites the statements and every function body without changing what the script computes.
// Level 0 changes nothing; 1 substitutes constants, folds built-in operators, removes dead and
// pure code and resolves constant conditions; 2 and above also fold pure native calls.
void optimize_script(ParsedScript &script, unsigned level, const OptimizerHooks &hooks = {});

} // namespace scrivel
