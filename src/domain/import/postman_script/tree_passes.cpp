/*
 * Rewrites script text in three passes: variables that stand for pm paths are expanded, old
 * response globals become res expressions, and pm header mutations become req.setHeader calls.
 * Each public pass parses its input, walks the tree with a struct derived from Walk, and gathers
 * edits whose offsets refer to the parsed text. The edits are then applied from the end of the
 * text backwards. Input that does not parse cleanly, or that yields no edits, is returned
 * unchanged. The header pass matches only the fully spelled path, so calls made through an alias
 * are found only if alias expansion has run first.
 */
#include "domain/import/postman_script/tree_passes.h"

#include "domain/import/javascript/js_parser.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace selvor::postman_script {
namespace {

using js::JsKind;
using js::JsNode;
using js::kNoNode;
using Id = std::uint32_t;
using Names = std::set<std::string, std::less<>>;

// Holds the parse result together with a non-owning view of its top-level statements. Keep the
// object alive while body or any reference to the tree is in use; the passes do so by holding it
// in a local until their edits are applied.
struct Parsed {
  js::JsParseResult result;
  std::span<const Id> body;
  bool ok = false;
};

Parsed parse_for_rewrite(std::string_view text) {
  Parsed p;
  p.result = js::parse_javascript(text);
  // Recorded errors, an abandoned parse and a missing root all count as failure. In that case body
  // stays empty and the passes return their input without looking at the tree.
  p.ok = p.result.errors.empty() && !p.result.gave_up && p.result.tree.root() != kNoNode;
  if (p.ok)
    p.body = p.result.tree.list(p.result.tree.node(p.result.tree.root()));
  return p;
}

// Common state of a pass: the tree, the text and the edits.
struct Walk {
  const js::JsTree &tree;
  // Must be the very text the tree was parsed from, because node start and end index into it as a
  // half-open range. It stays unmodified during the walk, which is what keeps every gathered
  // offset valid.
  std::string_view text;
  std::vector<SourceEdit> edits;

