#pragma once

#include "scrivel/ast/expr.h"
#include "scrivel/ast/stmt.h"

#include <string>

namespace scrivel {

class KeyedHasher;
struct Ident;

struct DebugTextOptions {
  // Each item on its own line, indented four spaces per level.
  bool pretty = false;
  // Call hashes differ from process to process; tools that must print the same text every run
  // leave them out.
  bool hashes = true;
};

std::string fmt_debug_expr(const Expr &expr, DebugTextOptions options = {});
std::string fmt_debug_stmt(const Stmt &stmt, DebugTextOptions options = {});
std::string fmt_debug_ident(const Ident &ident);

// Structural hashes: every kind, field and position.
void hash_expr_tree(const Expr &expr, KeyedHasher &hasher);
void hash_stmt(const Stmt &stmt, KeyedHasher &hasher);

} // namespace scrivel
