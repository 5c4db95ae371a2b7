/*
 * Walks the parsed functions and statements once and builds the node tree that the evaluator runs.
 * The Lowerer keeps a list of the variable names in scope at the point being lowered, and a name's
 * index in it becomes the slot, so names must enter and leave it as the variables do at run time.
 * Expressions, statements, blocks and functions lower each other recursively over that list.
 * Functions go first, then the top-level statements, then a pass over the collected blocks for
 * what is known only at the end.
 */
#include "scrivel/eval/lower.h"

#include "scrivel/ast/flags.h"
#include "scrivel/ast/nodes.h"
#include "scrivel/ast/queries.h"
#include "scrivel/ast/script_fn_def.h"
#include "scrivel/eval/fast_paths.h"
#include "scrivel/func/builtin_ops.h"
#include "scrivel/func/script_function.h"
#include "scrivel/module/script_module.h"
#include "scrivel/types/fn_ptr.h"

#include <map>

namespace scrivel {

namespace {

template <class E>
concept HasFnDef = requires(const E &e) {
  e.constant_fn_def();
};

template <class E> std::shared_ptr<const ScriptFnDef> fn_def_of(const E &e) {
  if constexpr (HasFnDef<E>)
    return e.constant_fn_def();
  else
    return nullptr;
}

// The views point into the names of ns, so the result must not outlive it.
std::vector<std::string_view> path_views(const Namespace &ns) {
  std::vector<std::string_view> v;
  v.reserve(ns.path.size());
  for (const Ident &i : ns.path)
    v.push_back(i.name.view());
  return v;
}

class Lowerer {
public:
  // Keyed by address, so a definition reached both from the function list and from a closure
  // constant yields one shared ScriptFunction.
  std::map<const ScriptFnDef *, std::shared_ptr<ScriptFunction>> fns;
  // Names in scope, oldest first. With parameters a and b and a local c it is [a, b, c], and c has
  // slot 2. A redeclared name is added again and takes a new slot.
  std::vector<ImmutableString> frame;
  // The script may add variables at run time (eval, calls in the caller's scope): then every
  // block rewinds.
  bool dynamic_scope = false;
  // Plain pointers for the last pass in lower_script. They stay valid because moving a unique_ptr
  // does not move its node.
  std::vector<BlockNode *> blocks;

  // Lowers a definition once and returns the same object on later calls. The body starts from a
  // frame of its parameters alone, so an enclosing variable's name does not resolve to a slot
  // there; the caller's frame is put back afterwards.
  std::shared_ptr<ScriptFunction> function(const ScriptFnDef &def) {
    auto it = fns.find(&def);
    if (it != fns.end())
      return it->second;
    auto fn = std::make_shared<ScriptFunction>();
    // Registered before the body is lowered, so meeting the same definition inside its own body
    // returns this object instead of recursing without end.
    fns.emplace(&def, fn);
    fn->name = def.name;
    fn->params = def.params;
    fn->this_type = def.has_this_type ? def.this_type : ImmutableString();
    fn->is_private = def.access == FnAccess::Private;
    fn->pos = def.body.span.start;
    std::vector<ImmutableString> saved = std::move(frame);
    frame = def.params;
    fn->body = block(def.body, true);
    frame = std::move(saved);
    return fn;
  }