  const JsNode &node(Id id) const { return tree.node(id); }
  std::span<const Id> list(Id id) const { return tree.list(tree.node(id)); }
  std::string source(Id id) const {
    const JsNode &n = node(id);
    return std::string(text.substr(n.start, n.end - n.start));
  }
  // Builds a dotted name by recursing down the object side and appending each property on the way
  // back, so `pm.request.headers.add` yields exactly that string. A computed access, a call or a
  // parenthesis anywhere in the chain makes the whole result empty, so a partial path is never
  // returned.
  std::optional<std::string> static_member_path(Id id) const {
    if (id == kNoNode)
      return std::nullopt;
    const JsNode &n = node(id);
    if (n.kind == JsKind::Identifier)
      return n.text;
    if (n.kind == JsKind::MemberExpression && !n.has(js::flag::computed) && n.b != kNoNode &&
        node(n.b).kind == JsKind::Identifier)
      if (auto p = static_member_path(n.a))
        return *p + "." + node(n.b).text;
    return std::nullopt;
  }
};

// Collects the variables a binding target introduces, looking through defaults, rest elements and
// nested patterns. For `{ a: x, c: [y = 1] }` it adds x and y, but not the property keys a and c.
void binding_names(const Walk &w, Id id, Names &out) {
  if (id == kNoNode)
    return;
  const JsNode &n = w.node(id);
  switch (n.kind) {
  case JsKind::Identifier:
    out.insert(n.text);
    break;
  case JsKind::AssignmentPattern:
    binding_names(w, n.a, out);
    break;
  case JsKind::RestElement:
    binding_names(w, n.a, out);
    break;
  case JsKind::ObjectPattern:
  case JsKind::ArrayPattern:
    for (Id item : w.list(id)) {
      const JsNode &e = w.node(item);
      // A property binds its value side; the key only says what to read from the source object.
      binding_names(w, e.kind == JsKind::Property ? e.b : item, out);
    }
    break;
  default:
    break;
  }
}

// Gathers names from nested blocks into one flat set for the enclosing function, without modelling
// block scope. A `let` inside an `if` therefore shadows a global throughout the function. This
// errs towards leaving a name alone rather than rewriting a local variable.
void declared_names(const Walk &w, Id id, Names &out) {
  if (id == kNoNode)
    return;
  const JsNode &n = w.node(id);
  switch (n.kind) {
  case JsKind::BlockStatement:
    for (Id s : w.list(id))
      declared_names(w, s, out);
    break;
  case JsKind::DoWhileStatement:
  case JsKind::WhileStatement:
    declared_names(w, n.b, out);
    break;
  case JsKind::ForStatement:
  case JsKind::ForInStatement:
  case JsKind::ForOfStatement:
    declared_names(w, n.d, out);
    break;
  case JsKind::IfStatement:
    declared_names(w, n.b, out);
    declared_names(w, n.c, out);
    break;
  case JsKind::TryStatement:
    declared_names(w, n.a, out);
    // The catch parameter joins the same flat set, and the body of the handler is searched like
    // any other block.
    if (n.b != kNoNode) {
      binding_names(w, w.node(n.b).a, out);
      declared_names(w, w.node(n.b).b, out);
    }
    declared_names(w, n.c, out);
    break;
  case JsKind::VariableDeclaration:
    for (Id d : w.list(id))
      binding_names(w, w.node(d).a, out);
    break;
  case JsKind::FunctionDeclaration:
    // Only the function's name belongs to the surrounding scope. Its parameters and locals are
    // gathered when LegacyWalk::function enters it.
    if (n.a != kNoNode)
      out.insert(w.node(n.a).text);
    break;
  default:
    break;
  }
}

void declared_in_list(const Walk &w, std::span<const Id> statements, Names &out) {
  for (Id s : statements)
    declared_names(w, s, out);
}

// Orders edits by descending start, so that each replacement changes only text behind the edits
// still to come. Edits must not overlap: an inner edit would be applied first and shift the end of
// the outer one.
std::string apply(std::string_view text, std::vector<SourceEdit> edits) {
  std::stable_sort(edits.begin(), edits.end(),
                   [](const SourceEdit &a, const SourceEdit &b) { return a.start > b.start; });
  return apply_source_edits(text, edits);
}

// Pass 2.
struct AliasWalk : Walk {
  // Maps a variable name to the full path it stands for, always starting at pm. There is one map
  // for the whole script, and a name bound more than once keeps the path from the latest visit.
  std::map<std::string, std::string, std::less<>> aliases;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> removals;
  // Set when a sweep meets a name not seen before; expand_postman_aliases clears it before each
  // sweep and stops once it stays false.
  bool added = false;

