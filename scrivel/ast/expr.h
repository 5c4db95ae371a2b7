#pragma once

#include "scrivel/ast/position.h"
#include "scrivel/support/short_list.h"
#include "scrivel/types/immutable_string.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace scrivel {

class Dynamic;
class Expr;
struct ScriptFnDef;
struct BinaryExpr;
struct MapLiteral;
struct VariableRef;
struct PropertyAccess;
struct FnCallExpr;
struct StmtBlock;
struct CustomExpr;

// Kind numbers are fixed: hashing, the optimizer and the evaluator switch on them.
enum class ExprKind : std::uint8_t {
  ValueConstant,
  BooleanConstant,
  IntegerConstant,
  FloatConstant,
  CharConstant,
  StringConstant,
  InterpolatedString,
  Array,
  Map,
  Unit,
  Variable,
  ThisPtr,
  Property,
  MethodCall,
  Stmt,
  FnCall,
  Dot,
  Index,
  And,
  Or,
  Coalesce,
  Custom,
};

// "ValueConstant", "FnCall", ...
const char *expr_kind_name(ExprKind kind);

// Call arguments and operands: up to five kept in the owner.
using ExprList = ShortList<Expr, 5>;

// One expression node: a kind byte, one byte whose meaning depends on the kind, a position
// and one payload word (an inline literal or an exclusively owned box). Moves are cheap;
// copies are explicit (clone).
class Expr {
public:
  Expr() noexcept : kind_(ExprKind::Unit) { word_.i = 0; }
  Expr(Expr &&other) noexcept;
  Expr &operator=(Expr &&other) noexcept;
  Expr(const Expr &) = delete;
  Expr &operator=(const Expr &) = delete;
  ~Expr() { destroy(); }
  Expr clone() const;

  static Expr unit(Position pos);
  static Expr boolean(bool value, Position pos);
  static Expr integer(std::int64_t value, Position pos);
  static Expr floating(double value, Position pos);
  static Expr character(char32_t value, Position pos);
  static Expr string(ImmutableString value, Position pos);
  // A constant value without a literal kind of its own; shared, never changed in place.
  static Expr value(std::shared_ptr<const Dynamic> value, Position pos);
  // A ValueConstant standing for a function pointer to a script-defined function (a closure)
  // with no curried values. The parser makes these without building the value; the evaluator
  // makes the function pointer from the definition (constant_value() is null then).
  static Expr fn_ptr_constant(std::shared_ptr<const ScriptFnDef> def, Position pos);
  static Expr interpolated(ExprList parts, Position pos);
  static Expr array(ExprList items, Position pos);
  static Expr map(std::unique_ptr<MapLiteral> map, Position pos);
  // short_index: the variable's distance from the end of the scope when it fits a byte.
  static Expr variable(std::unique_ptr<VariableRef> var, std::uint8_t short_index, Position pos);
  static Expr this_ptr(Position pos);
  static Expr property(std::unique_ptr<PropertyAccess> prop, Position pos);
  static Expr method_call(std::unique_ptr<FnCallExpr> call, Position pos);
  // A statement block as an expression; its position is the block's span start.
  static Expr stmt_block(std::unique_ptr<StmtBlock> block);
  static Expr fn_call(std::unique_ptr<FnCallExpr> call, Position pos);
  static Expr dot(std::unique_ptr<BinaryExpr> bin, std::uint8_t flags, Position pos);
  static Expr index(std::unique_ptr<BinaryExpr> bin, std::uint8_t flags, Position pos);
  // kind is And, Or or Coalesce; operands is never empty.
  static Expr logical(ExprKind kind, ExprList operands, Position pos);
  static Expr custom(std::unique_ptr<CustomExpr> custom, Position pos);

  ExprKind kind() const noexcept { return kind_; }
  bool is(ExprKind kind) const noexcept { return kind_ == kind; }
  std::uint8_t extra() const noexcept { return extra_; }
  void set_extra(std::uint8_t extra) noexcept { extra_ = extra; }
  // The node's own position field (0/0 for a Stmt kind; use expr_position).
  Position pos() const noexcept { return pos_; }
  void set_pos(Position pos) noexcept { pos_ = pos; }

  bool bool_value() const noexcept { return extra_ != 0; }
  std::int64_t int_value() const noexcept { return word_.i; }
  double float_value() const noexcept { return word_.f; }
  char32_t char_value() const noexcept { return word_.c; }
  const ImmutableString &string_value() const noexcept { return word_.s; }
  const std::shared_ptr<const Dynamic> &constant_value() const noexcept;
  // For a function pointer constant made by fn_ptr_constant; null otherwise.
  const std::shared_ptr<const ScriptFnDef> &constant_fn_def() const noexcept;
  // InterpolatedString, Array, And, Or, Coalesce. An empty literal list holds no box.
  const ExprList &list() const noexcept;
  ExprList &list_mut();
  MapLiteral &map() const noexcept { return *static_cast<MapLiteral *>(word_.p); }
  VariableRef &variable() const noexcept { return *static_cast<VariableRef *>(word_.p); }
  PropertyAccess &property() const noexcept { return *static_cast<PropertyAccess *>(word_.p); }
  // MethodCall and FnCall.
  FnCallExpr &call() const noexcept { return *static_cast<FnCallExpr *>(word_.p); }
  StmtBlock &block() const noexcept { return *static_cast<StmtBlock *>(word_.p); }
  // Dot and Index.
  BinaryExpr &binary() const noexcept { return *static_cast<BinaryExpr *>(word_.p); }
  CustomExpr &custom_expr() const noexcept { return *static_cast<CustomExpr *>(word_.p); }

private:
  Expr(ExprKind kind, std::uint8_t extra, Position pos) noexcept
      : kind_(kind), extra_(extra), pos_(pos) {
    word_.i = 0;
  }
  void destroy() noexcept;
  void take(Expr &other) noexcept;

  ExprKind kind_;
  std::uint8_t extra_ = 0;
  Position pos_;
  union Word {
    Word() : i(0) {}
    ~Word() {}
    std::int64_t i;
    double f;
    char32_t c;
    ImmutableString s;
    void *p;
  } word_;
};

} // namespace scrivel