  // Lowers the statements in order, since a let adds a name that later ones may use. With rewind
  // the names leave the frame at the end; without it they stay, and the statements count as top
  // level.
  std::unique_ptr<BlockNode> block(const StmtBlock &b, bool rewind,
                                   NodeKind kind = NodeKind::Block) {
    auto node = std::make_unique<BlockNode>(kind, b.span.start);
    node->rewind = rewind;
    std::size_t mark = frame.size();
    for (const Stmt &s : b.statements)
      node->stmts.push_back(stmt(s, !rewind));
    // Only direct statements are looked at: a let in a nested block sets the flag of that block,
    // not of this one.
    node->declares = !rewind;
    blocks.push_back(node.get());
    for (const NodeP &s : node->stmts)
      if (s->kind == NodeKind::Let || s->kind == NodeKind::Import)
        node->declares = true;
    // The direct list covers the whole block or stays empty: one statement without a fast
    // function, or with a kind below Noop, rules it out.
    bool all_direct = true;
    for (const NodeP &s : node->stmts)
      all_direct = all_direct && s->fast && s->kind >= NodeKind::Noop;
    if (all_direct)
      for (const NodeP &s : node->stmts)
        node->direct.emplace_back(s->fast, s.get());
    // Frees the slots for reuse: if this block put a in slot 3, the next sibling block can give
    // slot 3 to b.
    if (rewind)
      frame.resize(mark);
    return node;
  }

  // Names declared here stay in the frame for later statements. The node is not added to blocks,
  // so the last pass leaves it alone.
  std::unique_ptr<BlockNode> top(const StmtList &stmts) {
    auto node = std::make_unique<BlockNode>(NodeKind::Block, Position{});
    node->rewind = false;
    for (const Stmt &s : stmts)
      node->stmts.push_back(stmt(s, true));
    return node;
  }

  // Searches from the newest name back, so the innermost declaration wins: in [x, y, x] the name x
  // gives slot 2. A name not declared so far in this frame is left to lookup by name.
  NodeP variable_node(const ImmutableString &name, Position pos) {
    for (std::size_t i = frame.size(); i > 0; --i)
      if (frame[i - 1] == name) {
        auto node = std::make_unique<LocalNode>(static_cast<std::uint32_t>(i - 1), name, pos);
        choose_fast_path(*node);
        return node;
      }
    return std::make_unique<NamedNode>(name, pos);
  }

  // The object of a method call is not among the arguments; it stays in the chain. So obj.f(1, 2)
  // has a native hash for 3 arguments and a script hash for 2.
  std::unique_ptr<CallNode> call_node(const FnCallExpr &c, Position pos, bool method) {
    auto node = std::make_unique<CallNode>(pos);
    for (const Ident &i : c.ns.path)
      node->ns.push_back(i.name);
    if (!c.ns.path.empty())
      node->ns_pos = c.ns.path[0].pos;
    node->import_index = c.ns.index;
    node->name = c.name;
    node->is_operator = c.is_operator();
    if (node->is_operator)
      node->op = binop_from_text(c.name.view());
    std::vector<std::string_view> path = path_views(c.ns);
    std::size_t n = c.args.size();
    // A method's object counts for native functions but not for a script method's parameters.
    node->native_hash = fn_name_hash(path, c.name.view(), method ? n + 1 : n);
    node->has_script_hash = !node->is_operator;
    node->script_hash = fn_name_hash(path, c.name.view(), n);
    node->capture_parent_scope = c.capture_parent_scope;
    // One such call marks the whole script, including blocks lowered before it. The namespace is
    // not looked at, so a qualified eval counts as well.
    if (c.capture_parent_scope || c.name == "eval")
      dynamic_scope = true;
    std::string_view n0 = c.name.view();
    node->maybe_keyword = !node->is_operator && c.ns.path.empty() &&
                          (n0 == "Fn" || n0 == "call" || n0 == "curry" || n0 == "is_shared" ||
                           n0 == "is_def_fn" || n0 == "is_def_var" || n0 == "eval");
    for (const Expr &a : c.args)
      node->args.push_back(expr(a));
    if (!method)
      choose_fast_path(*node);
    return node;
  }