  // Turns an expression into a pm path, substituting aliases already known. With r mapped to
  // `pm.response`, `(r).headers` gives `pm.response.headers`. Calls give nothing, so `const j =
  // pm.response.json()` stays a real variable instead of having its call repeated at each use.
  std::optional<std::string> resolve(Id id) const {
    if (id == kNoNode)
      return std::nullopt;
    const JsNode &n = node(id);
    if (n.kind == JsKind::ParenthesizedExpression)
      return resolve(n.a);
    if (n.kind == JsKind::Identifier) {
      if (n.text == "pm")
        return std::string("pm");
      if (auto it = aliases.find(n.text); it != aliases.end())
        return it->second;
      return std::nullopt;
    }
    if (n.kind == JsKind::MemberExpression && !n.has(js::flag::computed) && n.b != kNoNode &&
        node(n.b).kind == JsKind::Identifier)
      if (auto p = resolve(n.a))
        return *p + "." + node(n.b).text;
    return std::nullopt;
  }
  void enter(const std::string &name, const std::string &path) {
    // Only a new name counts as progress. If a changed path counted too, a name bound to two
    // different paths would flip in every sweep and keep the loop running to its limit.
    auto [it, inserted] = aliases.insert_or_assign(name, path);
    added = added || inserted;
  }
  // Records a declaration's range once, although every sweep visits it again. Deleting the same
  // range twice would cut away the text that moved into its place.
  void remove(const JsNode &decl) {
    const std::pair<std::uint32_t, std::uint32_t> range{decl.start, decl.end};
    if (std::find(removals.begin(), removals.end(), range) == removals.end())
      removals.push_back(range);
  }
  void declaration(Id id) {
    const JsNode &decl = node(id);
    const auto declarators = list(id);
    for (Id d : declarators) {
      const JsNode &declarator = node(d);
      if (declarator.b == kNoNode)
        continue;
      // The initializer is searched first, since it may be a callback that declares aliases of its
      // own even when it is not a path itself.
      collect_expr(declarator.b);
      const auto path = resolve(declarator.b);
      if (!path || declarator.a == kNoNode)
        continue;
      const JsNode &target = node(declarator.a);
      if (target.kind == JsKind::Identifier) {
        enter(target.text, *path);
        // A declaration is dropped only when it has a single declarator. In `const r =
        // pm.response, n = 2` the statement has to stay for n, while uses of r are still expanded.
        if (declarators.size() == 1)
          remove(decl);
      } else if (target.kind == JsKind::ObjectPattern) {
        bool any = false;
        for (Id p : list(declarator.a)) {
          const JsNode &prop = node(p);
          // Accepts plain keys bound to plain names. `const { response: r } = pm` maps r to
          // `pm.response`; computed keys, defaults and nested patterns produce no alias.
          if (prop.kind != JsKind::Property || prop.has(js::flag::computed) || prop.a == kNoNode ||
              prop.b == kNoNode || node(prop.a).kind != JsKind::Identifier ||
              node(prop.b).kind != JsKind::Identifier)
            continue;
          enter(node(prop.b).text, *path + "." + node(prop.a).text);
          any = true;
        }
        if (any && declarators.size() == 1)
          remove(decl);
      }
    }
  }
  void collect_stmt(Id id) {
    if (id == kNoNode)
      return;
    const JsNode &n = node(id);
    switch (n.kind) {
    case JsKind::BlockStatement:
      for (Id s : list(id))
        collect_stmt(s);
      break;
    case JsKind::DoWhileStatement:
    case JsKind::WhileStatement:
      collect_stmt(n.b);
      break;
    case JsKind::ExpressionStatement:
      collect_expr(n.a);
      break;
    case JsKind::ForInStatement:
    case JsKind::ForOfStatement:
    case JsKind::ForStatement:
      if (n.a != kNoNode && node(n.a).kind == JsKind::VariableDeclaration)
        declaration(n.a);
      collect_stmt(n.d);
      break;
    case JsKind::IfStatement:
      collect_stmt(n.b);
      collect_stmt(n.c);
      break;
    case JsKind::ReturnStatement:
      collect_expr(n.a);
      break;
    case JsKind::TryStatement:
      collect_stmt(n.a);
      if (n.b != kNoNode)
        collect_stmt(node(n.b).b);
      collect_stmt(n.c);
      break;
    case JsKind::VariableDeclaration:
      declaration(id);
      break;
    default:
      break;
    }
  }
  // Exists to reach function bodies, where more declarations may sit. It looks through parentheses
  // and into call arguments, so the alias in `pm.test("t", () => { const r = pm.response; })` is
  // found.
  void collect_expr(Id id) {
    if (id == kNoNode)
      return;
    const JsNode &n = node(id);
    switch (n.kind) {
    case JsKind::ParenthesizedExpression:
      collect_expr(n.a);
      break;
    case JsKind::ArrowFunctionExpression:
    case JsKind::FunctionExpression:
      if (!n.has(js::flag::expression_body) && n.b != kNoNode)
        for (Id s : list(n.b))
          collect_stmt(s);
      break;
    case JsKind::CallExpression:
      // A spread argument is unwrapped so that its operand is searched.
      for (Id a : list(id))
        collect_expr(node(a).kind == JsKind::SpreadElement ? node(a).a : a);
      break;
    default:
      break;
    }
  }
  // Tells whether a node lies inside a declaration that will be deleted. Such a node must get no
  // edit of its own: expanding x to pm within the range would lengthen it by one character, and
  // the later deletion would then stop one character short.
  bool removed(const JsNode &n) const {
    return std::any_of(removals.begin(), removals.end(),
                       [&](const auto &r) { return n.start >= r.first && n.end <= r.second; });
  }
  // Visits the places where an alias can be read. Declared names themselves are not touched, only
  // their initializers.
  void rewrite_stmt(Id id) {
    if (id == kNoNode)
      return;
    const JsNode &n = node(id);
    switch (n.kind) {
    case JsKind::BlockStatement:
      for (Id s : list(id))
        rewrite_stmt(s);
      break;
    case JsKind::DoWhileStatement:
      rewrite_stmt(n.b);
      rewrite_expr(n.a);
      break;
    case JsKind::ExpressionStatement:
      rewrite_expr(n.a);
      break;
    case JsKind::ForInStatement:
    case JsKind::ForOfStatement:
      rewrite_expr(n.b);
      rewrite_stmt(n.d);
      break;
    case JsKind::ForStatement:
      if (n.a != kNoNode && node(n.a).kind == JsKind::VariableDeclaration)
        for (Id d : list(n.a))
          rewrite_expr(node(d).b);
      rewrite_expr(n.b);
      rewrite_stmt(n.d);
      break;
    case JsKind::IfStatement:
      rewrite_expr(n.a);
      rewrite_stmt(n.b);
      rewrite_stmt(n.c);
      break;
    case JsKind::ReturnStatement:
      rewrite_expr(n.a);
      break;
    case JsKind::TryStatement:
      rewrite_stmt(n.a);
      if (n.b != kNoNode)
        rewrite_stmt(node(n.b).b);
      rewrite_stmt(n.c);
      break;
    case JsKind::WhileStatement:
      rewrite_expr(n.a);
      rewrite_stmt(n.b);
      break;
    case JsKind::VariableDeclaration:
      for (Id d : list(id))
        rewrite_expr(node(d).b);
      break;
    default:
      break;
    }
  }
  void rewrite_expr(Id id) {
    if (id == kNoNode)
      return;
    const JsNode &n = node(id);
    switch (n.kind) {
    case JsKind::ParenthesizedExpression:
    case JsKind::UnaryExpression:
      rewrite_expr(n.a);
      break;
    case JsKind::Identifier:
      // The lookup goes by name alone, so the position of the identifier matters only for the
      // check against deleted ranges.
      if (auto it = aliases.find(n.text); it != aliases.end() && !removed(n))
        edits.push_back({n.start, n.end, it->second});
      break;
    case JsKind::TemplateLiteral:
    case JsKind::SequenceExpression:
      for (Id e : list(id))
        if (node(e).kind != JsKind::TemplateElement)
          rewrite_expr(e);
      break;
    case JsKind::ArrayExpression:
      for (Id e : list(id))
        rewrite_expr(node(e).kind == JsKind::SpreadElement ? node(e).a : e);
      break;
    case JsKind::ArrowFunctionExpression:
    case JsKind::FunctionExpression:
      if (!n.has(js::flag::expression_body) && n.b != kNoNode)
        for (Id s : list(n.b))
          rewrite_stmt(s);
      break;
    case JsKind::AssignmentExpression:
      rewrite_expr(n.b);
      break;
    case JsKind::BinaryExpression:
    case JsKind::LogicalExpression:
      rewrite_expr(n.a);
      rewrite_expr(n.b);
      break;
    case JsKind::CallExpression:
      rewrite_expr(n.a);
      for (Id a : list(id))
        rewrite_expr(node(a).kind == JsKind::SpreadElement ? node(a).a : a);
      break;
    case JsKind::ConditionalExpression:
      rewrite_expr(n.a);
      rewrite_expr(n.b);
      rewrite_expr(n.c);
      break;
    case JsKind::ObjectExpression:
      for (Id p : list(id))
        rewrite_expr(node(p).kind == JsKind::SpreadElement ? node(p).a : node(p).b);
      break;
    case JsKind::MemberExpression:
      // The object side can hold an alias, but a property after a dot is just a name: in `x.r`, r
      // is not a variable. Only a bracketed property is an expression to be walked.
      rewrite_expr(n.a);
      if (n.has(js::flag::computed))
        rewrite_expr(n.b);
      break;
    default:
      break;
    }
  }
};

// Pass 3.
struct LegacyWalk : Walk {
  // Each entry is the complete set of visible names, because an inner scope starts as a copy of
  // its parent. That is why shadowed needs to look at the last entry only. The vector must hold
  // the top-level scope before the walk starts, since back() on an empty vector is undefined.
  std::vector<Names> scopes;

