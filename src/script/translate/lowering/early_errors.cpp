/*
 * Walks the syntax tree once with a stack of scopes, looking for clashing declarations and for
 * names used before their declaration has run. The declarations of a statement list are entered
 * before its statements are visited, so a use above a declaration still finds the right scope.
 * Whether a use comes too early is decided by comparing source offsets, and the lookup ends at the
 * enclosing function, whose body may run later. Findings collect in found_, which run moves out,
 * so one scan object serves one run.
 */
#include "script/translate/lowering/early_errors.h"

#include <map>
#include <ranges>
#include <string_view>
#include <vector>

namespace selvor::bruno_script {

namespace {

using js::JsKind;
using js::JsNode;
using js::kNoNode;
using Id = std::uint32_t;

// A let, const or class name of one scope: reads before `ready` (and outside `inner`, the
// class's own body, which has a binding of its own) find it uninitialized.
struct Lexical {
  // The source offset from which the name may be used; 0 means it is usable everywhere in its
  // scope.
  std::uint32_t ready = 0;
  std::uint32_t inner_begin = 0;
  std::uint32_t inner_end = 0;
  // Set for a function declared in a block, which may share its name with another such function
  // but not with a let, const or class.
  bool block_function = false;
};

struct Scope {
  // Marks where a var declaration stops climbing and where a name lookup ends.
  bool function = false;
  std::map<std::string, Lexical, std::less<>> lexical;
  // Names a var or a top-level function declares in this scope or a block inside it, and the
  // parameters (of a function) or the caught names (of a catch).
  std::map<std::string, bool, std::less<>> vars;
};

class EarlyScan {
public:
  explicit EarlyScan(const js::JsTree &tree) : tree_(tree) {}

  EarlyFindings run() {
    if (tree_.root() != kNoNode) {
      // The top level counts as a function, so var names and lookups stop here as they do in a
      // function body.
      scopes_.push_back({true, {}, {}});
      const JsNode &root = node(tree_.root());
      declare_statements(tree_.list(root), true);
      for (Id s : tree_.list(root))
        visit(s);
      scopes_.pop_back();
    }
    return std::move(found_);
  }

private:
  const JsNode &node(Id id) const { return tree_.node(id); }

  void redeclared(std::string_view name, std::uint32_t at) {
    // Clashes are not found in source order, because a list's declarations are entered before
    // nested blocks are visited; comparing offsets keeps the earliest one.
    if (!found_.redeclared || at < found_.redeclared_at) {
      found_.redeclared = std::string(name);
      found_.redeclared_at = at;
    }
  }

  // The names a binding pattern declares.
  void pattern_names(Id id, std::vector<std::pair<std::string, std::uint32_t>> &out) const {
    // Holes in an array pattern arrive here as missing nodes.
    if (id == kNoNode)
      return;
    const JsNode &n = node(id);
    switch (n.kind) {
    case JsKind::Identifier:
      out.emplace_back(n.text, n.start);
      break;
    case JsKind::ObjectPattern:
    case JsKind::ArrayPattern:
      for (Id e : tree_.list(n))
        pattern_names(e, out);
      break;
    case JsKind::Property:
      // The key declares nothing, only the target does: { a: b = 1, ...c } gives b and c.
      pattern_names(n.b, out);
      break;
    case JsKind::AssignmentPattern:
    case JsKind::RestElement:
      pattern_names(n.a, out);
      break;
    default:
      break;
    }
  }

  void add_lexical(Scope &scope, const std::string &name, std::uint32_t at, Lexical l) {
    auto found = scope.lexical.find(name);
    // Two functions of one name in a block are allowed outside strict code.
    if ((found != scope.lexical.end() && !(found->second.block_function && l.block_function)) ||
        scope.vars.contains(name)) {
      // The first declaration stays in the map, so later uses are measured against it.
      redeclared(name, at);
      return;
    }
    scope.lexical.emplace(name, l);
  }

  void add_var(const std::string &name, std::uint32_t at) {
    // A var climbs through the enclosing blocks to its function and clashes with a let on the way:
    // { let a; { var a; } } is reported. Caught names are kept in vars, so a var repeating one
    // passes.
    for (Scope &scope : std::views::reverse(scopes_)) {
      if (scope.lexical.contains(name))
        redeclared(name, at);
      scope.vars.emplace(name, true);
      if (scope.function)
        break;
    }
  }

