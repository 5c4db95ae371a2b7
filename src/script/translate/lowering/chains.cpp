#include "script/translate/lowering/emitters.h"

#include <algorithm>

// Optional chains (a?.b.c, f?.()): each link as JavaScript reads it, a nullish link ending the
// chain with undefined.
namespace selvor::bruno_script {

using js::kNoNode;
namespace flag = js::flag;

namespace {

// One member link of an optional chain read from the object text: `this`'s own properties and
// private names directly, every other the JavaScript way.
std::string chain_read(LoweringContext &ctx, const std::string &object, const JsNode &link) {
  const JsNode &property = ctx.node(link.b);
  if (link.has(flag::computed))
    return js_read_text(object, lower_expression(ctx, link.b), 1);
  if (property.kind == JsKind::PrivateIdentifier)
    return object + ".__js_priv_" + property.text;
  if (object == "this" || object == "__this" || ctx.getter_names.contains(property.text))
    return ctx.getter_names.contains(property.text)
               ? "js_get(" + object + ", " + quote_script_string(property.text) + ")"
               : object + member_suffix(property_name(property.text));
  if (property.text == "length")
    return "js_length(" + object + ")";
  return js_read_text(object, quote_script_string(property_name(property.text)), 0);
}

// Whether a link of the chain or one before it is optional: the links before the first optional
// one are plain JavaScript and lower as such (a method call keeps its receiver).
bool has_optional_link(const LoweringContext &ctx, NodeId id) {
  for (NodeId at = id; at != kNoNode; at = ctx.node(at).a) {
    const JsNode &n = ctx.node(at);
    if (n.kind != JsKind::MemberExpression && n.kind != JsKind::CallExpression)
      return false;
    if (n.has(flag::optional))
      return true;
  }
  return false;
}

} // namespace

// A chain with several optional links as one block that walks the links in turn: its nesting
// stays the same however long the chain (Scrivel bounds nesting), and a nullish link ends the
// whole chain with undefined, as JavaScript's does.
std::optional<std::string> lower_flat_chain(LoweringContext &ctx, NodeId id) {
  std::vector<NodeId> links;
  NodeId at = id;
  while (at != kNoNode && (ctx.node(at).kind == JsKind::MemberExpression ||
                           ctx.node(at).kind == JsKind::CallExpression)) {
    links.push_back(at);
    at = ctx.node(at).a;
  }
  // The links before the first optional one lower as plain JavaScript.
  while (!links.empty() && !ctx.node(links.back()).has(flag::optional)) {
    at = links.back();
    links.pop_back();
  }
  const auto optional_links = std::count_if(
      links.begin(), links.end(), [&](NodeId l) { return ctx.node(l).has(flag::optional); });
  // One optional link on the outside needs no block: nothing follows it.
  if (optional_links == 0 || at == kNoNode ||
      (optional_links == 1 && ctx.node(links.front()).has(flag::optional)))
    return std::nullopt;
  std::reverse(links.begin(), links.end());
  auto args_of = [&](const JsNode &call) {
    std::string args;
    for (NodeId a : ctx.list(call))
      if (ctx.node(a).kind != JsKind::SpreadElement)
        args += (args.empty() ? "" : ", ") + lower_expression(ctx, a);
    return args;
  };
  std::string out = "({ let __o = " + lower_expression(ctx, at) + "; let __n = false;";
  for (std::size_t i = 0; i < links.size(); ++i) {
    const JsNode &link = ctx.node(links[i]);
    if (link.has(flag::optional))
      out += " if !__n && js_nullish(__o) { __n = true; }";
    std::string step;
    if (link.kind == JsKind::CallExpression) {
      step = "js_call(__o, [" + args_of(link) + "])";
    } else {
      if (link.b == kNoNode ||
          (!link.has(flag::computed) && ctx.node(link.b).kind == JsKind::PrivateIdentifier))
        return std::nullopt;
      const std::string access = link.has(flag::computed)
                                     ? "[" + lower_expression(ctx, link.b) + "]"
                                     : member_suffix(property_name(ctx.node(link.b).text));
      // A method call keeps its receiver.
      if (i + 1 < links.size() && ctx.node(links[i + 1]).kind == JsKind::CallExpression &&
          !ctx.node(links[i + 1]).has(flag::optional) && access.starts_with('.')) {
        const std::string args = args_of(ctx.node(links[i + 1]));
        // toString() as a plain call lowers it: every value has one (res.getBody()?.toString()).
        if (access == ".toString" && args.empty()) {
          step = "js_to_string(__o)";
        } else {
          step = "__o";
          step += access;
          step += "(" + args + ")";
        }
        ++i;
      } else {
        step = chain_read(ctx, "__o", link);
      }
    }
    out += " if !__n { __o = " + step + "; }";
  }
  return out + " if __n { () } else { __o } })";
}

std::string lower_chain_element(LoweringContext &ctx, NodeId id) {
  const NestingGuard guard(ctx);
  const JsNode &n = ctx.node(id);
  if (guard.too_deep())
    return unsupported_expression(ctx, span_of(n));
  auto part = [&](NodeId p) {
    if (p == kNoNode)
      return std::string("()");
    const JsKind k = ctx.node(p).kind;
    return (k == JsKind::MemberExpression || k == JsKind::CallExpression) &&
                   has_optional_link(ctx, p)
               ? lower_chain_element(ctx, p)
               : lower_expression(ctx, p);
  };
  if (n.kind == JsKind::CallExpression) {
    std::string args;
    for (NodeId a : ctx.list(n))
      if (ctx.node(a).kind != JsKind::SpreadElement)
        args += (args.empty() ? "" : ", ") + lower_expression(ctx, a);
    if (n.has(flag::optional))
      return "({ let __f = " + part(n.a) + "; if !js_nullish(__f) { js_call(__f, [" + args +
             "]) } else { () } })";
    const JsNode &member = ctx.node(n.a);
    // A method after an optional link keeps its receiver: a?.b() is undefined where a is.
    if (member.kind == JsKind::MemberExpression && !member.has(flag::computed) &&
        member.b != kNoNode && ctx.node(member.b).kind == JsKind::Identifier) {
      const std::string call =
          "__o" + member_suffix(property_name(ctx.node(member.b).text)) + "(" + args + ")";
      const std::string object = part(member.a);
      return member.has(flag::optional) ? "({ let __o = " + object + "; if !js_nullish(__o) { " +
                                              call + " } else { () } })"
                                        : "({ let __o = " + object + "; " + call + " })";
    }
    const std::string callee = part(n.a);
    if (ctx.node(n.a).kind == JsKind::Identifier)
      return callee + "(" + args + ")";
    return "js_call(" + callee + ", [" + args + "])";
  }
  if (n.kind == JsKind::MemberExpression && n.b != kNoNode) {
    const JsNode &property = ctx.node(n.b);
    if (!n.has(flag::computed) && property.kind == JsKind::PrivateIdentifier)
      return unsupported_expression(ctx, span_of(n));
    const std::string o = part(n.a);
    if (n.has(flag::optional))
      return "({ let __o = " + o + "; if !js_nullish(__o) { " + chain_read(ctx, "__o", n) +
             " } else { () } })";
    return chain_read(ctx, o, n);
  }
  return unsupported_expression(ctx, span_of(n));
}

} // namespace selvor::bruno_script
