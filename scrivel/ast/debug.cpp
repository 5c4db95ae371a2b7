/*
 * Turns expression and statement trees into debug text. Each call of a public tree function makes
 * its own Writer, and the recursive write functions walk the tree and append to that Writer's
 * single string, which is taken at the end. A node is written as open, then item or field before
 * each child, then close; these calls must balance, since indentation and separators come from the
 * Writer's stack of open brackets. Expressions and statements call each other, because each can
 * contain the other.
 */
#include "scrivel/ast/debug.h"

#include "scrivel/ast/nodes.h"
#include "scrivel/ast/queries.h"
#include "scrivel/ast/script_fn_def.h"
#include "scrivel/types/display.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <vector>

namespace scrivel {
namespace {

std::string quote_text(std::string_view text) {
  std::string out;
  fmt_debug_text(out, text);
  return out;
}

std::string char_text(char32_t c) {
  std::string out;
  fmt_debug_char(out, c);
  return out;
}

// Holds the text and a stack with one frame per open bracket, so the tree functions need not know
// how deep they are or whether a comma is due. Compact and pretty output differ only in item and
// close.
class Writer {
public:
  explicit Writer(DebugTextOptions options) : options_(options) {}

  std::string take() { return std::move(out_); }
  void text(std::string_view t) { out_ += t; }