  // The let, const and class names (and a block's functions) of a statement list, known before
  // any of its statements: a read above a declaration finds the name taken.
  void declare_statements(std::span<const Id> statements, bool function_top) {
    Scope &scope = scopes_.back();
    for (Id s : statements) {
      if (s == kNoNode)
        continue;
      const JsNode &n = node(s);
      if (n.kind == JsKind::VariableDeclaration && n.text != "var") {
        for (Id d : tree_.list(n)) {
          std::vector<std::pair<std::string, std::uint32_t>> names;
          pattern_names(node(d).a, names);
          // The name is ready at the end of its own declarator, not of the statement, so let a =
          // 1, b = a is accepted.
          for (const auto &[name, at] : names)
            add_lexical(scope, name, at, {node(d).end, 0, 0, false});
        }
      } else if (n.kind == JsKind::ClassDeclaration && n.a != kNoNode) {
        // The class's own text is the inner range, so a method that names its class is not taken
        // for an early use.
        add_lexical(scope, node(n.a).text, node(n.a).start, {n.end, n.start, n.end, false});
      } else if (n.kind == JsKind::FunctionDeclaration && n.a != kNoNode) {
        // At the top of a function, declared functions behave like var and may repeat. In a block
        // they are lexical names, with ready at 0 because they can be called above their
        // declaration.
        if (function_top) {
          if (scope.lexical.contains(node(n.a).text))
            redeclared(node(n.a).text, node(n.a).start);
          scope.vars.emplace(node(n.a).text, true);
        } else {
          add_lexical(scope, node(n.a).text, node(n.a).start, {0, 0, 0, true});
        }
      }
    }
  }

  // A read or write of a name: uninitialized when it finds a let, const or class of its own
  // function whose declaration has not run yet.
  void reference(Id id) {
    const JsNode &n = node(id);
    for (const Scope &scope : std::views::reverse(scopes_)) {
      if (auto l = scope.lexical.find(n.text); l != scope.lexical.end()) {
        const Lexical &d = l->second;
        // In let a = a; the declarator ends at offset 9 and the second a starts at 8, so it is
        // recorded.
        if (n.start < d.ready && !(n.start >= d.inner_begin && n.start < d.inner_end))
          found_.before_initialization.insert(id);
        return;
      }
      // Tested after the lexical names, so a function's own let is still found. Going past the
      // function would flag closures that only run once the outer declaration is done.
      if (scope.vars.contains(n.text) || scope.function)
        return;
    }
  }

  void var_names(Id declaration) {
    for (Id d : tree_.list(node(declaration))) {
      std::vector<std::pair<std::string, std::uint32_t>> names;
      pattern_names(node(d).a, names);
      for (const auto &[name, at] : names)
        add_var(name, at);
    }
  }

  // The defaults and computed keys of a binding pattern are expressions.
  void visit_pattern(Id id) {
    if (id == kNoNode)
      return;
    const JsNode &n = node(id);
    switch (n.kind) {
    case JsKind::ObjectPattern:
    case JsKind::ArrayPattern:
      for (Id e : tree_.list(n))
        visit_pattern(e);
      break;
    case JsKind::Property:
      if (n.has(js::flag::computed))
        visit(n.a);
      visit_pattern(n.b);
      break;
    case JsKind::AssignmentPattern:
      visit_pattern(n.a);
      visit(n.b);
      break;
    case JsKind::RestElement:
      visit_pattern(n.a);
      break;
    // A plain name is bound here, not read, so it must not reach reference.
    default:
      break;
    }
  }

  void visit_declaration(Id id) {
    const JsNode &n = node(id);
    if (n.text == "var")
      var_names(id);
    for (Id d : tree_.list(n)) {
      visit_pattern(node(d).a);
      visit(node(d).b);
    }
  }

  void visit_block(std::span<const Id> statements) {
    scopes_.push_back({false, {}, {}});
    declare_statements(statements, false);
    for (Id s : statements)
      visit(s);
    scopes_.pop_back();
  }

  void visit_function(const JsNode &n) {
    scopes_.push_back({true, {}, {}});
    std::vector<std::pair<std::string, std::uint32_t>> params;
    for (Id p : tree_.list(n))
      pattern_names(p, params);
    // Parameters share the scope of the body's top level: a let of the same name there is a clash,
    // a var is not.
    for (const auto &[name, at] : params)
      scopes_.back().vars.emplace(name, true);
    for (Id p : tree_.list(n))
      visit_pattern(p);
    if (n.b != kNoNode) {
      const JsNode &body = node(n.b);
      if (n.has(js::flag::expression_body) || body.kind != JsKind::BlockStatement) {
        visit(n.b);
      } else {
        // Entered only after the defaults were visited; otherwise a default naming an outer
        // variable would match a let of the body and be flagged.
        declare_statements(tree_.list(body), true);
        for (Id s : tree_.list(body))
          visit(s);
      }
    }
    scopes_.pop_back();
  }

