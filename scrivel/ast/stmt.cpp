/*
 * Gives statement nodes their life cycle. The factories take a payload out of its unique_ptr and
 * keep it as an untyped pointer beside a kind tag; destroy and clone switch on that tag to get the
 * type back, so all three must agree on the payload type of a kind. A move hands the box over and
 * leaves a Noop behind, which keeps one owner per box. Cloning descends through nested expressions
 * and blocks and puts the copy in a box of its own.
 */
#include "scrivel/ast/stmt.h"

#include "scrivel/ast/nodes.h"

#include <utility>

namespace scrivel {

// The enum's numeric value is the index, so the table must keep the order of StmtKind: Do is 4 and
// finds the fifth name, "Do".
const char *stmt_kind_name(StmtKind kind) {
  static const char *const names[] = {"Noop",     "If",   "Switch",     "While",  "Do",
                                      "For",      "Var",  "Assignment", "FnCall", "Block",
                                      "TryCatch", "Expr", "BreakLoop",  "Return", "Import",
                                      "Export",   "Share"};
  return names[static_cast<int>(kind)];
}

// Deletes the payload as the type it was allocated with, because a void pointer carries no
// destructor to run. Options and position are left as they were.
void Stmt::destroy() noexcept {
  switch (kind_) {
  case StmtKind::If:
  case StmtKind::While:
  case StmtKind::Do:
  case StmtKind::TryCatch:
    delete static_cast<FlowControl *>(payload_);
    break;
  case StmtKind::Switch:
    delete static_cast<SwitchStmt *>(payload_);
    break;
  case StmtKind::For:
    delete static_cast<ForLoop *>(payload_);
    break;
  case StmtKind::Var:
    delete static_cast<VarDecl *>(payload_);
    break;
  case StmtKind::Assignment:
    delete static_cast<AssignmentStmt *>(payload_);
    break;
  case StmtKind::FnCall:
    delete static_cast<FnCallExpr *>(payload_);
    break;
  case StmtKind::Block:
    delete static_cast<StmtBlock *>(payload_);
    break;
  // The box of a BreakLoop or Return may be null; deleting null does nothing.
  case StmtKind::Expr:
  case StmtKind::BreakLoop:
  case StmtKind::Return:
    delete static_cast<Expr *>(payload_);
    break;
  case StmtKind::Import:
    delete static_cast<ImportStmt *>(payload_);
    break;
  case StmtKind::Export:
    delete static_cast<ExportStmt *>(payload_);
    break;
  case StmtKind::Share:
    delete static_cast<ShareList *>(payload_);
    break;
  case StmtKind::Noop:
    break;
  }
  // Leaves a valid empty node, so that a later call finds nothing to delete.
  kind_ = StmtKind::Noop;
  payload_ = nullptr;
}

Stmt::Stmt(Stmt &&other) noexcept
    : kind_(other.kind_), options_(other.options_), pos_(other.pos_), payload_(other.payload_) {
  // Without this reset both destructors would delete the same box. The source keeps its options
  // and position.
  other.kind_ = StmtKind::Noop;
  other.payload_ = nullptr;
}

Stmt &Stmt::operator=(Stmt &&other) noexcept {
  // On a self-move, destroy would delete the payload and the node would then copy its own null,
  // losing the statement.
  if (this != &other) {
    destroy();
    kind_ = other.kind_;
    options_ = other.options_;
    pos_ = other.pos_;
    payload_ = other.payload_;
    other.kind_ = StmtKind::Noop;
    other.payload_ = nullptr;
  }
  return *this;
}

Stmt Stmt::noop(Position pos) { return Stmt(StmtKind::Noop, 0, pos, nullptr); }

// The kind is not checked here: it must be one of the four that destroy deletes as a FlowControl.
Stmt Stmt::flow(StmtKind kind, std::unique_ptr<FlowControl> flow, std::uint8_t options,
                Position pos) {
  return Stmt(kind, options, pos, flow.release());
}

Stmt Stmt::switch_(std::unique_ptr<SwitchStmt> sw, Position pos) {
  return Stmt(StmtKind::Switch, 0, pos, sw.release());
}

Stmt Stmt::for_(std::unique_ptr<ForLoop> loop, Position pos) {
  return Stmt(StmtKind::For, 0, pos, loop.release());
}

Stmt Stmt::var(std::unique_ptr<VarDecl> decl, std::uint8_t options, Position pos) {
  return Stmt(StmtKind::Var, options, pos, decl.release());
}

// No position is taken, so the node's own field stays none; the same goes for Block, Expr and
// Share statements.
Stmt Stmt::assignment(std::unique_ptr<AssignmentStmt> assign) {
  return Stmt(StmtKind::Assignment, 0, Position::none(), assign.release());
}

Stmt Stmt::fn_call(std::unique_ptr<FnCallExpr> call, Position pos) {
  return Stmt(StmtKind::FnCall, 0, pos, call.release());
}

Stmt Stmt::block(std::unique_ptr<StmtBlock> block) {
  return Stmt(StmtKind::Block, 0, Position::none(), block.release());
}

Stmt Stmt::expr(Expr expr) {
  return Stmt(StmtKind::Expr, 0, Position::none(), new Expr(std::move(expr)));
}

// Releasing an empty unique_ptr gives a null payload, which jump_value then reports as no value.
// The kind must be BreakLoop or Return, since destroy deletes the box as an Expr.
Stmt Stmt::jump(StmtKind kind, std::unique_ptr<Expr> value, std::uint8_t options, Position pos) {
  return Stmt(kind, options, pos, value.release());
}

Stmt Stmt::import(std::unique_ptr<ImportStmt> import, Position pos) {
  return Stmt(StmtKind::Import, 0, pos, import.release());
}

Stmt Stmt::export_(std::unique_ptr<ExportStmt> exp, Position pos) {
  return Stmt(StmtKind::Export, 0, pos, exp.release());
}

Stmt Stmt::share(std::unique_ptr<ShareList> names) {
  return Stmt(StmtKind::Share, 0, Position::none(), names.release());
}

// The three parts are cloned one by one, since a block holds statements and those cannot be copied
// implicitly.
static FlowControl clone_flow(const FlowControl &f) {
  return FlowControl{f.expr.clone(), f.body.clone(), f.branch.clone()};
}

// Builds a new payload box of the same type, then wraps it with the same kind, options and
// position. A new kind with a payload needs a case here, or its copy would carry a null box.
Stmt Stmt::clone() const {
  void *p = nullptr;
  switch (kind_) {
  case StmtKind::If:
  case StmtKind::While:
  case StmtKind::Do:
  case StmtKind::TryCatch:
    p = new FlowControl(clone_flow(flow()));
    break;
  case StmtKind::Switch: {
    const SwitchStmt &s = switch_stmt();
    auto *out = new SwitchStmt;
    out->subject = s.subject.clone();
    // Arms are cloned in source order; the other case tables are copied by plain assignment.
    for (const BinaryExpr &arm : s.cases.expressions)
      out->cases.expressions.push_back(BinaryExpr{arm.lhs.clone(), arm.rhs.clone()});
    out->cases.cases = s.cases.cases;
    out->cases.ranges = s.cases.ranges;
    out->cases.def_case = s.cases.def_case;
    out->cases.has_def_case = s.cases.has_def_case;
    p = out;
    break;
  }
  case StmtKind::For: {
    const ForLoop &f = for_loop();
    p = new ForLoop{f.var, f.counter, clone_flow(f.flow)};
    break;
  }
  case StmtKind::Var: {
    const VarDecl &v = var_decl();
    p = new VarDecl{v.name, v.init.clone(), v.index};
    break;
  }
  case StmtKind::Assignment: {
    const AssignmentStmt &a = assignment();
    p = new AssignmentStmt{a.op, BinaryExpr{a.bin.lhs.clone(), a.bin.rhs.clone()}};
    break;
  }
  case StmtKind::FnCall:
    p = new FnCallExpr(clone_fn_call(call()));
    break;
  case StmtKind::Block:
    p = new StmtBlock(block().clone());
    break;
  case StmtKind::Expr:
    p = new Expr(expr().clone());
    break;
  case StmtKind::BreakLoop:
  case StmtKind::Return:
    // A jump without a value leaves p null, so its copy has no value either.
    if (jump_value())
      p = new Expr(jump_value()->clone());
    break;
  case StmtKind::Import: {
    const ImportStmt &i = import();
    p = new ImportStmt{i.path.clone(), i.alias};
    break;
  }
  case StmtKind::Export:
    p = new ExportStmt(export_stmt());
    break;
  case StmtKind::Share:
    p = new ShareList(share_list());
    break;
  case StmtKind::Noop:
    break;
  }
  // For a Noop, p is still null here.
  return Stmt(kind_, options_, pos_, p);
}

// The span is copied too, so the clone reports the same source position as the original.
StmtBlock StmtBlock::clone() const {
  StmtBlock out;
  out.span = span;
  // Room for all statements is made once, so that the list need not grow and move them while it
  // fills.
  out.statements.reserve(statements.size());
  for (const Stmt &s : statements)
    out.statements.push_back(s.clone());
  return out;
}

} // namespace scrivel
