/*
 * Builds, moves, copies and frees expression nodes. A node is a kind, a small extra value, a
 * position and one word that holds a number, a string or an owned pointer; the kind alone tells
 * which. The factory functions set kind and word together, and destroy, take and clone rely on
 * that pairing, so a new kind with a payload must be handled alike in all of them. A node that was
 * moved from or destroyed is a unit.
 */
#include "scrivel/ast/expr.h"

#include "scrivel/ast/nodes.h"

#include <new>
#include <utility>

namespace scrivel {
namespace {

// The factories fill one pointer and leave the other null. Both are shared, so cloning the box
// does not copy the value or the definition.
struct ValueBox {
  std::shared_ptr<const Dynamic> value;
  std::shared_ptr<const ScriptFnDef> fn_def;
};

// Lets list() return a reference even when no list was allocated; one object serves all such
// nodes.
const ExprList &empty_list() {
  static const ExprList empty;
  return empty;
}

} // namespace

// Indexed by the number of the kind, so the names must stay in the order of the enumerators.
const char *expr_kind_name(ExprKind kind) {
  static const char *const names[] = {"ValueConstant",
                                      "BooleanConstant",
                                      "IntegerConstant",
                                      "FloatConstant",
                                      "CharConstant",
                                      "StringConstant",
                                      "InterpolatedString",
                                      "Array",
                                      "Map",
                                      "Unit",
                                      "Variable",
                                      "ThisPtr",
                                      "Property",
                                      "MethodCall",
                                      "Stmt",
                                      "FnCall",
                                      "Dot",
                                      "Index",
                                      "And",
                                      "Or",
                                      "Coalesce",
                                      "Custom"};
  return names[static_cast<int>(kind)];
}

// Frees what the word owns. Kinds under default own nothing, and deleting the null pointer of an
// empty array has no effect. Ending as a unit makes a second call free nothing.
void Expr::destroy() noexcept {
  switch (kind_) {
  case ExprKind::ValueConstant:
    delete static_cast<ValueBox *>(word_.p);
    break;
  case ExprKind::StringConstant:
    word_.s.~ImmutableString();
    break;
  case ExprKind::InterpolatedString:
  case ExprKind::Array:
  case ExprKind::And:
  case ExprKind::Or:
  case ExprKind::Coalesce:
    delete static_cast<ExprList *>(word_.p);
    break;
  case ExprKind::Map:
    delete static_cast<MapLiteral *>(word_.p);
    break;
  case ExprKind::Variable:
    delete static_cast<VariableRef *>(word_.p);
    break;
  case ExprKind::Property:
    delete static_cast<PropertyAccess *>(word_.p);
    break;
  case ExprKind::MethodCall:
  case ExprKind::FnCall:
    delete static_cast<FnCallExpr *>(word_.p);
    break;
  case ExprKind::Stmt:
    delete static_cast<StmtBlock *>(word_.p);
    break;
  case ExprKind::Dot:
  case ExprKind::Index:
    delete static_cast<BinaryExpr *>(word_.p);
    break;
  case ExprKind::Custom:
    delete static_cast<CustomExpr *>(word_.p);
    break;
  default:
    break;
  }
  kind_ = ExprKind::Unit;
  word_.i = 0;
}

// Expects that this node owns nothing, as the old word is overwritten without being freed.
// Afterwards other is a unit and no longer owns the payload, so it is freed only once.
void Expr::take(Expr &other) noexcept {
  kind_ = other.kind_;
  extra_ = other.extra_;
  pos_ = other.pos_;
  if (kind_ == ExprKind::StringConstant) {
    // A string lives inside the word, so it is move-constructed in place and the source's is
    // destroyed by hand; other kinds just hand over the bits of the word, number or pointer.
    new (&word_.s) ImmutableString(std::move(other.word_.s));
    other.word_.s.~ImmutableString();
  } else {
    word_.i = other.word_.i;
  }
  other.kind_ = ExprKind::Unit;
  other.word_.i = 0;
}

Expr::Expr(Expr &&other) noexcept { take(other); }

Expr &Expr::operator=(Expr &&other) noexcept {
  // Without this test, assigning a node to itself would free the payload before taking it.
  if (this != &other) {
    destroy();
    take(other);
  }
  return *this;
}

Expr Expr::unit(Position pos) { return Expr(ExprKind::Unit, 0, pos); }

Expr Expr::boolean(bool value, Position pos) {
  // The value sits in the extra field, as 1 or 0; the word is unused.
  return Expr(ExprKind::BooleanConstant, value ? 1 : 0, pos);
}

Expr Expr::integer(std::int64_t value, Position pos) {
  Expr e(ExprKind::IntegerConstant, 0, pos);
  e.word_.i = value;
  return e;
}

Expr Expr::floating(double value, Position pos) {
  Expr e(ExprKind::FloatConstant, 0, pos);
  e.word_.f = value;
  return e;
}

Expr Expr::character(char32_t value, Position pos) {
  Expr e(ExprKind::CharConstant, 0, pos);
  // The character fills only part of the word; clearing the whole first gives the rest defined
  // bits, since take and clone copy it through i.
  e.word_.i = 0;
  e.word_.c = value;
  return e;
}

Expr Expr::string(ImmutableString value, Position pos) {
  Expr e(ExprKind::StringConstant, 0, pos);
  new (&e.word_.s) ImmutableString(std::move(value));
  return e;
}

Expr Expr::value(std::shared_ptr<const Dynamic> value, Position pos) {
  Expr e(ExprKind::ValueConstant, 0, pos);
  e.word_.p = new ValueBox{std::move(value), nullptr};
  return e;
}

Expr Expr::fn_ptr_constant(std::shared_ptr<const ScriptFnDef> def, Position pos) {
  Expr e(ExprKind::ValueConstant, 0, pos);
  e.word_.p = new ValueBox{nullptr, std::move(def)};
  return e;
}

// Valid for ValueConstant nodes only: the cast is not checked, and another kind has no ValueBox
// behind the pointer.
const std::shared_ptr<const ScriptFnDef> &Expr::constant_fn_def() const noexcept {
  return static_cast<ValueBox *>(word_.p)->fn_def;
}

const std::shared_ptr<const Dynamic> &Expr::constant_value() const noexcept {
  return static_cast<ValueBox *>(word_.p)->value;
}

Expr Expr::interpolated(ExprList parts, Position pos) {
  Expr e(ExprKind::InterpolatedString, 0, pos);
  // No parts means no allocation; the null word then reads as an empty list through list().
  if (!parts.empty())
    e.word_.p = new ExprList(std::move(parts));
  return e;
}

Expr Expr::array(ExprList items, Position pos) {
  Expr e(ExprKind::Array, 0, pos);
  if (!items.empty())
    e.word_.p = new ExprList(std::move(items));
  return e;
}

Expr Expr::logical(ExprKind kind, ExprList operands, Position pos) {
  Expr e(kind, 0, pos);
  e.word_.p = new ExprList(std::move(operands));
  return e;
}

const ExprList &Expr::list() const noexcept {
  return word_.p ? *static_cast<ExprList *>(word_.p) : empty_list();
}

ExprList &Expr::list_mut() {
  if (!word_.p)
    word_.p = new ExprList();
  return *static_cast<ExprList *>(word_.p);
}

Expr Expr::map(std::unique_ptr<MapLiteral> map, Position pos) {
  Expr e(ExprKind::Map, 0, pos);
  // release hands the object over to the node, and destroy deletes it later. The same holds for
  // the other factories that take a unique_ptr.
  e.word_.p = map.release();
  return e;
}

Expr Expr::variable(std::unique_ptr<VariableRef> var, std::uint8_t short_index, Position pos) {
  Expr e(ExprKind::Variable, short_index, pos);
  e.word_.p = var.release();
  return e;
}

Expr Expr::this_ptr(Position pos) { return Expr(ExprKind::ThisPtr, 0, pos); }

Expr Expr::property(std::unique_ptr<PropertyAccess> prop, Position pos) {
  Expr e(ExprKind::Property, 0, pos);
  e.word_.p = prop.release();
  return e;
}

Expr Expr::method_call(std::unique_ptr<FnCallExpr> call, Position pos) {
  Expr e(ExprKind::MethodCall, 0, pos);
  e.word_.p = call.release();
  return e;
}

Expr Expr::stmt_block(std::unique_ptr<StmtBlock> block) {
  Expr e(ExprKind::Stmt, 0, Position::none());
  e.word_.p = block.release();
  return e;
}

Expr Expr::fn_call(std::unique_ptr<FnCallExpr> call, Position pos) {
  Expr e(ExprKind::FnCall, 0, pos);
  e.word_.p = call.release();
  return e;
}

Expr Expr::dot(std::unique_ptr<BinaryExpr> bin, std::uint8_t flags, Position pos) {
  Expr e(ExprKind::Dot, flags, pos);
  e.word_.p = bin.release();
  return e;
}

Expr Expr::index(std::unique_ptr<BinaryExpr> bin, std::uint8_t flags, Position pos) {
  Expr e(ExprKind::Index, flags, pos);
  e.word_.p = bin.release();
  return e;
}

Expr Expr::custom(std::unique_ptr<CustomExpr> custom, Position pos) {
  Expr e(ExprKind::Custom, 0, pos);
  e.word_.p = custom.release();
  return e;
}

static ExprList clone_list(const ExprList &list) {
  ExprList out;
  out.reserve(list.size());
  for (const Expr &e : list)
    out.push_back(e.clone());
  return out;
}

// Copies field by field because the arguments need clone; a field added to FnCallExpr must be
// added here too, or copies lose it.
FnCallExpr clone_fn_call(const FnCallExpr &call) {
  FnCallExpr out;
  out.ns = call.ns;
  out.name = call.name;
  out.hash = call.hash;
  out.args = clone_list(call.args);
  out.capture_parent_scope = call.capture_parent_scope;
  out.op_token = call.op_token;
  return out;
}

// Makes a deep copy: child nodes are new, while constants share their value. An array of two items
// gets a new list with two cloned items; kind, extra and position are passed to the constructor.
Expr Expr::clone() const {
  Expr e(kind_, extra_, pos_);
  switch (kind_) {
  case ExprKind::ValueConstant:
    e.word_.p = new ValueBox(*static_cast<ValueBox *>(word_.p));
    break;
  case ExprKind::StringConstant:
    new (&e.word_.s) ImmutableString(word_.s);
    break;
  case ExprKind::InterpolatedString:
  case ExprKind::Array:
  case ExprKind::And:
  case ExprKind::Or:
  case ExprKind::Coalesce:
    if (word_.p)
      e.word_.p = new ExprList(clone_list(list()));
    break;
  case ExprKind::Map: {
    auto *m = new MapLiteral;
    for (const auto &[key, value] : map().entries)
      m->entries.emplace_back(key, value.clone());
    e.word_.p = m;
    break;
  }
  case ExprKind::Variable:
    e.word_.p = new VariableRef(variable());
    break;
  case ExprKind::Property:
    e.word_.p = new PropertyAccess(property());
    break;
  case ExprKind::MethodCall:
  case ExprKind::FnCall:
    e.word_.p = new FnCallExpr(clone_fn_call(call()));
    break;
  case ExprKind::Stmt:
    e.word_.p = new StmtBlock(block().clone());
    break;
  case ExprKind::Dot:
  case ExprKind::Index:
    e.word_.p = new BinaryExpr{binary().lhs.clone(), binary().rhs.clone()};
    break;
  case ExprKind::Custom: {
    const CustomExpr &c = custom_expr();
    e.word_.p = new CustomExpr{clone_list(c.inputs), c.tokens, c.state, c.scope_may_be_changed,
                               c.self_terminated};
    break;
  }
  default:
    // Numbers and characters are copied as raw bits; for kinds without a payload this copies an
    // unused word.
    e.word_.i = word_.i;
    break;
  }
  return e;
}

} // namespace scrivel
