#include "script/translate/lowering/emitters.h"

#include "script/translate/lowering/chai.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace selvor::bruno_script {
namespace {

using js::kNoNode;

std::vector<std::string> split_lines(const std::string &text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos)
      end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The await a statement of an async body consists of, when it is one: `await x;`,
// `const v = await x;` (one declarator) or `return await x;`.
struct StatementAwait {
  NodeId argument = kNoNode;
  NodeId pattern = kNoNode;
  bool declares_var = false;
  bool returns = false;
};

std::optional<StatementAwait> statement_await(const LoweringContext &ctx, NodeId id) {
  const JsNode &s = ctx.node(id);
  auto awaited = [&](NodeId e) -> NodeId {
    if (e == kNoNode || ctx.node(e).kind != JsKind::AwaitExpression)
      return kNoNode;
    return ctx.node(e).a;
  };
  StatementAwait out;
  if (s.kind == JsKind::ExpressionStatement) {
    out.argument = awaited(s.a);
  } else if (s.kind == JsKind::ReturnStatement) {
    out.argument = awaited(s.a);
    out.returns = true;
  } else if (s.kind == JsKind::VariableDeclaration && ctx.list(s).size() == 1) {
    const JsNode &d = ctx.node(ctx.list(s)[0]);
    out.argument = awaited(d.b);
    out.pattern = d.a;
    out.declares_var = s.text == "var";
  }
  if (out.argument == kNoNode)
    return std::nullopt;
  return out;
}

// An await of this function's own in the statement (not one of a function inside it), or a
// for await: the word in a text or a name does not count.
bool has_own_await(const LoweringContext &ctx, NodeId id) {
  std::vector<NodeId> todo{id};
  while (!todo.empty()) {
    const NodeId at = todo.back();
    todo.pop_back();
    if (at == kNoNode)
      continue;
    const JsNode &n = ctx.node(at);
    if (n.kind == JsKind::AwaitExpression ||
        (n.kind == JsKind::ForOfStatement && n.has(js::flag::await)))
      return true;
    if (at != id &&
        (n.kind == JsKind::FunctionDeclaration || n.kind == JsKind::FunctionExpression ||
         n.kind == JsKind::ArrowFunctionExpression || n.kind == JsKind::ClassDeclaration ||
         n.kind == JsKind::ClassExpression))
      continue;
    for (NodeId child : {n.a, n.b, n.c, n.d})
      todo.push_back(child);
    for (NodeId child : ctx.list(n))
      todo.push_back(child);
  }
  return false;
}

bool mentions_word(const LoweringContext &ctx, NodeId id, std::string_view word) {
  const JsNode &s = ctx.node(id);
  const std::string_view text = ctx.source.substr(s.start, s.end - s.start);
  for (std::size_t at = text.find(word); at != std::string_view::npos;
       at = text.find(word, at + 1)) {
    auto name_char = [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
    };
    const std::size_t end = at + word.size();
    if ((at == 0 || !name_char(text[at - 1])) && (end >= text.size() || !name_char(text[end])))
      return true;
  }
  return false;
}

// try { ...; await x; ... } catch (e) { ... } with the await a statement of the try block and
// no jump out of either part: the block runs as an async body, the handler as its rejection's.
bool is_try_await(const LoweringContext &ctx, NodeId id) {
  const JsNode &s = ctx.node(id);
  if (s.kind != JsKind::TryStatement || s.a == kNoNode || s.b == kNoNode || s.c != kNoNode)
    return false;
  const JsNode &handler = ctx.node(s.b);
  if (handler.a != kNoNode && ctx.node(handler.a).kind != JsKind::Identifier)
    return false;
  for (const char *jump : {"return", "break", "continue", "yield", "arguments"})
    if (mentions_word(ctx, id, jump))
      return false;
  const auto block = ctx.list(ctx.node(s.a));
  return std::any_of(block.begin(), block.end(),
                     [&](NodeId b) { return statement_await(ctx, b).has_value(); });
}

// An if with an await of its own in a branch, none in its conditions, and nothing in it or
// after it that a continuation closure would change: no jump out, no `this`, no `arguments`.
bool is_if_await(const LoweringContext &ctx, std::span<const NodeId> from) {
  const NodeId id = from.front();
  const JsNode &s = ctx.node(id);
  if (s.kind != JsKind::IfStatement || !has_own_await(ctx, id))
    return false;
  for (NodeId at = id; at != kNoNode && ctx.node(at).kind == JsKind::IfStatement;
       at = ctx.node(at).c)
    if (has_own_await(ctx, ctx.node(at).a))
      return false;
  for (NodeId statement : from)
    for (const char *word : {"break", "continue", "yield", "arguments", "this", "super"})
      if (mentions_word(ctx, statement, word))
        return false;
  return true;
}

void lower_async_if(LoweringContext &ctx, NodeId id, std::string &out, const std::string &after);

// A continuation: the line that opens it (ending in its closure's `{`) and its body. Where an
// evaluated text may make names, the body is lowered on its own before it is placed: only then
// is it known which of those names it reads. Elsewhere it goes straight out after its line.
struct ApartBody {
  std::string open;
  std::string text;
  bool direct = false;
  bool at_root = false;
  std::size_t origins_mark = 0;
  std::size_t lines_mark = 0;
};

template <class F>
ApartBody lower_apart(LoweringContext &ctx, std::string &out, std::string open, F &&lower) {
  ApartBody b;
  if (!ctx.names_from_eval) {
    b.direct = true;
    emit_line(ctx, out, open);
    ++ctx.indent;
    lower(out);
    --ctx.indent;
    return b;
  }
  b.open = std::move(open);
  b.at_root = &out == ctx.root_output;
  b.origins_mark = ctx.line_origins.size();
  b.lines_mark = ctx.root_lines;
  if (b.at_root) {
    ctx.root_output = &b.text;
    ctx.root_lines = 0;
  }
  ++ctx.indent;
  lower(b.text);
  --ctx.indent;
  if (b.at_root) {
    ctx.root_output = &out;
    ctx.root_lines = b.lines_mark;
  }
  return b;
}

// A statement that leaves a Scrivel block no value of its own to give: a return, a throw, a
// declaration or a plain assignment; after any other the body must end in nothing.
bool gives_no_value(const LoweringContext &ctx, NodeId statement) {
  const JsNode &n = ctx.node(statement);
  switch (n.kind) {
  case JsKind::ReturnStatement:
  case JsKind::ThrowStatement:
  case JsKind::VariableDeclaration:
  case JsKind::FunctionDeclaration:
  case JsKind::EmptyStatement:
    return true;
  case JsKind::ExpressionStatement:
    return n.a != kNoNode && ctx.node(n.a).kind == JsKind::AssignmentExpression &&
           ctx.node(n.a).text == "=";
  default:
    return false;
  }
}

// The names read by name (`js_eval_var`, `js_eval_has`) in lowered text, each once.
void eval_read_names(const std::string &text, std::vector<std::string> &names) {
  for (std::string_view call : {"js_eval_var(\"", "js_eval_has(\""})
    for (std::size_t at = text.find(call); at != std::string::npos; at = text.find(call, at)) {
      at += call.size();
      const std::size_t end = text.find('"', at);
      if (end == std::string::npos)
        break;
      std::string name = text.substr(at, end - at);
      if (std::ranges::find(names, name) == names.end())
        names.push_back(std::move(name));
    }
}

// What follows an await runs when the function's frame is gone: the names an evaluated text
// may have made there, which the continuations read, are kept when the await is reached, and
// each continuation holds them.
std::vector<std::string> keep_eval_names(LoweringContext &ctx, std::string &out,
                                         std::initializer_list<const ApartBody *> bodies) {
  std::vector<std::string> names;
  if (!ctx.names_from_eval)
    return names;
  for (const ApartBody *b : bodies)
    eval_read_names(b->text, names);
  if (names.empty())
    return names;
  std::string list;
  for (const std::string &name : names)
    list += (list.empty() ? "" : ", ") + quote_script_string(name);
  emit_line(ctx, out, "let __eval_kept = js_eval_keep([" + list + "]);");
  return names;
}

// Opens a continuation lowered on its own and places its body.
void place_apart(LoweringContext &ctx, std::string &out, ApartBody &b, bool kept) {
  if (b.direct)
    return;
  emit_line(ctx, out, b.open);
  if (kept) {
    ++ctx.indent;
    emit_line(ctx, out, "let __eval_kept = __eval_kept;");
    --ctx.indent;
  }
  if (b.at_root) {
    for (std::size_t i = b.origins_mark; i < ctx.line_origins.size(); ++i)
      ctx.line_origins[i].first += ctx.root_lines;
    ctx.root_lines += static_cast<std::size_t>(std::ranges::count(b.text, '\n'));
  }
  out += b.text;
}

// The statements of an async body from the first await on: what follows an await runs as
// the awaited promise's reaction, after the code that called the function has gone on, as in
// JavaScript. A statement with an await this form cannot reach (inside a loop, a condition or
// an expression) starts a reaction of its own, in which that await waits where it stands: the
// caller still goes on first, though the statement's part before its await runs late.
// `tail` ends each way through the statements that reaches their end: the continuation of an
// if whose branch awaits.
void lower_async_statements(LoweringContext &ctx, std::span<const NodeId> statements,
                            std::string &out, const std::string &tail = {}) {
  std::size_t split = statements.size();
  bool nested = false;
  for (std::size_t i = 0; i < statements.size(); ++i) {
    if (statement_await(ctx, statements[i]) || is_try_await(ctx, statements[i]) ||
        is_if_await(ctx, statements.subspan(i))) {
      split = i;
      break;
    }
    if (has_own_await(ctx, statements[i])) {
      split = i;
      nested = true;
      break;
    }
  }
  const bool hoisted_later =
      split < statements.size() &&
      std::any_of(statements.begin() + split + 1, statements.end(), [&](NodeId s) {
        return ctx.node(s).kind == JsKind::FunctionDeclaration ||
               ctx.node(s).kind == JsKind::ClassDeclaration;
      });
  if (split == statements.size() || hoisted_later) {
    lower_statement_list(ctx, statements, out);
    if (!tail.empty())
      emit_line(ctx, out, tail);
    return;
  }
  lower_statement_list(ctx, statements.first(split), out);
  if (nested) {
    ApartBody body =
        lower_apart(ctx, out, "return js_promise_then(js_promise_resolve(()), |__awaited| {",
                    [&](std::string &text) {
                      ctx.bindings.emplace_back();
                      lower_statement_list(ctx, statements.subspan(split, 1), text);
                      lower_async_statements(ctx, statements.subspan(split + 1), text, tail);
                      ctx.bindings.pop_back();
                    });
    const bool kept = !keep_eval_names(ctx, out, {&body}).empty();
    place_apart(ctx, out, body, kept);
    emit_line(ctx, out, "});");
    return;
  }
  if (ctx.node(statements[split]).kind == JsKind::IfStatement) {
    // The branch runs now, up to its own await; what follows the if is a continuation the
    // branch calls at its end, at once or in the reaction to its await.
    std::string after = tail;
    if (split + 1 < statements.size()) {
      const std::string rest = temp_name(ctx, "rest");
      ApartBody body = lower_apart(ctx, out, "let " + rest + " = || {", [&](std::string &text) {
        ctx.bindings.emplace_back();
        lower_async_statements(ctx, statements.subspan(split + 1), text, tail);
        ctx.bindings.pop_back();
      });
      const bool kept = !keep_eval_names(ctx, out, {&body}).empty();
      place_apart(ctx, out, body, kept);
      emit_line(ctx, out, "};");
      after = "return " + rest + ".call();";
    }
    lower_async_if(ctx, statements[split], out, after);
    return;
  }
  if (is_try_await(ctx, statements[split])) {
    const JsNode &t = ctx.node(statements[split]);
    const JsNode &handler = ctx.node(t.b);
    ApartBody tried = lower_apart(ctx, out, "return js_promise_then(js_promise_catch(js_async(|| {",
                                  [&](std::string &text) {
                                    ctx.function_scopes.emplace_back();
                                    lower_async_statements(ctx, ctx.list(ctx.node(t.a)), text);
                                    ctx.function_scopes.pop_back();
                                  });
    std::string param = "__caught";
    auto &caught = ctx.bindings.emplace_back();
    ctx.function_scopes.emplace_back();
    if (handler.a != kNoNode) {
      declare_name(ctx, ctx.node(handler.a).text);
      caught[ctx.node(handler.a).text] = false;
      param = script_identifier(ctx.node(handler.a).text);
    }
    ApartBody handled = lower_apart(ctx, out, "}), |" + param + "| {", [&](std::string &text) {
      if (handler.b != kNoNode)
        lower_async_statements(ctx, ctx.list(ctx.node(handler.b)), text);
    });
    ctx.function_scopes.pop_back();
    ctx.bindings.pop_back();
    ApartBody after = lower_apart(ctx, out, "}), |__awaited| {", [&](std::string &text) {
      lower_async_statements(ctx, statements.subspan(split + 1), text, tail);
    });
    const bool kept = !keep_eval_names(ctx, out, {&tried, &handled, &after}).empty();
    place_apart(ctx, out, tried, kept);
    place_apart(ctx, out, handled, kept);
    place_apart(ctx, out, after, kept);
    emit_line(ctx, out, "});");
    return;
  }
  const StatementAwait a = *statement_await(ctx, statements[split]);
  const std::string open = "return js_promise_then(js_promise_resolve(" +
                           lower_expression(ctx, a.argument) + "), |__awaited| {";
  ApartBody body = lower_apart(ctx, out, open, [&](std::string &text) {
    auto &bound = ctx.bindings.emplace_back();
    if (a.returns) {
      emit_line(ctx, text, "return __awaited;");
    } else {
      if (a.pattern != kNoNode) {
        const JsNode &declaration = ctx.node(statements[split]);
        for (const std::string &name : collect_pattern_bindings(ctx, a.pattern)) {
          declare_name(ctx, name);
          bound[name] = declaration.text == "const";
        }
        const NameSet none;
        const NameSet &predeclared =
            a.declares_var && !ctx.block_scopes.empty() ? ctx.block_scopes.back() : none;
        lower_binding_pattern(ctx, a.pattern, std::string("__awaited"), predeclared, text);
      }
      lower_async_statements(ctx, statements.subspan(split + 1), text, tail);
    }
    ctx.bindings.pop_back();
  });
  const bool kept = !keep_eval_names(ctx, out, {&body}).empty();
  place_apart(ctx, out, body, kept);
  emit_line(ctx, out, "});");
}

// if ... else if ... else with a branch that awaits: each branch as async statements of its
// own, ending with `after`.
void lower_async_if(LoweringContext &ctx, NodeId id, std::string &out, const std::string &after) {
  auto branch = [&](NodeId body) {
    ++ctx.indent;
    ctx.bindings.emplace_back();
    if (body == kNoNode)
      lower_async_statements(ctx, {}, out, after);
    else if (ctx.node(body).kind == JsKind::BlockStatement)
      lower_async_statements(ctx, ctx.list(ctx.node(body)), out, after);
    else
      lower_async_statements(ctx, std::span<const NodeId>(&body, 1), out, after);
    ctx.bindings.pop_back();
    --ctx.indent;
  };
  const JsNode &first = ctx.node(id);
  emit_line(ctx, out, "if " + lower_condition(ctx, first.a) + " {");
  branch(first.b);
  NodeId alternate = first.c;
  while (alternate != kNoNode && ctx.node(alternate).kind == JsKind::IfStatement) {
    const JsNode &n = ctx.node(alternate);
    emit_line(ctx, out, "} else if " + lower_condition(ctx, n.a) + " {");
    branch(n.b);
    alternate = n.c;
  }
  emit_line(ctx, out, "} else {");
  branch(alternate);
  emit_line(ctx, out, "}");
}

// An async body: a block scope whose statements run up to the first await.
void lower_async_body(LoweringContext &ctx, std::span<const NodeId> statements, std::string &out) {
  ctx.block_scopes.push_back(declare_block_vars(ctx, statements, out));
  lower_async_statements(ctx, statements, out);
  ctx.block_scopes.pop_back();
}

} // namespace