  // name + bracket; kinds: '(' tuple, '{' record, '[' list, 'm' map ("{k: v}", no inner blanks).
  void open(std::string_view name, char bracket) {
    out_ += name;
    if (bracket == '{')
      out_ += name.empty() ? "{" : " {";
    else if (bracket == 'm')
      out_ += '{';
    else
      out_ += bracket;
    stack_.push_back({bracket, 0});
  }
  // Must come before the text of each child, and only while a bracket is open, as it reads the top
  // frame. It writes what separates this child from the one before, then counts it.
  void item() {
    Frame &f = stack_.back();
    if (options_.pretty) {
      if (f.count > 0)
        out_ += ',';
      out_ += '\n';
      // The frame of the enclosing bracket is already on the stack, so items directly inside the
      // outermost bracket are indented by 4 * 1 = 4 blanks.
      out_.append(4 * stack_.size(), ' ');
    } else if (f.count > 0) {
      out_ += ", ";
    } else if (f.bracket == '{') {
      out_ += ' ';
    }
    ++f.count;
  }
  void field(std::string_view name) {
    item();
    out_ += name;
    out_ += ": ";
  }
  void close() {
    // Copied, not referenced, because pop_back ends the life of the frame while its bracket and
    // count are still needed.
    const Frame f = stack_.back();
    stack_.pop_back();
    const char closing = f.bracket == '(' ? ')' : f.bracket == '[' ? ']' : '}';
    if (options_.pretty && f.count > 0) {
      out_ += ",\n";
      // With the frame gone, the indent is that of the line that opened the bracket. A bracket
      // without items skips this and stays closed up, as in "[]".
      out_.append(4 * stack_.size(), ' ');
    } else if (f.bracket == '{' && f.count > 0) {
      // Matches the blank that item puts after '{', giving "{ a: 1 }"; an 'm' bracket gets
      // neither, giving "{a: 1}".
      out_ += ' ';
    }
    out_ += closing;
  }
  const DebugTextOptions &options() const { return options_; }

private:
  // bracket keeps the kind passed to open, so 'm' stays distinct from '{' though both print a
  // brace; count is the number of items written so far.
  struct Frame {
    char bracket;
    int count;
  };
  DebugTextOptions options_;
  std::string out_;
  std::vector<Frame> stack_;
};

void write_expr(Writer &w, const Expr &e);
void write_stmt(Writer &w, const Stmt &s);

std::string flags_text(std::uint8_t flags) { return fmt_ast_flags(flags); }

void write_block(Writer &w, const StmtBlock &b);

// An empty name gives a bare list, used for fields whose name is already written.
void write_expr_list(Writer &w, std::string_view name, const ExprList &list) {
  w.open(name, '[');
  for (const Expr &e : list) {
    w.item();
    write_expr(w, e);
  }
  w.close();
}

// Prints one number when both hashes are equal, a pair (script, native) when they differ, and
// marks calls that have no script hash.
void write_hashes(Writer &w, const CallHashes &h) {
  if (!h.has_script)
    w.text(fmt::format("{} (native only)", h.native));
  else if (h.script == h.native)
    w.text(fmt::format("{}", h.native));
  else
    w.text(fmt::format("({}, {})", h.script, h.native));
}

// Fields with nothing to tell are left out: an unqualified call has no namespace, a call that is
// not an operator has no op_token, and capture_parent_scope appears only when it is true.
void write_call(Writer &w, const FnCallExpr &c) {
  w.open("FnCallExpr", '{');
  if (!c.ns.empty()) {
    w.field("namespace");
    // Index 0 stands for no index, so only a nonzero one is put before the arrow.
    w.text(c.ns.index ? fmt::format("{} -> {}", c.ns.index, c.ns.text()) : c.ns.text());
  }
  if (w.options().hashes) {
    w.field("hash");
    write_hashes(w, c.hash);
  }
  w.field("name");
  w.text(quote_text(c.name));
  w.field("args");
  write_expr_list(w, "", c.args);
  if (c.is_operator()) {
    w.field("op_token");
    w.text(fmt_debug_token(c.op_token));
  }
  if (c.capture_parent_scope) {
    w.field("capture_parent_scope");
    w.text("true");
  }
  w.close();
}

// Serves dot and index nodes, which pass their flags, and switch arms and assignments, which pass
// 0 and false because they have none to show. Flags of 0 are left out too.
void write_binary(Writer &w, std::string_view name, const BinaryExpr &b, std::uint8_t flags,
                  bool with_options) {
  w.open(name, '{');
  w.field("lhs");
  write_expr(w, b.lhs);
  w.field("rhs");
  write_expr(w, b.rhs);
  if (with_options && flags != 0) {
    w.field("options");
    w.text(flags_text(flags));
  }
  w.close();
}

// Dot, index and logical nodes report the position stored in the node itself and fall back to the
// start of the expression when there is none; every other kind reports its start.
Position debug_position(const Expr &e) {
  switch (e.kind()) {
  case ExprKind::Dot:
  case ExprKind::Index:
  case ExprKind::And:
  case ExprKind::Or:
  case ExprKind::Coalesce:
    return e.pos().is_none() ? expr_start_position(e) : e.pos();
  default:
    return expr_start_position(e);
  }
}

// Writes the node by kind and then, for all kinds, its position; the cases leave by break, as a
// return would drop that suffix.
void write_expr(Writer &w, const Expr &e) {
  switch (e.kind()) {
  case ExprKind::ValueConstant:
    if (const auto &def = e.constant_fn_def())
      w.text("Fn*(" + quote_text(def->name) + ")");
    else
      w.text(e.constant_value() ? debug_text(*e.constant_value()) : "()");
    break;
  case ExprKind::BooleanConstant:
    w.text(e.bool_value() ? "true" : "false");
    break;
  case ExprKind::IntegerConstant:
    w.text(fmt::format("{}", e.int_value()));
    break;
  case ExprKind::FloatConstant:
    w.text(fmt_float_debug(e.float_value()));
    break;
  case ExprKind::CharConstant:
    w.text(char_text(e.char_value()));
    break;
  case ExprKind::StringConstant:
    w.text(quote_text(e.string_value()));
    break;
  case ExprKind::InterpolatedString:
    write_expr_list(w, "InterpolatedString", e.list());
    break;
  case ExprKind::Array:
    write_expr_list(w, "Array", e.list());
    break;
  case ExprKind::Map:
    w.open("Map", 'm');
    for (const auto &[key, value] : e.map().entries) {
      w.item();
      w.text(fmt_debug_ident(key));
      w.text(": ");
      write_expr(w, value);
    }
    w.close();
    break;
  case ExprKind::Unit:
    w.text("()");
    break;
  case ExprKind::Variable: {
    const VariableRef &v = e.variable();
    std::string t = "Variable(";
    if (!v.ns.empty())
      t += v.ns.text() + "::";
    t += v.name.view();
    if (v.ns.index)
      t += fmt::format(" #{}", v.ns.index);
    // The short index in the node's extra field wins over the full one, and 0 means none in both.
    // An extra of 3 prints "Variable(x #3)".
    if (e.extra())
      t += fmt::format(" #{}", e.extra());
    else if (v.index)
      t += fmt::format(" #{}", v.index);
    w.text(t + ")");
    break;
  }
  case ExprKind::ThisPtr:
    w.text("ThisPtr");
    break;
  case ExprKind::Property:
    w.text("Property(" + e.property().name.str() + ")");
    break;
  case ExprKind::MethodCall:
    w.open("MethodCall", '(');
    w.item();
    write_call(w, e.call());
    w.close();
    break;
  case ExprKind::Stmt:
    w.open("ExprStmtBlock", '[');
    // Lists the bare statements under its own name; unlike write_block it prints no span.
    for (const Stmt &s : e.block().statements) {
      w.item();
      write_stmt(w, s);
    }
    w.close();
    break;
  case ExprKind::FnCall:
    write_call(w, e.call());
    break;
  case ExprKind::Dot:
    write_binary(w, "Dot", e.binary(), e.extra(), true);
    break;
  case ExprKind::Index:
    write_binary(w, "Index", e.binary(), e.extra(), true);
    break;
  case ExprKind::And:
  case ExprKind::Or:
  case ExprKind::Coalesce: {
    const char *name = e.is(ExprKind::And) ? "And" : e.is(ExprKind::Or) ? "Or" : "Coalesce";
    if (e.list().empty()) {
      w.text(name);
      break;
    }
    w.open(name, '(');
    for (const Expr &op : e.list()) {
      w.item();
      write_expr(w, op);
    }
    w.close();
    break;
  }
  case ExprKind::Custom: {
    const CustomExpr &c = e.custom_expr();
    w.open("Custom", '(');
    w.item();
    w.open("CustomExpr", '{');
    w.field("inputs");
    write_expr_list(w, "", c.inputs);
    w.field("tokens");
    w.open("", '[');
    for (const ImmutableString &t : c.tokens) {
      w.item();
      w.text(quote_text(t));
    }
    w.close();
    w.field("state");
    w.text(c.state ? debug_text(*c.state) : "()");
    w.field("scope_may_be_changed");
    w.text(c.scope_may_be_changed ? "true" : "false");
    w.field("self_terminated");
    w.text(c.self_terminated ? "true" : "false");
    w.close();
    w.close();
    break;
  }
  }
  w.text(" @ " + fmt_debug_position(debug_position(e)));
}

void write_block(Writer &w, const StmtBlock &b) {
  w.open("Block", '[');
  for (const Stmt &s : b.statements) {
    w.item();
    write_stmt(w, s);
  }
  w.close();
  if (!b.span.start.is_none() || !b.span.end.is_none())
    w.text(" @ " + fmt_span(b.span));
}

void write_flow(Writer &w, const FlowControl &f) {
  w.open("FlowControl", '{');
  w.field("expr");
  write_expr(w, f.expr);
  w.field("body");
  write_block(w, f.body);
  w.field("branch");
  write_block(w, f.branch);
  w.close();
}

void write_optional_index(Writer &w, std::size_t index) {
  w.text(index ? fmt::format("Some({})", index) : "None");
}

void write_switch(Writer &w, const SwitchCasesCollection &c) {
  w.open("SwitchCasesCollection", '{');
  w.field("expressions");
  w.open("", '[');
  for (const BinaryExpr &arm : c.expressions) {
    w.item();
    write_binary(w, "BinaryExpr", arm, 0, false);
  }
  w.close();
  w.field("cases");
  w.open("", 'm');
  // Hashes change per process; with hashes hidden the arms alone are listed in hash order.
  std::map<std::uint64_t, const ShortList<std::size_t, 2> *> ordered;
  for (const auto &[hash, arms] : c.cases)
    ordered.emplace(hash, &arms);
  std::vector<std::string> entries;
  for (const auto &[hash, arms] : ordered) {
    std::string t;
    for (std::size_t a : *arms)
      t += (t.empty() ? "" : ", ") + fmt::format("{}", a);
    entries.push_back(w.options().hashes ? fmt::format("{}: [{}]", hash, t) : "[" + t + "]");
  }
  // Sorting the finished strings removes the trace of the hash order, which would change between
  // runs. The order is that of text, so "[10]" comes before "[2]".
  if (!w.options().hashes)
    std::sort(entries.begin(), entries.end());
  for (const std::string &t : entries) {
    w.item();
    w.text(t);
  }
  w.close();
  w.field("ranges");
  w.open("", '[');
  for (const SwitchRange &r : c.ranges) {
    w.item();
    // A range from 1 to 5 with index 2 prints as "1..=5 => 2" if it includes its end, else as
    // "1..5 => 2".
    w.text(fmt::format("{}{}{} => {}", r.start, r.inclusive ? "..=" : "..", r.end, r.index));
  }
  w.close();
  w.field("def_case");
  w.text(c.has_def_case ? fmt::format("Some({})", c.def_case) : "None");
  w.close();
}

// A plain assignment has no operator to describe, so it shrinks to "=" and the position; otherwise
// both the assigning form and its underlying operator are written, with hashes only if the options
// ask for them.
void write_op_assignment(Writer &w, const OpAssignment &op) {
  if (op.is_plain()) {
    w.text("= @ " + fmt_debug_position(op.pos));
    return;
  }
  w.open("OpAssignment", '{');
  if (w.options().hashes) {
    w.field("hash_op_assign");
    w.text(fmt::format("{}", op.hash_op_assign));
    w.field("hash_op");
    w.text(fmt::format("{}", op.hash_op));
  }
  w.field("op_assign");
  w.text(fmt_debug_token(op.op_assign));
  w.field("op_assign_syntax");
  w.text(quote_text(op.op_assign_syntax));
  w.field("op");
  w.text(fmt_debug_token(op.op));
  w.field("op_syntax");
  w.text(quote_text(op.op_syntax));
  w.field("pos");
  w.text(fmt_debug_position(op.pos));
  w.close();
}

// Each case writes its whole text and returns. The position is the last item where it is printed;
// assignments, blocks, expression statements and shares leave it out.
void write_stmt(Writer &w, const Stmt &s) {
  const std::string pos = fmt_debug_position(s.pos());
  switch (s.kind()) {
  case StmtKind::Noop:
    w.open("Noop", '(');
    w.item();
    w.text(pos);
    w.close();
    return;
  case StmtKind::If:
  case StmtKind::While:
  case StmtKind::TryCatch:
  case StmtKind::Do:
    w.open(stmt_kind_name(s.kind()), '(');
    w.item();
    write_flow(w, s.flow());
    // Only this one of the four kinds has its options written, between the flow and the position.
    if (s.is(StmtKind::Do)) {
      w.item();
      w.text(flags_text(s.options()));
    }
    w.item();
    w.text(pos);
    w.close();
    return;
  case StmtKind::Switch:
    w.open("Switch", '(');
    w.item();
    // An unnamed tuple groups the parts of the statement, so the outer one holds just that group
    // and the position: "Switch((subject, cases), position)".
    w.open("", '(');
    w.item();
    write_expr(w, s.switch_stmt().subject);
    w.item();
    write_switch(w, s.switch_stmt().cases);
    w.close();
    w.item();
    w.text(pos);
    w.close();
    return;
  case StmtKind::For: {
    const ForLoop &f = s.for_loop();
    w.open("For", '(');
    w.item();
    w.open("", '(');
    w.item();
    w.text(fmt_debug_ident(f.var));
    w.item();
    // A loop without a counter is known by the empty counter name.
    w.text(f.counter.name.empty() ? "None" : "Some(" + fmt_debug_ident(f.counter) + ")");
    w.item();
    write_flow(w, f.flow);
    w.close();
    w.item();
    w.text(pos);
    w.close();
    return;
  }
  case StmtKind::Var: {
    const VarDecl &v = s.var_decl();
    w.open("Var", '(');
    w.item();
    w.open("", '(');
    w.item();
    w.text(fmt_debug_ident(v.name));
    w.item();
    write_expr(w, v.init);
    w.item();
    write_optional_index(w, v.index);
    w.close();
    w.item();
    w.text(flags_text(s.options()));
    w.item();
    w.text(pos);
    w.close();
    return;
  }
  case StmtKind::Assignment: {
    const AssignmentStmt &a = s.assignment();
    w.open("Assignment", '(');
    w.item();
    w.open("", '(');
    w.item();
    write_op_assignment(w, a.op);
    w.item();
    write_binary(w, "BinaryExpr", a.bin, 0, false);
    w.close();
    w.close();
    return;
  }
  case StmtKind::FnCall:
    w.open("FnCall", '(');
    w.item();
    write_call(w, s.call());
    w.item();
    w.text(pos);
    w.close();
    return;
  case StmtKind::Block:
    w.open("Block", '(');
    w.item();
    write_block(w, s.block());
    w.close();
    return;
  case StmtKind::Expr:
    w.open("Expr", '(');
    w.item();
    write_expr(w, s.expr());
    w.close();
    return;
  case StmtKind::BreakLoop:
  case StmtKind::Return:
    w.open(stmt_kind_name(s.kind()), '(');
    w.item();
    // Tested first, because a jump may carry no value; it is dereferenced only when present.
    if (s.jump_value()) {
      w.open("Some", '(');
      w.item();
      write_expr(w, *s.jump_value());
      w.close();
    } else {
      w.text("None");
    }
    w.item();
    w.text(flags_text(s.options()));
    w.item();
    w.text(pos);
    w.close();
    return;
  case StmtKind::Import:
    w.open("Import", '(');
    w.item();
    w.open("", '(');
    w.item();
    write_expr(w, s.import().path);
    w.item();
    w.text(fmt_debug_ident(s.import().alias));
    w.close();
    w.item();
    w.text(pos);
    w.close();
    return;
  case StmtKind::Export:
    w.open("Export", '(');
    w.item();
    w.open("", '(');
    w.item();
    w.text(fmt_debug_ident(s.export_stmt().name));
    w.item();
    w.text(fmt_debug_ident(s.export_stmt().alias));
    w.close();
    w.item();
    w.text(pos);
    w.close();
    return;
  case StmtKind::Share:
    w.open("Share", '(');
    w.item();
    w.open("", '[');
    for (const ShareEntry &e : s.share_list()) {
      w.item();
      w.open("", '(');
      w.item();
      w.text(fmt_debug_ident(e.name));
      w.item();
      write_optional_index(w, e.index);
      w.close();
    }
    w.close();
    w.close();
    return;
  }
}

} // namespace

// The position is added only when there is one, so an identifier without it prints as the quoted
// name alone.
std::string fmt_debug_ident(const Ident &ident) {
  std::string t = quote_text(ident.name);
  if (!ident.pos.is_none())
    t += " @ " + fmt_debug_position(ident.pos);
  return t;
}

std::string fmt_debug_expr(const Expr &expr, DebugTextOptions options) {
  Writer w(options);
  write_expr(w, expr);
  return w.take();
}

std::string fmt_debug_stmt(const Stmt &stmt, DebugTextOptions options) {
  Writer w(options);
  write_stmt(w, stmt);
  return w.take();
}

} // namespace scrivel