  bool shadowed(std::string_view name) const { return scopes.back().contains(name); }
  // Keeps push and pop paired around the callback, so that names of one function do not leak into
  // the statements after it.
  void with_scope(Names names, const auto &body) {
    scopes.push_back(std::move(names));
    body();
    scopes.pop_back();
  }
  void function(const JsNode &n, bool own_name) {
    Names names = scopes.back();
    // The name of a function expression is visible only inside that function, so it is added here
    // and not to the enclosing set. Arrow functions have no name and pass false.
    if (own_name && n.a != kNoNode)
      names.insert(node(n.a).text);
    for (Id p : tree.list(n))
      if (node(p).kind != JsKind::RestElement)
        binding_names(*this, p, names);
    if (n.b == kNoNode || n.has(js::flag::expression_body))
      return;
    // Names are gathered before any statement is visited, so a use that precedes its declaration
    // in the body already counts as shadowed.
    declared_in_list(*this, list(n.b), names);
    with_scope(std::move(names), [&] {
      for (Id s : list(n.b))
        stmt(s);
    });
  }
  void stmt(Id id) {
    if (id == kNoNode)
      return;
    const JsNode &n = node(id);
    switch (n.kind) {
    case JsKind::BlockStatement:
      for (Id s : list(id))
        stmt(s);
      break;
    case JsKind::DoWhileStatement:
      stmt(n.b);
      expr(n.a);
      break;
    case JsKind::ExpressionStatement:
      expr(n.a);
      break;
    case JsKind::ForInStatement:
    case JsKind::ForOfStatement:
      expr(n.b);
      stmt(n.d);
      break;
    case JsKind::ForStatement:
      expr(n.b);
      stmt(n.d);
      break;
    case JsKind::IfStatement:
      expr(n.a);
      stmt(n.b);
      stmt(n.c);
      break;
    case JsKind::ReturnStatement:
      expr(n.a);
      break;
    case JsKind::TryStatement:
      stmt(n.a);
      if (n.b != kNoNode) {
        // The handler gets a copy of the current names plus the catch parameter, which covers
        // patterns such as `catch ({ responseTime })` as well.
        Names names = scopes.back();
        binding_names(*this, node(n.b).a, names);
        with_scope(std::move(names), [&] { stmt(node(n.b).b); });
      }
      stmt(n.c);
      break;
    case JsKind::WhileStatement:
      expr(n.a);
      stmt(n.b);
      break;
    case JsKind::VariableDeclaration:
      for (Id d : list(id))
        expr(node(d).b);
      break;
    case JsKind::FunctionDeclaration:
      function(n, true);
      break;
    default:
      break;
    }
  }
  void expr(Id id) {
    if (id == kNoNode)
      return;
    const JsNode &n = node(id);
    switch (n.kind) {
    case JsKind::ParenthesizedExpression:
    case JsKind::UnaryExpression:
      expr(n.a);
      break;
    case JsKind::Identifier:
      // Replaces a bare global only if no declaration in scope uses the same name, so a script's
      // own `let responseTime` and its uses stay as written.
      if (!shadowed(n.text)) {
        if (n.text == "responseBody")
          edits.push_back({n.start, n.end, "res.getBody()"});
        else if (n.text == "responseHeaders")
          edits.push_back({n.start, n.end, "res.getHeaders()"});
        else if (n.text == "responseTime")
          edits.push_back({n.start, n.end, "res.getResponseTime()"});
      }
      break;
    case JsKind::TemplateLiteral:
    case JsKind::SequenceExpression:
      for (Id e : list(id))
        if (node(e).kind != JsKind::TemplateElement)
          expr(e);
      break;
    case JsKind::ArrayExpression:
      for (Id e : list(id))
        expr(node(e).kind == JsKind::SpreadElement ? node(e).a : e);
      break;
    case JsKind::ArrowFunctionExpression:
      function(n, false);
      break;
    case JsKind::FunctionExpression:
      function(n, true);
      break;
    case JsKind::AssignmentExpression:
      // Only the right side is walked. A replacement on the left would turn `responseBody = x`
      // into an assignment to a call, which is not valid.
      expr(n.b);
      break;
    case JsKind::BinaryExpression:
    case JsKind::LogicalExpression:
      expr(n.a);
      expr(n.b);
      break;
    case JsKind::CallExpression: {
      const auto args = list(id);
      // Collapses the whole call, so `JSON.parse(responseBody).id` becomes `res.getBody().id`.
      // With a second argument the test fails, and only the identifier inside is replaced, giving
      // `JSON.parse(res.getBody(), f)`.
      if (static_member_path(n.a) == std::optional<std::string>("JSON.parse") && args.size() == 1 &&
          node(args[0]).kind == JsKind::Identifier && node(args[0]).text == "responseBody" &&
          !shadowed("responseBody")) {
        edits.push_back({n.start, n.end, "res.getBody()"});
        // The argument must not be visited after this. Its own edit would run first and grow 12
        // characters to 13, leaving the end of the outer edit one short and a stray parenthesis in
        // the text.
        break;
      }
      expr(n.a);
      for (Id a : args)
        expr(node(a).kind == JsKind::SpreadElement ? node(a).a : a);
      break;
    }
    case JsKind::ConditionalExpression:
      expr(n.a);
      expr(n.b);
      expr(n.c);
      break;
    case JsKind::ObjectExpression:
      for (Id p : list(id))
        expr(node(p).kind == JsKind::SpreadElement ? node(p).a : node(p).b);
      break;
    case JsKind::MemberExpression:
      // Handles the two known fields of responseCode: `responseCode.code === 200` becomes
      // `res.getStatus() === 200`, and `.name` becomes `res.statusText`. Any other use of
      // responseCode keeps its text.
      if (!n.has(js::flag::computed) && n.a != kNoNode && n.b != kNoNode &&
          node(n.a).kind == JsKind::Identifier && node(n.a).text == "responseCode" &&
          !shadowed("responseCode") && (node(n.b).text == "code" || node(n.b).text == "name")) {
        edits.push_back(
            {n.start, n.end, node(n.b).text == "code" ? "res.getStatus()" : "res.statusText"});
        break;
      }
      // A dotted property is skipped, so `data.responseBody` is not mistaken for the global.
      expr(n.a);
      if (n.has(js::flag::computed))
        expr(n.b);
      break;
    default:
      break;
    }
  }
};

// Pass 4.
struct HeaderWalk : Walk {
  void stmt(Id id) {
    if (id == kNoNode)
      return;
    const JsNode &n = node(id);
    switch (n.kind) {
    case JsKind::BlockStatement:
      for (Id s : list(id))
        stmt(s);
      break;
    case JsKind::DoWhileStatement:
      stmt(n.b);
      expr(n.a);
      break;
    case JsKind::ExpressionStatement:
    case JsKind::ReturnStatement:
      expr(n.a);
      break;
    case JsKind::ForInStatement:
    case JsKind::ForOfStatement:
      expr(n.b);
      stmt(n.d);
      break;
    case JsKind::ForStatement:
      stmt(n.d);
      break;
    case JsKind::IfStatement:
      expr(n.a);
      stmt(n.b);
      stmt(n.c);
      break;
    case JsKind::TryStatement:
      stmt(n.a);
      if (n.b != kNoNode)
        stmt(node(n.b).b);
      stmt(n.c);
      break;
    case JsKind::WhileStatement:
      expr(n.a);
      stmt(n.b);
      break;
    case JsKind::VariableDeclaration:
      for (Id d : list(id))
        expr(node(d).b);
      break;
    case JsKind::FunctionDeclaration:
      if (n.b != kNoNode)
        for (Id s : list(n.b))
          stmt(s);
      break;
    default:
      break;
    }
  }
  void expr(Id id) {
    if (id == kNoNode)
      return;
    const JsNode &n = node(id);
    switch (n.kind) {
    case JsKind::ParenthesizedExpression:
    case JsKind::UnaryExpression:
      expr(n.a);
      break;
    case JsKind::ArrayExpression:
      for (Id e : list(id))
        if (node(e).kind != JsKind::SpreadElement)
          expr(e);
      break;
    case JsKind::ArrowFunctionExpression:
    case JsKind::FunctionExpression:
      if (n.b == kNoNode)
        break;
      if (n.has(js::flag::expression_body))
        expr(n.b);
      else
        for (Id s : list(n.b))
          stmt(s);
      break;
    case JsKind::AssignmentExpression:
      expr(n.b);
      break;
    case JsKind::BinaryExpression:
    case JsKind::LogicalExpression:
      expr(n.a);
      expr(n.b);
      break;
    case JsKind::CallExpression: {
      const auto path = static_member_path(n.a);
      // Both methods map to the same replacement. The edit spans the entire call and copies its
      // arguments verbatim, so the walk stops here; edits from inside the arguments would overlap
      // it.
      if (path && (*path == "pm.request.headers.add" || *path == "pm.request.headers.upsert")) {
        edits.push_back({n.start, n.end, header_call(id)});
        break;
      }
      expr(n.a);
      for (Id a : list(id))
        expr(node(a).kind == JsKind::SpreadElement ? node(a).a : a);
      break;
    }
    case JsKind::ConditionalExpression:
      expr(n.a);
      expr(n.b);
      expr(n.c);
      break;
    case JsKind::ObjectExpression:
      for (Id p : list(id))
        expr(node(p).kind == JsKind::SpreadElement ? node(p).a : node(p).b);
      break;
    case JsKind::MemberExpression:
      expr(n.a);
      if (n.has(js::flag::computed))
        expr(n.b);
      break;
    default:
      break;
    }
  }
  // Builds the replacement from the source text of the arguments, keeping the script's own
  // expressions. `pm.request.headers.add({ key: "A", value: t })` becomes `req.setHeader("A", t)`.
  std::string header_call(Id call) const {
    const auto args = list(call);
    if (args.size() == 1 && node(args[0]).kind == JsKind::ObjectExpression) {
      std::optional<std::string> key, value;
      for (Id p : list(args[0])) {
        const JsNode &prop = node(p);
        if (prop.kind != JsKind::Property || prop.a == kNoNode || prop.b == kNoNode)
          continue;
        const JsNode &k = node(prop.a);
        // Accepts `key` and `"key"` alike, and a string literal in brackets too. An identifier in
        // brackets is refused because its value is known only at run time.
        const bool named = (k.kind == JsKind::Identifier && !prop.has(js::flag::computed)) ||
                           k.kind == JsKind::StringLiteral;
        if (!named)
          continue;
        // If a property is repeated, the last one wins, as it does in a JavaScript object literal.
        if (k.text == "key")
          key = source(prop.b);
        else if (k.text == "value")
          value = source(prop.b);
      }
      // Both parts are required. An object that lacks one of them falls through and is passed on
      // whole.
      if (key && value)
        return "req.setHeader(" + *key + ", " + *value + ")";
    }
    // Every other argument shape keeps its arguments in order: `upsert(h)` becomes
    // `req.setHeader(h)`, and an empty list gives empty parentheses.
    std::string joined;
    for (std::size_t i = 0; i < args.size(); ++i)
      joined += (i == 0 ? "" : ", ") + source(args[i]);
    return "req.setHeader(" + joined + ")";
  }
};

} // namespace