  void visit_loop_head(const JsNode &n) {
    // Names from a let or const head get a scope around the whole loop, while a var head belongs
    // to the enclosing function.
    const bool lexical =
        n.a != kNoNode && node(n.a).kind == JsKind::VariableDeclaration && node(n.a).text != "var";
    if (lexical) {
      scopes_.push_back({false, {}, {}});
      declare_statements(std::span<const Id>(&n.a, 1), false);
      // for (const x of x): the source is read while the names are not yet bound.
      if (n.kind != JsKind::ForStatement && n.b != kNoNode)
        for (auto &[name, l] : scopes_.back().lexical)
          l.ready = node(n.b).end;
    }
    visit(n.a);
    visit(n.b);
    visit(n.c);
    visit(n.d);
    if (lexical)
      scopes_.pop_back();
  }

  void visit(Id id) {
    if (id == kNoNode)
      return;
    const JsNode &n = node(id);
    // The cases pick out nodes that open a scope or hold names that are not reads, such as labels
    // and plain keys. Other kinds fall through to the end, where their children are visited.
    switch (n.kind) {
    case JsKind::Identifier:
      reference(id);
      return;
    case JsKind::BlockStatement:
    case JsKind::StaticBlock:
      visit_block(tree_.list(n));
      return;
    case JsKind::VariableDeclaration:
      visit_declaration(id);
      return;
    case JsKind::FunctionDeclaration:
    case JsKind::FunctionExpression:
    case JsKind::ArrowFunctionExpression:
      visit_function(n);
      return;
    case JsKind::ClassDeclaration:
    case JsKind::ClassExpression:
      // The class name in n.a is a binding, so it is left out.
      visit(n.b);
      visit(n.c);
      return;
    case JsKind::MethodDefinition:
    case JsKind::PropertyDefinition:
    case JsKind::Property:
      // A plain key such as a in { a: 1 } is no read, but a computed key is an expression.
      if (n.has(js::flag::computed) || node(n.a).kind != JsKind::Identifier)
        visit(n.a);
      visit(n.b);
      return;
    case JsKind::MemberExpression:
      visit(n.a);
      // In a.b only a is a read; in a[b] both are.
      if (n.has(js::flag::computed))
        visit(n.b);
      return;
    case JsKind::LabeledStatement:
      visit(n.b);
      return;
    case JsKind::BreakStatement:
    case JsKind::ContinueStatement:
    case JsKind::MetaProperty:
      return;
    case JsKind::ForStatement:
    case JsKind::ForInStatement:
    case JsKind::ForOfStatement:
      visit_loop_head(n);
      return;
    case JsKind::SwitchStatement: {
      visit(n.a);
      // All cases share one scope, and their declarations are entered before any case is visited,
      // so a use in one case finds a let of another. The switch value was visited earlier, outside
      // this scope.
      scopes_.push_back({false, {}, {}});
      for (Id c : tree_.list(n))
        declare_statements(tree_.list(node(c)), false);
      for (Id c : tree_.list(n)) {
        visit(node(c).a);
        for (Id s : tree_.list(node(c)))
          visit(s);
      }
      scopes_.pop_back();
      return;
    }
    case JsKind::CatchClause: {
      scopes_.push_back({false, {}, {}});
      std::vector<std::pair<std::string, std::uint32_t>> caught;
      pattern_names(n.a, caught);
      for (const auto &[name, at] : caught)
        scopes_.back().vars.emplace(name, false);
      visit_pattern(n.a);
      // The body's own names may not take the caught name.
      if (n.b != kNoNode && node(n.b).kind == JsKind::BlockStatement) {
        // The body is entered into the catch scope itself instead of going through visit_block;
        // with a scope of its own, a let repeating the caught name would go unnoticed.
        declare_statements(tree_.list(node(n.b)), false);
        for (Id s : tree_.list(node(n.b)))
          visit(s);
      } else {
        visit(n.b);
      }
      scopes_.pop_back();
      return;
    }
    default:
      break;
    }
    visit(n.a);
    for (Id e : tree_.list(n))
      visit(e);
    visit(n.b);
    visit(n.c);
    visit(n.d);
  }

  // Held by reference, so the tree must outlive the scan.
  const js::JsTree &tree_;
  // The innermost scope is last. A push may move the elements, so a reference to a scope must not
  // be kept across one.
  std::vector<Scope> scopes_;
  EarlyFindings found_;
};

} // namespace

EarlyFindings find_early_errors(const js::JsTree &tree) { return EarlyScan(tree).run(); }

std::string uninitialized_read_message(std::string_view name, bool bruno) {
  return bruno ? "ReferenceError: " + std::string(name) + " is not initialized"
               : "ReferenceError: Cannot access '" + std::string(name) + "' before initialization";
}

} // namespace selvor::bruno_script
