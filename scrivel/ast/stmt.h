/*
 * Defines the statement tree: a Stmt is a move-only tagged box whose kind tells which type its
 * untyped payload pointer has, and a StmtBlock is a list of such nodes with a source span. Nodes
 * are made by the factories; a reader tests the kind first and then calls the matching accessor,
 * which casts without a check. Most payload types are merely declared here, so the work that needs
 * them whole, destroying and cloning, is defined out of line.
 */
#pragma once

#include "scrivel/ast/expr.h"
#include "scrivel/ast/ident.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace scrivel {

class Stmt;
struct FlowControl;
struct SwitchStmt;
struct ForLoop;
struct VarDecl;
struct AssignmentStmt;
struct ImportStmt;
struct ExportStmt;
struct ShareEntry;

// The order is also the order of the name table behind stmt_kind_name. A new kind needs its name
// at the same place and its own case in destroy and clone.
enum class StmtKind : std::uint8_t {
  Noop,
  If,
  Switch,
  While,
  Do,
  For,
  Var,
  Assignment,
  FnCall,
  Block,
  TryCatch,
  Expr,
  BreakLoop,
  Return,
  Import,
  Export,
  Share,
};

// Returns a string with static lifetime, not to be freed. The kind is used as an index without a
// range check.
const char *stmt_kind_name(StmtKind kind);

// A block's statements: up to eight kept in the block.
using StmtList = ShortList<Stmt, 8>;
using ShareList = ShortList<ShareEntry, 5>;

// One statement node: kind, option flags, position and one owned payload box.
class Stmt {
public:
  Stmt() noexcept : kind_(StmtKind::Noop) {}
  Stmt(Stmt &&other) noexcept;
  Stmt &operator=(Stmt &&other) noexcept;
  // A memberwise copy would give one payload two owners, so copies must be asked for with clone.
  Stmt(const Stmt &) = delete;
  Stmt &operator=(const Stmt &) = delete;
  ~Stmt() { destroy(); }
  Stmt clone() const;

  static Stmt noop(Position pos);
  // If, While, Do, TryCatch.
  static Stmt flow(StmtKind kind, std::unique_ptr<FlowControl> flow, std::uint8_t options,
                   Position pos);
  // The factories take ownership without a null test, and the accessors dereference the payload,
  // so the pointer must not be null; jump is the exception.
  static Stmt switch_(std::unique_ptr<SwitchStmt> sw, Position pos);
  static Stmt for_(std::unique_ptr<ForLoop> loop, Position pos);
  static Stmt var(std::unique_ptr<VarDecl> decl, std::uint8_t options, Position pos);
  static Stmt assignment(std::unique_ptr<AssignmentStmt> assign);
  static Stmt fn_call(std::unique_ptr<FnCallExpr> call, Position pos);
  static Stmt block(std::unique_ptr<StmtBlock> block);
  static Stmt expr(Expr expr);
  // BreakLoop or Return; value may be null.
  static Stmt jump(StmtKind kind, std::unique_ptr<Expr> value, std::uint8_t options, Position pos);
  static Stmt import(std::unique_ptr<ImportStmt> import, Position pos);
  static Stmt export_(std::unique_ptr<ExportStmt> exp, Position pos);
  static Stmt share(std::unique_ptr<ShareList> names);

  StmtKind kind() const noexcept { return kind_; }
  bool is(StmtKind kind) const noexcept { return kind_ == kind; }
  std::uint8_t options() const noexcept { return options_; }
  // Flow, var and jump statements get their options when made; the other factories start them at
  // 0.
  void set_options(std::uint8_t options) noexcept { options_ = options; }
  // The node's own position field; use stmt_position for the statement's position.
  Position pos() const noexcept { return pos_; }
  void set_pos(Position pos) noexcept { pos_ = pos; }

  // If, While, Do, TryCatch.
  FlowControl &flow() const noexcept { return *static_cast<FlowControl *>(payload_); }
  // On a node of another kind this would read the box as the wrong type. The reference is mutable
  // even from a const Stmt, so a const node does not protect its payload.
  SwitchStmt &switch_stmt() const noexcept { return *static_cast<SwitchStmt *>(payload_); }
  ForLoop &for_loop() const noexcept { return *static_cast<ForLoop *>(payload_); }
  VarDecl &var_decl() const noexcept { return *static_cast<VarDecl *>(payload_); }
  AssignmentStmt &assignment() const noexcept { return *static_cast<AssignmentStmt *>(payload_); }
  FnCallExpr &call() const noexcept { return *static_cast<FnCallExpr *>(payload_); }
  StmtBlock &block() const noexcept { return *static_cast<StmtBlock *>(payload_); }
  // Expr statement.
  Expr &expr() const noexcept { return *static_cast<Expr *>(payload_); }
  // BreakLoop and Return: the carried value, or null.
  Expr *jump_value() const noexcept { return static_cast<Expr *>(payload_); }
  ImportStmt &import() const noexcept { return *static_cast<ImportStmt *>(payload_); }
  ExportStmt &export_stmt() const noexcept { return *static_cast<ExportStmt *>(payload_); }
  ShareList &share_list() const noexcept { return *static_cast<ShareList *>(payload_); }

private:
  // Takes ownership of payload, whose real type must be the one destroy deletes for this kind.
  Stmt(StmtKind kind, std::uint8_t options, Position pos, void *payload) noexcept
      : kind_(kind), options_(options), pos_(pos), payload_(payload) {}
  void destroy() noexcept;

  StmtKind kind_;
  std::uint8_t options_ = 0;
  Position pos_;
  // Owned. Null for a Noop and for a BreakLoop or Return without a value.
  void *payload_ = nullptr;
};

// A statement list with the span of its braces (start 0/0 when it has none).
struct StmtBlock {
  StmtList statements;
  Span span;

  // Looks at the statements alone: braces with nothing between them are empty although the span is
  // set.
  bool empty() const { return statements.empty(); }
  std::size_t size() const { return statements.size(); }
  Position position() const { return span.start; }
  StmtBlock clone() const;
};

} // namespace scrivel
