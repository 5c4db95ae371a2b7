/*
 * Answers questions about a JavaScript syntax tree (name paths, assertion chains, boolean results,
 * bound names, static keys), and turns regex sources and number literals into plain text. The tree
 * functions read nodes through the LoweringContext and return values, except the var collector,
 * which appends to the caller's list. Children sit in a node's a, b, c and d slots, where
 * js::kNoNode marks an empty one that must not be looked up. An empty path, nullopt or false tells
 * the caller that the shape was not recognised.
 */
#include "script/translate/lowering/emitters.h"

#include "domain/text/ascii.h"

#include <double-conversion/double-conversion.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ranges>

namespace selvor::bruno_script {

// Calls, parentheses and chain wrappers add no name, so a.b().c gives a, b, c. A computed link
// ends the path and drops what lies inside it: a[0].b gives b alone and a[0] gives nothing. The
// first name is therefore not necessarily the root of the expression.
std::vector<std::string> member_path(const LoweringContext &ctx, NodeId id) {
  // Built from the outermost link inwards, then reversed.
  std::vector<std::string> reversed;
  while (id != js::kNoNode) {
    const JsNode &n = ctx.node(id);
    if (n.kind == JsKind::Identifier) {
      reversed.push_back(n.text);
      break;
    }
    if (n.kind == JsKind::MemberExpression && !n.has(js::flag::computed) && n.b != js::kNoNode &&
        ctx.node(n.b).kind == JsKind::Identifier) {
      reversed.push_back(ctx.node(n.b).text);
      const NodeId object = n.a;
      // The recursive result runs root first while this list runs outermost first, hence the flip
      // before appending. For a.b.c the list becomes c, b, a, and the final reverse restores
      // source order.
      std::vector<std::string> inner =
          object == js::kNoNode ? std::vector<std::string>{} : member_path(ctx, object);
      // o.p where o has no path is p alone.
      std::reverse(inner.begin(), inner.end());
      reversed.insert(reversed.end(), inner.begin(), inner.end());
      break;
    }
    if (n.kind == JsKind::CallExpression || n.kind == JsKind::ParenthesizedExpression ||
        n.kind == JsKind::ChainExpression) {
      id = n.a;
      continue;
    }
    break;
  }
  std::reverse(reversed.begin(), reversed.end());
  return reversed;
}

namespace {

// The names a chain begins with, up to its first computed member: expect(x)[k].equal(1)
// begins with expect, so it is still an expect chain (one that cannot be translated).
std::vector<std::string> leading_names(const LoweringContext &ctx, NodeId id) {
  // Collects the links down to the root, then reads names back from the root. A root that is not
  // an identifier, as in (f || g).x, gives no names. At a computed link the names nearer the root
  // are kept, where member_path keeps the outer ones.
  std::vector<NodeId> links;
  while (id != js::kNoNode) {
    const JsNode &n = ctx.node(id);
    links.push_back(id);
    if (n.kind == JsKind::Identifier)
      break;
    if (n.kind != JsKind::MemberExpression && n.kind != JsKind::CallExpression &&
        n.kind != JsKind::ParenthesizedExpression && n.kind != JsKind::ChainExpression)
      return {};
    id = n.a;
  }
  std::reverse(links.begin(), links.end());
  std::vector<std::string> names;
  for (NodeId link : links) {
    const JsNode &n = ctx.node(link);
    if (n.kind == JsKind::Identifier) {
      names.push_back(n.text);
    } else if (n.kind == JsKind::MemberExpression) {
      if (n.has(js::flag::computed) || n.b == js::kNoNode ||
          ctx.node(n.b).kind != JsKind::Identifier)
        break;
      names.push_back(ctx.node(n.b).text);
    }
  }
  return names;
}

} // namespace

bool is_expect_chain(const LoweringContext &ctx, NodeId id) {
  const std::vector<std::string> path = leading_names(ctx, id);
  if (path.empty())
    return false;
  if (path[0] == "expect")
    return true;
  if (!ctx.postman_mode || path[0] != "pm" || path.size() < 2)
    return false;
  if (path[1] == "expect")
    return true;
  // Four names are needed: pm.response.to.be counts as an assertion, pm.response.to alone does
  // not.
  return path.size() > 3 && (path[1] == "request" || path[1] == "response") && path[2] == "to";
}

// True means the node's shape or last name points to a boolean. False also covers what cannot be
// told from the tree, such as a plain variable, so it is no proof of another type.
bool is_boolean_expression(const LoweringContext &ctx, NodeId id) {
  for (;;) {
    if (id == js::kNoNode)
      return false;
    const JsNode &n = ctx.node(id);
    switch (n.kind) {
    case JsKind::BooleanLiteral:
      return true;
    case JsKind::BinaryExpression: {
      static constexpr std::string_view ops[] = {"==", "!=", "===", "!==", "<",
                                                 "<=", ">",  ">=",  "in",  "instanceof"};
      return std::find(std::begin(ops), std::end(ops), n.text) != std::end(ops);
    }
    case JsKind::CallExpression:
    case JsKind::MemberExpression: {
      if (n.kind == JsKind::MemberExpression && n.has(js::flag::computed))
        return false;
      // An assertion chain is an object (truthy), never a boolean: `expect(a).to.x && ...`.
      if (is_expect_chain(ctx, id))
        return false;
      const std::vector<std::string> path = member_path(ctx, id);
      return !path.empty() &&
             (path.back() == "has" || path.back() == "isArray" || path.back() == "includes");
    }
    case JsKind::LogicalExpression:
      // && and || hand back one of their operands, so both sides must qualify: a < b && c is
      // refused because c may hold any value.
      if (n.text == "??")
        return false;
      return is_boolean_expression(ctx, n.a) && is_boolean_expression(ctx, n.b);
    case JsKind::ParenthesizedExpression:
      id = n.a;
      continue;
    case JsKind::UnaryExpression:
      return n.text == "!";
    default:
      return false;
    }
  }
}

// Returns the one text a pattern stands for, or nullopt once a part could mean anything else. The
// source a\.b gives a.b, a bare dot is refused, and \d is refused because d is not in the
// escapable set. An empty source gives an empty string, not nullopt.
std::optional<std::string> regex_source_literal(std::string_view source) {
  static constexpr std::string_view special = "$()*+.?[]^{|}";
  static constexpr std::string_view escapable = "$()*+-./?[\\]^{|}";
  std::string out;
  for (std::size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (c == '\\') {
      // The length test must come first: a backslash at the very end has no next character to
      // read.
      if (i + 1 >= source.size() || escapable.find(source[i + 1]) == std::string_view::npos)
        return std::nullopt;
      out += source[++i];
    } else if (special.find(c) != std::string_view::npos) {
      return std::nullopt;
    } else {
      out += c;
    }
  }
  return out;
}

// For {x: a, y: [b = 1, ...c]} the result is a, b, c. A property key binds nothing, so its value
// slot is followed, and a default is dropped by stepping to the target it belongs to. Repeated
// names are kept.
std::vector<std::string> collect_pattern_bindings(const LoweringContext &ctx, NodeId id) {
  std::vector<std::string> names;
  std::vector<NodeId> pending{id};
  // Depth-first in pattern order: children are pushed in reverse.
  while (!pending.empty()) {
    NodeId cur = pending.back();
    pending.pop_back();
    while (cur != js::kNoNode && ctx.node(cur).kind == JsKind::AssignmentPattern)
      cur = ctx.node(cur).a;
    if (cur == js::kNoNode)
      continue;
    const JsNode &n = ctx.node(cur);
    switch (n.kind) {
    case JsKind::Identifier:
      names.push_back(n.text);
      break;
    case JsKind::ObjectPattern:
    case JsKind::ArrayPattern: {
      const auto items = ctx.list(n);
      for (const NodeId item_id : std::views::reverse(items)) {
        const JsNode &item = ctx.node(item_id);
        if (item.kind == JsKind::Elision)
          continue;
        if (item.kind == JsKind::Property)
          pending.push_back(item.b);
        else
          pending.push_back(item_id);
      }
      break;
    }
    case JsKind::RestElement:
      pending.push_back(n.a);
      break;
    default:
      break;
    }
  }
  return names;
}

// A var belongs to the whole function, so nested statements are searched too. let and const stay
// in their block and are skipped. A nested function falls to the default case, since its vars are
// its own. Nothing is deduplicated: two declarations of x append x twice.
void collect_var_names(const LoweringContext &ctx, NodeId id, std::vector<std::string> &names) {
  if (id == js::kNoNode)
    return;
  const JsNode &n = ctx.node(id);
  switch (n.kind) {
  case JsKind::BlockStatement:
    for (NodeId s : ctx.list(n))
      collect_var_names(ctx, s, names);
    break;
  case JsKind::DoWhileStatement:
  case JsKind::WhileStatement:
    collect_var_names(ctx, n.b, names);
    break;
  case JsKind::LabeledStatement:
    collect_var_names(ctx, n.b, names);
    break;
  case JsKind::ForInStatement:
  case JsKind::ForOfStatement:
    collect_var_names(ctx, n.d, names);
    break;
  case JsKind::ForStatement:
    if (n.a != js::kNoNode && ctx.node(n.a).kind == JsKind::VariableDeclaration)
      collect_var_names(ctx, n.a, names);
    collect_var_names(ctx, n.d, names);
    break;
  case JsKind::IfStatement:
    collect_var_names(ctx, n.b, names);
    collect_var_names(ctx, n.c, names);
    break;
  case JsKind::SwitchStatement:
    // A switch lists its cases and each case lists its own statements, hence two levels.
    for (NodeId c : ctx.list(n))
      for (NodeId s : ctx.list(ctx.node(c)))
        collect_var_names(ctx, s, names);
    break;
  case JsKind::TryStatement:
    collect_var_names(ctx, n.a, names);
    // try/finally has no handler, so the slot is tested before the handler's body is read from it.
    // The catch parameter is no var and is left out.
    if (n.b != js::kNoNode)
      collect_var_names(ctx, ctx.node(n.b).b, names);
    collect_var_names(ctx, n.c, names);
    break;
  case JsKind::VariableDeclaration:
    if (n.text == "var")
      for (NodeId d : ctx.list(n)) {
        const auto bound = collect_pattern_bindings(ctx, ctx.node(d).a);
        names.insert(names.end(), bound.begin(), bound.end());
      }
    break;
  default:
    break;
  }
}

NodeId unparenthesized(const LoweringContext &ctx, NodeId id) {
  while (id != js::kNoNode && ctx.node(id).kind == JsKind::ParenthesizedExpression)
    id = ctx.node(id).a;
  return id;
}

// Only a direct call with a string literal counts, as in require("lodash"). With a variable as the
// argument the module cannot be named from the tree, so the result is nullopt. Further arguments
// are ignored.
std::optional<std::string> require_call_module(const LoweringContext &ctx, NodeId id) {
  if (id == js::kNoNode)
    return std::nullopt;
  const JsNode &n = ctx.node(id);
  if (n.kind != JsKind::CallExpression || n.a == js::kNoNode)
    return std::nullopt;
  const JsNode &callee = ctx.node(n.a);
  if (callee.kind != JsKind::Identifier || callee.text != "require")
    return std::nullopt;
  const auto args = ctx.list(n);
  if (args.empty() || ctx.node(args[0]).kind != JsKind::StringLiteral)
    return std::nullopt;
  return ctx.node(args[0]).text;
}

std::optional<std::string> static_key_name(const LoweringContext &ctx, const JsNode &property) {
  if (property.a == js::kNoNode)
    return std::nullopt;
  const JsNode &key = ctx.node(property.a);
  // Literal keys are tested before the computed flag matters: {["a"]: 1} has the fixed key a,
  // while {[a]: 1} depends on a run-time value and gives nullopt.
  if (key.kind == JsKind::StringLiteral)
    return key.text;
  // JavaScript names a numeric key by its value, so 0x10 and 16 must both give 16.
  if (key.kind == JsKind::NumberLiteral)
    return number_text(key.text);
  if (key.kind == JsKind::Identifier && !property.has(js::flag::computed))
    return key.text;
  return std::nullopt;
}

namespace {

double parse_js_number(std::string_view raw) {
  // Separators go first, because strtod would stop at the underscore and read 1_000 as 1.
  std::string digits;
  for (char c : raw)
    if (c != '_')
      digits += c;
  // Skips the two prefix characters, then accumulates: 0x1F goes 1, then 1 * 16 + 15 = 31.
  auto radix = [&](int base) {
    double v = 0;
    for (std::size_t i = 2; i < digits.size(); ++i) {
      const int d = hex_digit_value(digits[i]);
      v = v * base + d;
    }
    return v;
  };
  if (digits.size() > 2 && digits[0] == '0') {
    const char p = ascii_lower(digits[1]);
    if (p == 'x')
      return radix(16);
    if (p == 'o')
      return radix(8);
    if (p == 'b')
      return radix(2);
  }
  // Legacy octal (017) when every digit is below 8.
  if (digits.size() > 1 && digits[0] == '0' &&
      std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
    // 017 goes 0, 1, 15. A literal such as 089 or 0.5 fails the digit test above and is read as
    // decimal.
    double v = 0;
    for (char c : digits)
      v = v * 8 + (c - '0');
    return v;
  }
  return std::strtod(digits.c_str(), nullptr);
}

} // namespace

std::string number_text(std::string_view raw) {
  const double value = parse_js_number(raw);
  // A literal too large for a double, such as 1e400, arrives here as infinity and has no digits to
  // print, so an expression stands in for it.
  if (std::isinf(value))
    return "js_number_constant(\"POSITIVE_INFINITY\")";
  if (std::isnan(value))
    return "js_number_constant(\"NaN\")";
  // The limits -400 and 400 lie outside the exponents a double can have, so no finite value is
  // printed with an e. The longest results run to a few hundred characters, which the buffer has
  // to hold.
  const double_conversion::DoubleToStringConverter converter(
      double_conversion::DoubleToStringConverter::NO_FLAGS, "Infinity", "NaN", 'e', -400, 400, 0,
      0);
  char buffer[1024];
  double_conversion::StringBuilder builder(buffer, sizeof buffer);
  converter.ToShortest(value, &builder);
  std::string text(builder.Finalize());
  // Whole numbers beyond the integer range stay floats, which Scrivel can read.
  if (text.find('.') == std::string::npos && std::fabs(value) >= 9.2e18)
    text += ".0";
  return text;
}

} // namespace selvor::bruno_script