std::string lower_this(LoweringContext &ctx) {
  if (ctx.this_stack.empty())
    return "()";
  ThisContext &top = ctx.this_stack.back();
  if (top.closure_depth > 0) {
    top.uses_this = true;
    return "__this";
  }
  return "this";
}

LoweredParameters lower_parameters(LoweringContext &ctx, std::span<const NodeId> params) {
  LoweredParameters result;
  std::string prologue;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < params.size(); ++i) {
    const JsNode &p = ctx.node(params[i]);
    NodeId pattern = params[i];
    NodeId default_value = kNoNode;
    if (p.kind == JsKind::AssignmentPattern) {
      pattern = p.a;
      default_value = p.b;
    }
    if (pattern == kNoNode)
      continue;
    const JsNode &target = ctx.node(pattern);
    if (target.kind == JsKind::Identifier) {
      declare_name(ctx, target.text);
      const std::string name = script_identifier(target.text);
      names.push_back(name);
      if (default_value != kNoNode)
        emit_line(ctx, prologue,
                  fmt::format("let {0} = if {0} != () {{ {0} }} else {{ {1} }};", name,
                              lower_expression(ctx, default_value)));
    } else if (target.kind == JsKind::RestElement) {
      const NodeId argument = target.a;
      if (argument != kNoNode && ctx.node(argument).kind == JsKind::Identifier) {
        declare_name(ctx, ctx.node(argument).text);
        const std::string name = script_identifier(ctx.node(argument).text);
        names.push_back("__rest_" + name);
        emit_line(ctx, prologue, fmt::format("let {0} = __rest_{0};", name));
      } else {
        names.push_back("__rest_args");
        const NameSet none;
        lower_binding_pattern(ctx, argument, std::string("__rest_args"), none, prologue);
      }
    } else {
      const std::string name = "__param" + std::to_string(i);
      names.push_back(name);
      const std::string source = default_value == kNoNode
                                     ? name
                                     : fmt::format("(if {0} != () {{ {0} }} else {{ {1} }})", name,
                                                   lower_expression(ctx, default_value));
      const NameSet none;
      lower_binding_pattern(ctx, pattern, source, none, prologue);
    }
  }
  for (std::size_t i = 0; i < names.size(); ++i)
    result.list += (i == 0 ? "" : ", ") + names[i];
  result.names = std::move(names);
  result.prologue = split_lines(prologue);
  return result;
}