  // Operators get their built-in form here, as expressions and as statements alike.
  NodeP call_expr(const FnCallExpr &c, Position pos) {
    // Handles unqualified operators that have a node of their own. A compound operator, an unknown
    // one or another argument count falls through to call_node.
    if (c.is_operator() && c.ns.empty()) {
      std::string_view op = c.name.view();
      if (c.args.size() == 2) {
        BinOp bop = binop_from_text(op);
        if (bop != BinOp::none && !is_compound(bop)) {
          auto node = std::make_unique<BinOpNode>(bop, pos);
          node->lhs = expr(c.args[0]);
          node->rhs = expr(c.args[1]);
          // The inner call holds the name and the two-argument hash for finding the operator as a
          // function. Its args stay empty, because the operands live in lhs and rhs.
          node->call = std::make_unique<CallNode>(pos);
          node->call->name = c.name;
          node->call->is_operator = true;
          node->call->op = bop;
          node->call->native_hash = fn_name_hash({}, op, 2);
          choose_fast_path(*node);
          return node;
        }
      }
      if (c.args.size() == 1 && (op == "-" || op == "!")) {
        auto node = std::make_unique<UnaryNode>(op == "-", pos);
        node->operand = expr(c.args[0]);
        node->call = std::make_unique<CallNode>(pos);
        node->call->name = c.name;
        node->call->is_operator = true;
        node->call->native_hash = fn_name_hash({}, op, 1);
        return node;
      }
    }
    return call_node(c, pos, false);
  }

  NodeP expr(const Expr &e) {
    Position pos = expr_position(e);
    switch (e.kind()) {
    case ExprKind::ValueConstant: {
      if (auto def = fn_def_of(e)) {
        FnPtr f;
        f.fn_name = def->name;
        f.script_body = function(*def);
        return std::make_unique<ClosureNode>(Dynamic::from_fn_ptr(std::move(f)), pos);
      }
      const auto &v = e.constant_value();
      if (v && v->is(Kind::fn_ptr) && v->as_fn_ptr().script_body)
        return std::make_unique<ClosureNode>(v->clone(), pos);
      return std::make_unique<ConstNode>(v ? v->clone() : Dynamic(), pos);
    }
    case ExprKind::BooleanConstant:
      return std::make_unique<ConstNode>(Dynamic::from_bool(e.bool_value()), pos);
    case ExprKind::IntegerConstant:
      return std::make_unique<ConstNode>(Dynamic::from_int(e.int_value()), pos);
    case ExprKind::FloatConstant:
      return std::make_unique<ConstNode>(Dynamic::from_float(e.float_value()), pos);
    case ExprKind::CharConstant:
      return std::make_unique<ConstNode>(Dynamic::from_char(e.char_value()), pos);
    case ExprKind::StringConstant:
      return std::make_unique<ConstNode>(Dynamic::from_string(e.string_value()), pos);
    case ExprKind::Unit:
      return std::make_unique<ConstNode>(Dynamic(), pos);
    case ExprKind::InterpolatedString: {
      auto node = std::make_unique<ListNode>(NodeKind::Interpolated, pos);
      for (const Expr &part : e.list()) {
        node->part_pos.push_back(expr_position(part));
        // A ${...} that holds one expression runs as that expression; its brace stays the
        // part's position.
        const bool lone = part.is(ExprKind::Stmt) && part.block().size() == 1 &&
                          part.block().statements[0].is(StmtKind::Expr) &&
                          !stmt_is_block_dependent(part.block().statements[0]);
        node->items.push_back(expr(lone ? part.block().statements[0].expr() : part));
      }
      return node;
    }
    case ExprKind::Array: {
      auto node = std::make_unique<ListNode>(
          e.kind() == ExprKind::Array ? NodeKind::ArrayLit : NodeKind::Interpolated, pos);
      for (const Expr &item : e.list())
        node->items.push_back(expr(item));
      return node;
    }
    case ExprKind::Map: {
      auto node = std::make_unique<MapLitNode>(pos);
      for (const auto &[key, value] : e.map().entries) {
        node->templ.set(key.name, Dynamic());
        node->entries.emplace_back(key.name, expr(value));
      }
      return node;
    }
    case ExprKind::Variable: {
      const VariableRef &v = e.variable();
      if (!v.ns.empty()) {
        auto node = std::make_unique<QualifiedNode>(pos);
        for (const Ident &i : v.ns.path)
          node->path.push_back(i.name);
        node->path_pos = v.ns.path[0].pos;
        node->import_index = v.ns.index;
        node->name = v.name;
        std::vector<std::string_view> path = path_views(v.ns);
        node->hash = qualified_var_hash(path, v.name.view());
        return node;
      }
      return variable_node(v.name, pos);
    }
    case ExprKind::ThisPtr:
      return std::make_unique<Node>(NodeKind::This, pos);
    case ExprKind::Stmt:
      return block(e.block(), true, NodeKind::BlockExpr);
    case ExprKind::FnCall:
      return call_expr(e.call(), pos);
    case ExprKind::Dot:
    case ExprKind::Index:
      return chain(e, pos);
    case ExprKind::And:
    case ExprKind::Or:
    case ExprKind::Coalesce: {
      NodeKind k = e.kind() == ExprKind::And  ? NodeKind::And
                   : e.kind() == ExprKind::Or ? NodeKind::Or
                                              : NodeKind::Coalesce;
      auto node = std::make_unique<ListNode>(k, pos);
      for (const Expr &item : e.list())
        node->items.push_back(expr(item));
      return node;
    }
    // The first token, if there is one, completes the message prefix. Tokens, inputs and state are
    // kept as well, and custom tells this node from a plain malformed expression.
    case ExprKind::Custom: {
      auto node = std::make_unique<UnsupportedNode>("Invalid custom syntax prefix: ", pos);
      node->custom = true;
      for (const auto &t : e.custom_expr().tokens)
        node->tokens.push_back(t.str());
      for (const Expr &input : e.custom_expr().inputs)
        node->inputs.push_back(expr(input));
      node->state = e.custom_expr().state;
      if (!node->tokens.empty())
        node->what += node->tokens[0];
      return node;
    }
    // These make sense only as links, which add_link builds. Met alone, they get the error node
    // below.
    case ExprKind::Property:
    case ExprKind::MethodCall:
      break;
    }
    return std::make_unique<UnsupportedNode>("Malformed dot expression", pos);
  }