// Applies the edits in the order given, each against the text as already changed. Offsets that
// refer to the original text therefore need a list sorted from the last position to the first.
std::string apply_source_edits(std::string_view text, const std::vector<SourceEdit> &edits) {
  std::string out(text);
  for (const SourceEdit &e : edits) {
    // Empty or reversed ranges and those reaching past the current end are skipped, so this
    // function cannot be used for a pure insertion.
    if (e.start >= e.end || e.end > out.size())
      continue;
    out.replace(e.start, e.end - e.start, e.replacement);
  }
  return out;
}

// With `const r = pm.response; r.code`, the declaration is deleted and the use becomes
// `pm.response.code`.
std::string expand_postman_aliases(std::string_view text) {
  const Parsed parsed = parse_for_rewrite(text);
  if (!parsed.ok)
    return std::string(text);
  AliasWalk w{{parsed.result.tree, text, {}}, {}, {}, false};
  // Repeats until no new name turns up, since an alias may build on one declared further down. If
  // a callback holds `const r = q` and `const q = pm.response` follows it, the first sweep learns
  // q, the second learns r and the third finds nothing new. The statement count bounds the loop:
  // two statements allow at most three sweeps.
  for (std::size_t sweep = 0; sweep <= parsed.body.size(); ++sweep) {
    w.added = false;
    for (Id s : parsed.body)
      w.collect_stmt(s);
    if (!w.added)
      break;
  }
  if (w.aliases.empty())
    return std::string(text);
  for (Id s : parsed.body)
    w.rewrite_stmt(s);
  // Deletions are ordinary edits with an empty replacement. Adding them after the identifier edits
  // is fine because apply sorts the list.
  for (const auto &[start, end] : w.removals)
    w.edits.push_back({start, end, ""});
  if (w.edits.empty())
    return std::string(text);
  return apply(text, std::move(w.edits));
}

std::string rewrite_legacy_response_globals(std::string_view text) {
  const Parsed parsed = parse_for_rewrite(text);
  if (!parsed.ok)
    return std::string(text);
  LegacyWalk w{{parsed.result.tree, text, {}}, {}};
  Names top;
  // Top-level declarations are collected first, so a script that defines one of the old globals
  // itself keeps its own variable everywhere.
  declared_in_list(w, parsed.body, top);
  w.scopes.push_back(std::move(top));
  for (Id s : parsed.body)
    w.stmt(s);
  if (w.edits.empty())
    return std::string(text);
  return apply(text, std::move(w.edits));
}

std::string rewrite_header_mutations(std::string_view text) {
  const Parsed parsed = parse_for_rewrite(text);
  if (!parsed.ok)
    return std::string(text);
  HeaderWalk w{{parsed.result.tree, text, {}}};
  for (Id s : parsed.body)
    w.stmt(s);
  if (w.edits.empty())
    return std::string(text);
  return apply(text, std::move(w.edits));
}

} // namespace selvor::postman_script