std::string lower_named_value(LoweringContext &ctx, NodeId value, std::string_view name) {
  const JsKind kind = ctx.node(value).kind;
  if (kind == JsKind::FunctionExpression || kind == JsKind::ArrowFunctionExpression)
    ctx.function_name_hint = name;
  std::string text = lower_expression(ctx, value);
  ctx.function_name_hint.clear();
  return text;
}

// ", TEXT": the function's source as written, which String(f) gives, where the script may
// read it.
static std::string function_text_argument(const LoweringContext &ctx, const JsNode &n) {
  if (!ctx.functions_keep_text || n.end > ctx.source.size() || n.start >= n.end)
    return {};
  return ", " + quote_script_string(ctx.source.substr(n.start, n.end - n.start));
}

std::string lower_function_value(LoweringContext &ctx, NodeId id) {
  const JsNode &n = ctx.node(id);
  std::string name = std::move(ctx.function_name_hint);
  ctx.function_name_hint.clear();
  const bool own_name = n.a != kNoNode && ctx.node(n.a).kind == JsKind::Identifier;
  if (own_name)
    name = ctx.node(n.a).text;
  if (own_name && n.kind == JsKind::FunctionExpression) {
    // A named function expression sees its own name (recursion, a timer that re-arms
    // itself), bound only inside its body. The function is handed an array that holds it,
    // curried, not captured: the run's collector frees that cycle as it frees objects'.
    ctx.function_scopes.emplace_back();
    declare_name(ctx, name);
    ctx.bindings.push_back({{name, false}});
    const std::string closure = lower_unnamed_function(ctx, id);
    ctx.bindings.pop_back();
    ctx.function_scopes.pop_back();
    const std::string own = script_identifier(name);
    const std::size_t bar = closure.find('|', 1);
    const std::string list = closure.substr(1, bar - 1);
    return fmt::format("{{ let __self = [()]; __self[0] = js_named_fn({0}, (|__self{1}{2}| {{ "
                       "let {3} = __self[0];{4} }}).curry(__self){5}); __self[0] }}",
                       quote_script_string(name), list.empty() ? "" : ", ", list, own,
                       closure.substr(bar + 1), function_text_argument(ctx, n));
  }
  std::string value = lower_unnamed_function(ctx, id);
  const std::string text = function_text_argument(ctx, n);
  if (name.empty() && text.empty())
    return value;
  return "js_named_fn(" + quote_script_string(name) + ", " + value + text + ")";
}