  void add_link(ChainNode &chain, bool is_index, const Expr &content, std::uint8_t flags) {
    ChainLink link;
    link.optional = (flags & AstFlags::NEGATED) != 0;
    link.pos = expr_position(content);
    if (is_index) {
      link.kind = ChainLink::Kind::index;
      link.index = expr(content);
    } else if (content.is(ExprKind::Property)) {
      const PropertyAccess &p = content.property();
      link.kind = ChainLink::Kind::property;
      link.name = p.name;
      link.getter = p.getter.name;
      link.getter_hash = p.getter.hash;
      link.setter = p.setter.name;
    } else if (content.is(ExprKind::MethodCall)) {
      link.kind = ChainLink::Kind::method;
      link.method = call_node(content.call(), link.pos, true);
      link.name = content.call().name;
    } else {
      // A variable or other expression on the right of a dot names a property.
      link.kind = ChainLink::Kind::index;
      link.index = expr(content);
    }
    chain.links.push_back(std::move(link));
  }

  // Flattens the parsed chain, which nests to the right, into a base and a list of links. For
  // a.b[c], parsed as Dot(a, Index(b, c)), the base is a, the Dot gives the property link b and
  // the Index gives the index link c.
  NodeP chain(const Expr &e, Position pos) {
    auto node = std::make_unique<ChainNode>(pos);
    node->base = expr(e.binary().lhs);
    const Expr *cur = &e;
    for (;;) {
      bool is_index = cur->is(ExprKind::Index);
      const Expr &rhs = cur->binary().rhs;
      std::uint8_t flags = cur->extra();
      // BREAK ends the chain even if the right side is a chain itself: with it set on the Index of
      // a[b.c], the result is one index link whose expression is the chain b.c.
      if (!(flags & AstFlags::BREAK) && (rhs.is(ExprKind::Dot) || rhs.is(ExprKind::Index))) {
        add_link(*node, is_index, rhs.binary().lhs, flags);
        cur = &rhs;
        continue;
      }
      add_link(*node, is_index, rhs, flags);
      break;
    }
    choose_fast_path(*node);
    return node;
  }

