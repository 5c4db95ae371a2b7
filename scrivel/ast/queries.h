#pragma once

#include "scrivel/ast/expr.h"
#include "scrivel/ast/position.h"
#include "scrivel/ast/stmt.h"

#include <optional>
#include <string>

namespace scrivel {

struct FnCallExpr;

// A block gives its own statements; a Noop an empty block at its position; any other statement
// a block of that one statement starting at the statement's position.
StmtBlock stmt_into_block(Stmt stmt);

// The node's position; a Stmt kind expression gives its block's span start.
Position expr_position(const Expr &expr);
// The position of the expression's leftmost part.
Position expr_start_position(const Expr &expr);
void expr_set_position(Expr &expr, Position pos);
Position stmt_position(const Stmt &stmt);

bool expr_is_constant(const Expr &expr);
bool call_args_are_constant(const FnCallExpr &call);
// Evaluating it has no effect. Calls are never pure.
bool expr_is_pure(const Expr &expr);
bool stmt_is_pure(const Stmt &stmt);
// Like stmt_is_pure, but declarations and imports of pure values count as pure.
bool stmt_is_internally_pure(const Stmt &stmt);
// Needs the scope of the block it stands in (declarations, imports, exports, eval).
bool stmt_is_block_dependent(const Stmt &stmt);
// The display text of a literal (unit, bool, number, character, string) as string building
// shows it; none for any other expression.
std::optional<std::string> literal_display_text(const Expr &expr);

// If, Switch, While, For, Block, TryCatch, and custom syntax marked so, need no ";".
bool stmt_is_self_terminated(const Stmt &stmt);

} // namespace scrivel