std::string lower_unnamed_function(LoweringContext &ctx, NodeId id) {
  const JsNode &n = ctx.node(id);
  if (n.b == kNoNode) {
    ctx.function_scopes.emplace_back();
    const LoweredParameters params = lower_parameters(ctx, ctx.list(n));
    ctx.function_scopes.pop_back();
    return "|" + params.list + "| ()";
  }
  return lower_closure(ctx, ctx.list(n), n.b, n.has(js::flag::expression_body),
                       n.kind == JsKind::ArrowFunctionExpression, n.has(js::flag::async),
                       n.has(js::flag::generator));
}

std::string lower_closure(LoweringContext &ctx, std::span<const NodeId> params, NodeId body,
                          bool body_is_expression, bool is_arrow, bool is_async,
                          bool is_generator) {
  ctx.function_scopes.emplace_back();
  if (is_arrow) {
    if (!ctx.this_stack.empty())
      ++ctx.this_stack.back().closure_depth;
  } else {
    ctx.this_stack.push_back({});
  }
  const bool wrapped = is_async || is_generator;
  if (wrapped && !ctx.this_stack.empty())
    ++ctx.this_stack.back().closure_depth;
  ctx.generator_stack.push_back(is_generator);
  std::optional<FunctionBoundary> boundary(std::in_place, ctx);
  const std::uint32_t saved_indent = ctx.indent;
  ++ctx.indent;

  auto &own = ctx.bindings.emplace_back();
  for (NodeId p : params)
    for (const std::string &name : collect_pattern_bindings(ctx, p))
      own[name] = false;
  if (!body_is_expression) {
    std::vector<std::string> vars;
    for (NodeId s : ctx.list(ctx.node(body)))
      collect_var_names(ctx, s, vars);
    for (const std::string &name : vars)
      own[name] = false;
  }
  const LoweredParameters lowered = lower_parameters(ctx, params);
  std::string text;
  if (body_is_expression) {
    text = is_expect_chain(ctx, body) ? lower_assertion_statement(ctx, body)
                                      : lower_expression(ctx, body);
  } else {
    const auto statements = ctx.list(ctx.node(body));
    const JsNode *only = statements.size() == 1 ? &ctx.node(statements[0]) : nullptr;
    if (only != nullptr && only->kind == JsKind::ExpressionStatement && only->a != kNoNode &&
        !is_expect_chain(ctx, only->a)) {
      // A Scrivel block gives its last statement's value; a JavaScript body without a
      // return gives undefined (an assignment is already nothing).
      text = "{ " + lower_expression(ctx, only->a) +
             (gives_no_value(ctx, statements[0]) ? " }" : "; () }");
    } else if (only != nullptr && only->kind == JsKind::ReturnStatement && only->a != kNoNode) {
      text = lower_expression(ctx, only->a);
    } else {
      std::string lines;
      if (is_async && !is_generator)
        lower_async_body(ctx, statements, lines);
      else
        lower_block_scope(ctx, statements, lines);
      if (!(is_async && !is_generator) && !statements.empty() &&
          !gives_no_value(ctx, statements.back()))
        emit_line(ctx, lines, "()");
      text = "{\n" + lines + indentation(saved_indent) + "}";
    }
  }

  ctx.bindings.pop_back();
  boundary.reset();
  ctx.indent = saved_indent;
  ctx.generator_stack.pop_back();
  if (wrapped && !ctx.this_stack.empty())
    --ctx.this_stack.back().closure_depth;
  bool capture = false;
  bool uses_arguments = false;
  if (is_arrow) {
    if (!ctx.this_stack.empty())
      --ctx.this_stack.back().closure_depth;
  } else {
    capture = ctx.this_stack.back().uses_this;
    uses_arguments = ctx.this_stack.back().uses_arguments;
    ctx.this_stack.pop_back();
  }
  ctx.function_scopes.pop_back();

  if (is_generator)
    text = "{ let __gen = []; js_generator(|| " + text + ", || __gen) }";
  else if (is_async)
    text = "js_async(|| " + text + ")";
  std::vector<std::string> preamble;
  if (capture)
    preamble.push_back("let __this = (); try { __this = this; } catch {}");
  std::string list = lowered.list;
  if (uses_arguments) {
    // A function that reads `arguments` takes every argument as one list, so that the list
    // holds exactly what the call passed; its parameters are read back out of it.
    list = "__rest_arguments";
    preamble.push_back("let arguments = __rest_arguments;");
    for (std::size_t i = 0; i < lowered.names.size(); ++i) {
      const std::string &name = lowered.names[i];
      preamble.push_back(
          name.starts_with("__rest_")
              ? fmt::format("let {} = js_slice(arguments, \"slice\", {}, ());", name, i)
              : fmt::format("let {} = js_read(arguments, [{}], 1);", name, i));
    }
  }
  preamble.insert(preamble.end(), lowered.prologue.begin(), lowered.prologue.end());
  if (preamble.empty())
    return "|" + list + "| " + text;
  std::string joined;
  for (std::size_t i = 0; i < preamble.size(); ++i)
    joined += (i == 0 ? "" : " ") + preamble[i];
  return "|" + list + "| { " + joined + " " + text + " }";
}

} // namespace selvor::bruno_script