  // Of the statements, only a let leaves a new name in the frame; names added for a loop or a
  // catch are dropped before returning.
  NodeP stmt(const Stmt &s, bool top_level) {
    Position pos = stmt_position(s);
    switch (s.kind()) {
    case StmtKind::Noop:
      return std::make_unique<Node>(NodeKind::Noop, pos);
    case StmtKind::Expr: {
      auto node = std::make_unique<JumpNode>(NodeKind::ExprStmt, false, pos);
      node->value = expr(s.expr());
      choose_fast_path(*node);
      return node;
    }
    case StmtKind::FnCall: {
      auto node = std::make_unique<JumpNode>(NodeKind::ExprStmt, false, pos);
      node->value = call_expr(s.call(), s.pos());
      choose_fast_path(*node);
      return node;
    }
    case StmtKind::Block:
      return block(s.block(), true);
    case StmtKind::If: {
      const FlowControl &f = s.flow();
      auto node = std::make_unique<IfNode>(pos);
      node->cond = expr(f.expr);
      node->then_block = block(f.body, true);
      node->else_block = block(f.branch, true);
      choose_fast_path(*node);
      return node;
    }
    case StmtKind::While:
    case StmtKind::Do: {
      const FlowControl &f = s.flow();
      auto node =
          std::make_unique<LoopNode>(s.is(StmtKind::While) ? NodeKind::While : NodeKind::Do, pos);
      // A while loop with a unit or constant true condition keeps cond null, so there is nothing
      // to evaluate per round. A do loop gets its condition lowered even when it is unit.
      bool endless =
          f.expr.is(ExprKind::Unit) ||
          (s.is(StmtKind::While) && f.expr.is(ExprKind::BooleanConstant) && f.expr.bool_value());
      if (!endless || s.is(StmtKind::Do))
        node->cond = expr(f.expr);
      node->until = (s.options() & AstFlags::NEGATED) != 0;
      node->body_pos = f.body.span.start.is_none() ? pos : f.body.span.start;
      node->body = block(f.body, true);
      return node;
    }
    case StmtKind::For: {
      const ForLoop &l = s.for_loop();
      auto node = std::make_unique<ForNode>(pos);
      // Lowered before the loop names enter the frame, so in for x in x the second x is the outer
      // one.
      node->iterable = expr(l.flow.expr);
      node->iterable_start = expr_start_position(l.flow.expr);
      node->var = l.var.name;
      node->var_pos = l.var.pos;
      node->counter = l.counter.name;
      // The counter, if named, takes the slot before the loop variable: with 3 names in scope they
      // get 3 and 4, and without a counter the variable gets 3. The evaluator has to add them in
      // the same order.
      std::size_t mark = frame.size();
      if (!l.counter.name.empty())
        frame.push_back(l.counter.name);
      frame.push_back(l.var.name);
      node->body = block(l.flow.body, true);
      frame.resize(mark);
      choose_fast_path(*node);
      return node;
    }
    case StmtKind::Var: {
      const VarDecl &d = s.var_decl();
      auto node = std::make_unique<LetNode>(pos);
      node->name = d.name.name;
      node->init = expr(d.init);
      node->constant = (s.options() & AstFlags::CONSTANT) != 0;
      node->exported = (s.options() & AstFlags::EXPORTED) != 0;
      node->top_level = top_level;
      // Added after init is lowered, so let x = x + 1 reads the earlier x.
      frame.push_back(d.name.name);
      return node;
    }
    case StmtKind::Assignment: {
      const AssignmentStmt &a = s.assignment();
      auto node = std::make_unique<AssignNode>(pos);
      node->value = expr(a.bin.rhs);
      node->target = expr(a.bin.lhs);
      if (!a.op.is_plain()) {
        node->op = binop_from_text(a.op.op_assign_syntax);
        node->op_name = ImmutableString(a.op.op_assign_syntax);
        node->bin_name = ImmutableString(a.op.op_syntax);
      }
      choose_fast_path(*node);
      return node;
    }
    case StmtKind::Switch: {
      const SwitchStmt &sw = s.switch_stmt();
      auto node = std::make_unique<SwitchNode>(pos);
      node->subject = expr(sw.subject);
      // Arms keep the parsed order, because cases, ranges and def_case refer to them by index. A
      // constant true condition leaves cond null, and a constant false one sets cond_false
      // instead.
      for (const BinaryExpr &arm : sw.cases.expressions) {
        SwitchArm a;
        if (arm.lhs.is(ExprKind::BooleanConstant))
          a.cond_false = !arm.lhs.bool_value();
        else
          a.cond = expr(arm.lhs);
        a.value = expr(arm.rhs);
        node->arms.push_back(std::move(a));
      }
      for (const auto &[hash, arms] : sw.cases.cases)
        node->cases.emplace_back(hash, std::vector<std::size_t>(arms.begin(), arms.end()));
      for (const SwitchRange &r : sw.cases.ranges)
        node->ranges.push_back({r.start, r.end, r.inclusive, r.index});
      if (sw.cases.has_def_case)
        node->def_case = static_cast<std::int64_t>(sw.cases.def_case);
      return node;
    }
    case StmtKind::TryCatch: {
      const FlowControl &f = s.flow();
      auto node = std::make_unique<TryNode>(pos);
      node->body = block(f.body, true);
      // The catch variable belongs to the handler alone, so it enters the frame after the body is
      // lowered and leaves after the handler.
      std::size_t mark = frame.size();
      if (f.expr.is(ExprKind::Variable)) {
        node->var = f.expr.variable().name;
        node->var_pos = f.expr.pos();
        frame.push_back(node->var);
      }
      node->handler = block(f.branch, true);
      frame.resize(mark);
      return node;
    }
    case StmtKind::BreakLoop:
    case StmtKind::Return: {
      bool flag = (s.options() & AstFlags::BREAK) != 0;
      auto node = std::make_unique<JumpNode>(
          s.is(StmtKind::BreakLoop) ? NodeKind::Break : NodeKind::Return, flag, pos);
      if (const Expr *v = s.jump_value())
        node->value = expr(*v);
      return node;
    }
    case StmtKind::Import: {
      const ImportStmt &i = s.import();
      auto node = std::make_unique<ImportNode>(pos);
      node->path = expr(i.path);
      node->alias = i.alias.name;
      return node;
    }
    case StmtKind::Export: {
      const ExportStmt &x = s.export_stmt();
      auto node = std::make_unique<ExportNode>(pos);
      node->name = x.name.name;
      node->name_pos = x.name.pos;
      node->alias = x.alias.name;
      return node;
    }
    case StmtKind::Share: {
      auto node = std::make_unique<ShareNode>(pos);
      for (const ShareEntry &entry : s.share_list())
        node->names.emplace_back(entry.name.name, entry.name.pos);
      return node;
    }
    }
    return std::make_unique<Node>(NodeKind::Noop, pos);
  }
};

} // namespace

// Each function restores the frame, so the top-level statements start from an empty one and the
// script's first variable gets slot 0. The library receives the listed functions; a closure met in
// an expression is held by its function pointer.
LoweredScript lower_script(const StmtList &statements,
                           const std::vector<std::shared_ptr<const ScriptFnDef>> &functions) {
  Lowerer l;
  LoweredScript out;
  out.lib = std::make_shared<ScriptModule>();
  for (const auto &def : functions)
    out.lib->set_script_fn(l.function(*def));
  out.statements = l.top(statements);
  // Has to run last, because the call that sets the flag may stand after blocks that are already
  // built.
  if (l.dynamic_scope)
    for (BlockNode *b : l.blocks)
      b->declares = true;
  out.lib->build_index();
  return out;
}

} // namespace scrivel
