#pragma once

// Internal to the optimizer: its context and the statement and expression passes.

#include "scrivel/ast/nodes.h"
#include "scrivel/ast/queries.h"
#include "scrivel/optimizer/optimizer.h"

#include <optional>
#include <vector>

namespace scrivel::optimizer {

struct Known {
  ImmutableString name;
  // None: the value exists only at run time and hides earlier entries of the name.
  std::optional<Expr> value;
};

struct Context {
  const OptimizerHooks &hooks;
  const std::vector<ScriptFnDefPtr> &functions;
  unsigned level;
  std::vector<Known> known;
  bool changed = false;
  bool substitute = true;
  // A function body runs in a fresh scope, so the caller's values are not its to read.
  bool reads_outer = true;

  // The constant known for a name: a clone of its literal, or none.
  std::optional<Expr> find_constant(std::string_view name) const;
  // The caller's read-only value for a name no statement of the script has declared, or null.
  const Dynamic *outer_value(std::string_view name) const;
  bool lib_has_script_fn(std::string_view name, std::size_t params) const;
};

void optimize_expr(Expr &expr, Context &ctx);
// The place an assignment writes to: its index expressions and arguments, never its root.
void optimize_assign_target(Expr &target, Context &ctx);
void optimize_stmt(Stmt &stmt, Context &ctx, bool keep_value);
void optimize_stmt_block(StmtList &statements, Context &ctx, bool keep_value, bool nested,
                         bool fold_return);

// Moves a (cloned) constant to a position.
Expr constant_at(Expr value, Position pos);

} // namespace scrivel::optimizer
