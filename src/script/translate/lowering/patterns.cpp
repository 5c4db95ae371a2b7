/*
 * Turns JavaScript test calls and destructuring patterns into script text. A test call becomes one
 * expression string, while the two pattern walkers recurse through nested patterns and pass down,
 * as text, the expression each part reads from. The binding walker emits `let` lines or
 * assignments into an output string; the assignment walker appends statements that write to places
 * such as variables and members. Both collect the keys they have read, so that a rest element
 * becomes the source with those keys deleted. The test call pushes scopes on the shared context
 * and must pop them before it returns.
 */
#include "script/translate/lowering/emitters.h"

#include "script/translate/lowering/chai.h"

#include <fmt/format.h>

#include <cctype>

namespace selvor::bruno_script {
namespace {

using js::kNoNode;

bool is_function_node(const JsNode &n) {
  return n.kind == JsKind::ArrowFunctionExpression || n.kind == JsKind::FunctionExpression;
}

// The key text of an object pattern property, with the line a computed key needs; nothing for
// a key that cannot be named.
std::optional<std::string> pattern_key(LoweringContext &ctx, const JsNode &property,
                                       std::vector<std::string> &lines) {
  // A computed key goes into a temporary, so its expression runs once although the key can be used
  // twice: in the js_index read and in the js_delete chain of a later rest element. A literal such
  // as `["a"]` skips this and is named statically below.
  if (property.has(js::flag::computed) && property.a != kNoNode) {
    const JsNode &key = ctx.node(property.a);
    if (key.kind != JsKind::StringLiteral && key.kind != JsKind::NumberLiteral) {
      const std::string e = lower_expression(ctx, property.a);
      const std::string k = temp_name(ctx, "key");
      lines.push_back("let " + k + " = js_string(" + e + ");");
      return k;
    }
  }
  if (auto name = static_key_name(ctx, property))
    return quote_script_string(*name);
  return std::nullopt;
}

// Nests one js_delete per key, the first innermost: base `o` with keys `"a"` and `"b"` gives
// `js_delete(js_delete(o, "a"), "b")`. The keys are already script expressions (quoted strings or
// temporaries). With no keys the base comes back unchanged.
std::string delete_chain(std::string base, const std::vector<std::string> &keys) {
  for (const std::string &k : keys)
    base = fmt::format("js_delete({}, {})", base, k);
  return base;
}

// Whether a function's text names `arguments` (a read of the test function's own list).
bool reads_arguments(const LoweringContext &ctx, const JsNode &f) {
  // This is a plain text search, so a hit inside a nested function, a string or a comment counts
  // too.
  const std::string_view text = ctx.source.substr(f.start, f.end - f.start);
  const auto word = [](char ch) {
    return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '$';
  };
  // Neither neighbour may be a word character: `arguments.length` counts, `my_arguments` and
  // `arguments2` do not. The 9 is the length of the searched word.
  for (std::size_t at = text.find("arguments"); at != std::string_view::npos;
       at = text.find("arguments", at + 1))
    if ((at == 0 || !word(text[at - 1])) && (at + 9 >= text.size() || !word(text[at + 9])))
      return true;
  return false;
}

} // namespace

// Returns nothing for a call that is not a test call. `pm.test` counts only in Postman mode and
// only while the script declares no `pm` of its own.
std::optional<std::string> lower_test_call(LoweringContext &ctx, NodeId call) {
  const JsNode &n = ctx.node(call);
  if (n.kind != JsKind::CallExpression || n.a == kNoNode)
    return std::nullopt;
  const JsNode &callee = ctx.node(n.a);
  std::string function;
  if (callee.kind == JsKind::Identifier && callee.text == "test") {
    function = "test";
  } else if (ctx.postman_mode && callee.kind == JsKind::MemberExpression &&
             !callee.has(js::flag::computed) && callee.a != kNoNode && callee.b != kNoNode &&
             ctx.node(callee.a).kind == JsKind::Identifier && ctx.node(callee.a).text == "pm" &&
             ctx.node(callee.b).text == "test" && !scope_declares_name(ctx, "pm")) {
    function = "pm_test";
  } else {
    return std::nullopt;
  }
  const bool postman = function == "pm_test";
  std::vector<NodeId> args;
  for (NodeId a : ctx.list(n))
    if (ctx.node(a).kind != JsKind::SpreadElement)
      args.push_back(a);
  if (args.empty())
    return postman ? std::optional<std::string>("pm_test(())") : std::nullopt;
  // With a function as the sole argument, its source text is passed as a quoted string and its
  // body is not lowered. The count is taken from the full list, spreads included, so `pm.test(f,
  // ...rest)` does not come here.
  if (postman && ctx.list(n).size() == 1 && is_function_node(ctx.node(args[0]))) {
    const JsNode &f = ctx.node(args[0]);
    return "pm_test(" + quote_script_string(ctx.source.substr(f.start, f.end - f.start)) + ")";
  }
  const std::string name = lower_expression(ctx, args[0]);
  const NodeId callback = args.size() > 1 ? args[1] : kNoNode;
  if (postman && callback == kNoNode)
    return "pm_test(" + name + ")";
  // A Postman callback that is not written as a function, such as a variable holding one, is
  // passed on as a value. The same argument to plain `test` runs on to the unsupported branch
  // further down.
  if (postman && !is_function_node(ctx.node(callback)))
    return "pm_test(" + name + ", " + lower_expression(ctx, callback) + ")";

  // The test name was lowered above, outside these scopes; parameters and body are lowered inside
  // them. The three pushes are matched by the pops below, so a return added in between would leave
  // the context unbalanced.
  ctx.function_scopes.emplace_back();
  ctx.block_scopes.emplace_back();
  ctx.generator_stack.push_back(false);
  std::string params;
  std::vector<std::string> prologue;
  bool async = false;
  std::string body;
  // Only plain `test` gets here without a callback, since the Postman form has returned by now.
  // The body `true` still gives it a closure to receive.
  if (callback == kNoNode) {
    body = "true";
  } else {
    const JsNode &cb = ctx.node(callback);
    if (is_function_node(cb)) {
      ++ctx.indent;
      LoweredParameters lowered = lower_parameters(ctx, ctx.list(cb));
      --ctx.indent;
      params = lowered.list;
      prologue = std::move(lowered.prologue);
      async = cb.has(js::flag::async);
      // A test function's own `arguments`: what the test call passes it (done, when it
      // declares it), as the peers call it.
      if (cb.kind == JsKind::FunctionExpression && reads_arguments(ctx, cb)) {
        // `function (done) { arguments[0]; }` yields `let arguments = [done];`. It goes to the
        // front of the prologue, ahead of the lines that bind defaults and destructured
        // parameters.
        std::string list;
        for (const std::string &p : lowered.names)
          list += (list.empty() ? "" : ", ") + p;
        prologue.insert(prologue.begin(), "let arguments = [" + list + "];");
      }
    }
    if (is_function_node(cb) && cb.b != kNoNode && !cb.has(js::flag::expression_body)) {
      const FunctionBoundary boundary(ctx);
      body = lower_body_block(ctx, ctx.list(ctx.node(cb.b)));
    } else if (cb.kind == JsKind::FunctionExpression) {
      body = "true";
    } else if (cb.kind == JsKind::ArrowFunctionExpression && cb.b != kNoNode) {
      if (auto fail = lower_expect_fail(ctx, cb.b)) {
        body = "{ " + *fail + "; }";
      } else if (is_expect_chain(ctx, cb.b)) {
        body = "{ " + lower_assertion_statement(ctx, cb.b) + "; }";
      } else {
        // The value of an expression body is handed back only when it is a Promise; any other
        // result becomes `()`. Binding it to `__v` first keeps the expression from being evaluated
        // twice.
        body = "{ let __v = " + lower_expression(ctx, cb.b) +
               "; if type_of(__v) == \"Promise\" { __v } else { () } }";
      }
    } else {
      // The marker stands in a block comment within the generated expression, hence comment_safe
      // on the snippet; the diagnostic takes the raw snippet.
      const std::string snippet = source_snippet(ctx.source, span_of(cb));
      add_diagnostic(ctx, span_of(cb), "unsupported test body: " + snippet);
      body = "false /* TODO (script): " + comment_safe(snippet) + " */";
    }
  }
  ctx.generator_stack.pop_back();
  ctx.block_scopes.pop_back();
  ctx.function_scopes.pop_back();
  // Defaulted, destructured and rest parameters are bound first, as in any other function.
  if (!prologue.empty()) {
    // The body stays last in the new block, so the block still has the body's value: the line `let
    // a = 1;` and the body `true` give `{ let a = 1; true }`.
    std::string joined;
    for (const std::string &line : prologue)
      joined += line + " ";
    body = "{ " + joined + body + " }";
  }
  // Wrapping comes after the prologue is joined in, so parameter binding also happens inside the
  // js_async closure.
  if (async)
    body = "js_async(|| " + body + ")";
  return function + "(" + name + ", |" + params + "| " + body + ")";
}

// `source` is the script expression to read from, or nothing for a declaration without an
// initializer, which binds `()`. `predeclared` holds names, as spelled in the JavaScript, that
// already have a `let` line.
void lower_binding_pattern(LoweringContext &ctx, NodeId pattern,
                           const std::optional<std::string> &source, const NameSet &predeclared,
                           std::string &out) {
  if (pattern == kNoNode)
    return;
  const NestingGuard guard(ctx);
  const JsNode &p = ctx.node(pattern);
  // Stopping here bounds the recursion: the rest of the pattern is replaced by one marker.
  if (guard.too_deep()) {
    emit_todo_marker(ctx, out, span_of(p), "statement");
    return;
  }
  switch (p.kind) {
  case JsKind::Identifier: {
    declare_name(ctx, p.text);
    const std::string name = script_identifier(p.text);
    // A predeclared name is assigned, not declared again: a second `let` would make a new variable
    // and leave closures over the first one holding `()`. Without a source there is nothing to
    // emit, as the name exists already.
    if (predeclared.contains(p.text)) {
      if (source)
        emit_line(ctx, out, name + " = " + *source + ";");
    } else {
      emit_line(ctx, out, "let " + name + " = " + (source ? *source : std::string("()")) + ";");
    }
    return;
  }
  case JsKind::AssignmentPattern: {
    // The default applies when the source equals `()`, and its text sits in the else branch, so it
    // is evaluated only then. With no source at all, the default itself becomes the source.
    const std::string d = lower_expression(ctx, p.b);
    const std::string next =
        source ? "(if " + *source + " != () { " + *source + " } else { " + d + " })" : d;
    lower_binding_pattern(ctx, p.a, next, predeclared, out);
    return;
  }
  case JsKind::ArrayPattern: {
    const std::string s = source ? *source : std::string("()");
    const auto items = ctx.list(p);
    const bool rest = !items.empty() && ctx.node(items.back()).kind == JsKind::RestElement;
    std::string base = s;
    // Several readers share one temporary; a pattern with a single ordinary item reads the source
    // expression in place.
    if (rest || items.size() > 1) {
      base = temp_name(ctx, "array_destruct");
      emit_line(ctx, out, "let " + base + " = " + s + ";");
    }
    std::size_t positions = 0;
    for (NodeId item : items) {
      const JsNode &e = ctx.node(item);
      if (e.kind == JsKind::RestElement) {
        // For `[a, ...r]` one position has been counted, so the slice starts at 1; the closing
        // `()` gives it no explicit end.
        lower_binding_pattern(ctx, e.a,
                              "js_array_slice(js_array_from(" + base + "), " +
                                  std::to_string(positions) + ", ())",
                              predeclared, out);
        continue;
      }
      // A hole binds nothing but still takes up an index: `[a, , b]` reads positions 0 and 2.
      if (e.kind != JsKind::Elision)
        lower_binding_pattern(ctx, item, "js_at(" + base + ", " + std::to_string(positions) + ")",
                              predeclared, out);
      ++positions;
    }
    return;
  }
  case JsKind::ObjectPattern: {
    const std::string s = source ? *source : std::string("()");
    const auto items = ctx.list(p);
    const bool rest = !items.empty() && ctx.node(items.back()).kind == JsKind::RestElement;
    std::string base = s;
    if (rest || items.size() > 1) {
      base = temp_name(ctx, "destruct");
      emit_line(ctx, out, "let " + base + " = " + s + ";");
    }
    std::vector<std::string> keys;
    // Keys are gathered from left to right, so the rest element has to come last for its delete
    // chain to cover all the named ones.
    for (NodeId item : items) {
      const JsNode &e = ctx.node(item);
      if (e.kind == JsKind::RestElement) {
        lower_binding_pattern(ctx, e.a, delete_chain(base, keys), predeclared, out);
        continue;
      }
      if (e.kind != JsKind::Property)
        continue;
      std::vector<std::string> lines;
      const auto key = pattern_key(ctx, e, lines);
      // These lines define the temporary that `key` names, so they must be emitted before the read
      // that uses it.
      for (const std::string &line : lines)
        emit_line(ctx, out, line);
      if (!key)
        continue;
      lower_binding_pattern(ctx, e.b, "js_index(" + base + ", " + *key + ")", predeclared, out);
      keys.push_back(*key);
    }
    return;
  }
  default:
    return;
  }
}

// Appends statements in evaluation order. `source` is repeated in the text for each element, so
// nested patterns are given the name of a temporary and not a longer expression.
void lower_assignment_pattern(LoweringContext &ctx, NodeId target, const std::string &source,
                              std::vector<std::string> &statements) {
  if (target == kNoNode)
    return;
  const NestingGuard guard(ctx);
  const JsNode &t = ctx.node(target);
  if (guard.too_deep()) {
    statements.push_back(unsupported_expression(ctx, span_of(t)) + ";");
    return;
  }
  switch (t.kind) {
  case JsKind::Identifier:
  case JsKind::MemberExpression: {
    // A target with an accessor is written by a js_set call; the others take an ordinary
    // assignment.
    if (auto accessor = accessor_target(ctx, target)) {
      statements.push_back(accessor->first + ".js_set(" + accessor->second + ", " + source + ");");
      return;
    }
    statements.push_back(lower_member_target(ctx, target) + " = " + source + ";");
    return;
  }
  // The left side of an assignment can also arrive as an array literal. A spread then means rest,
  // and `x = 1` inside it means a default; the object case below reads its literals alike.
  case JsKind::ArrayPattern:
  case JsKind::ArrayExpression: {
    std::size_t positions = 0;
    for (NodeId item : ctx.list(t)) {
      const JsNode &e = ctx.node(item);
      if (e.kind == JsKind::Elision) {
        ++positions;
        continue;
      }
      if (e.kind == JsKind::RestElement || e.kind == JsKind::SpreadElement) {
        const std::string r = temp_name(ctx, "rest");
        statements.push_back(fmt::format("let {} = js_array_slice(js_array_from({}), {}, ());", r,
                                         source, positions));
        lower_assignment_pattern(ctx, e.a, r, statements);
        continue;
      }
      const std::string x = "js_at(" + source + ", " + std::to_string(positions) + ")";
      NodeId element = item;
      std::optional<std::string> d;
      if (e.kind == JsKind::AssignmentPattern ||
          (e.kind == JsKind::AssignmentExpression && e.text == "=")) {
        d = lower_expression(ctx, e.b);
        element = e.a;
      }
      const std::string i = temp_name(ctx, "item");
      // With T for the temporary, `[a = 1]` gives `let T = js_at(source, 0); if T == () { T = 1;
      // }`, and the recursive call then assigns T to `a`.
      if (d)
        statements.push_back(fmt::format("let {0} = {1}; if {0} == () {{ {0} = {2}; }}", i, x, *d));
      else
        statements.push_back(fmt::format("let {} = {};", i, x));
      lower_assignment_pattern(ctx, element, i, statements);
      ++positions;
    }
    return;
  }
  case JsKind::ObjectPattern:
  case JsKind::ObjectExpression: {
    std::vector<std::string> keys;
    for (NodeId item : ctx.list(t)) {
      const JsNode &e = ctx.node(item);
      if (e.kind == JsKind::RestElement || e.kind == JsKind::SpreadElement) {
        const std::string r = temp_name(ctx, "rest");
        statements.push_back("let " + r + " = " + delete_chain(source, keys) + ";");
        lower_assignment_pattern(ctx, e.a, r, statements);
        continue;
      }
      if (e.kind != JsKind::Property || e.b == kNoNode)
        continue;
      // The property name is also the target, so no temporary is needed. `{a = 1}` becomes `a = ({
      // let __v = js_index(source, "a"); if __v != () { __v } else { 1 } });`, which reads the
      // property once.
      if (e.has(js::flag::shorthand)) {
        const JsNode &value = ctx.node(e.b);
        const bool defaulted = value.kind == JsKind::AssignmentPattern;
        const NodeId name_id = defaulted ? value.a : e.b;
        if (name_id == kNoNode)
          continue;
        const std::string &name = ctx.node(name_id).text;
        const std::string k = quote_script_string(name);
        std::string v = fmt::format("js_index({}, {})", source, k);
        if (defaulted)
          v = fmt::format("({{ let __v = {}; if __v != () {{ __v }} else {{ {} }} }})", v,
                          lower_expression(ctx, value.b));
        statements.push_back(script_identifier(name) + " = " + v + ";");
        keys.push_back(k);
        continue;
      }
      // Passing `statements` itself puts the line of a computed key straight into the output,
      // ahead of the js_index that uses it.
      const auto key = pattern_key(ctx, e, statements);
      if (!key)
        continue;
      const std::string i = temp_name(ctx, "item");
      statements.push_back(fmt::format("let {} = js_index({}, {});", i, source, *key));
      const JsNode &value = ctx.node(e.b);
      NodeId element = e.b;
      if (value.kind == JsKind::AssignmentPattern ||
          (value.kind == JsKind::AssignmentExpression && value.text == "=")) {
        const std::string d = lower_expression(ctx, value.b);
        statements.push_back(fmt::format("if {0} == () {{ {0} = {1}; }}", i, d));
        element = value.a;
      }
      lower_assignment_pattern(ctx, element, i, statements);
      // Recorded so that a later rest element leaves this property out.
      keys.push_back(*key);
    }
    return;
  }
  default:
    return;
  }
}

} // namespace selvor::bruno_script
