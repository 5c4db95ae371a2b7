/*
 * Builds Scrivel text for tests, argument lists and assignment targets, where JavaScript's meaning
 * needs more than a plain translation of the expression. The path builder recurses through member
 * accesses and hands anything it cannot treat as a path to lower_expression; the accessor check
 * reuses it for the object part. Two small helpers answer questions about global names and regular
 * expression flags.
 */
#include "script/translate/lowering/emitters.h"

#include <fmt/format.h>

namespace selvor::bruno_script {

using js::kNoNode;

std::string lower_condition(LoweringContext &ctx, NodeId id) {
  if (id != kNoNode && ctx.node(id).kind == JsKind::AssignmentExpression) {
    // if (a = b): the assignment, then its value tested; Scrivel's assignment is a statement.
    ctx.assignment_as_value = true;
    const std::string text = lower_expression(ctx, id);
    // The flag lives in the shared context, so it is cleared before any other expression is
    // lowered.
    ctx.assignment_as_value = false;
    return "js_truthy(" + text + ")";
  }
  if (is_boolean_expression(ctx, id))
    return lower_expression(ctx, id);
  const std::string text = lower_expression(ctx, id);
  // A variable read is recognised by how its lowered text begins and is compared with the empty
  // string: get_var("a") gives get_var("a") != "".
  for (std::string_view read : {"get_var(", "get_env_var(", "get_collection_var(",
                                "get_global_var(", "get_folder_var(", "get_request_var("})
    if (text.starts_with(read))
      return text + " != \"\"";
  return "js_truthy(" + text + ")";
}

std::string lower_argument_array(LoweringContext &ctx, std::span<const NodeId> args) {
  bool spread = false;
  for (NodeId a : args)
    spread = spread || ctx.node(a).kind == JsKind::SpreadElement;
  if (!spread) {
    std::string out = "[";
    for (std::size_t i = 0; i < args.size(); ++i)
      out += (i == 0 ? "" : ", ") + lower_expression(ctx, args[i]);
    return out + "]";
  }
  // Nested calls keep the arguments in order: (1, ...b) becomes js_array_extend(js_array_push([],
  // 1), b).
  std::string acc = "[]";
  for (NodeId a : args) {
    const JsNode &n = ctx.node(a);
    if (n.kind == JsKind::SpreadElement)
      acc = fmt::format("js_array_extend({}, {})", acc, lower_expression(ctx, n.a));
    else
      acc = fmt::format("js_array_push({}, {})", acc, lower_expression(ctx, a));
  }
  return acc;
}

std::string lower_target_path(LoweringContext &ctx, NodeId id) {
  if (id == kNoNode)
    return "()";
  // The guard counts this level before too_deep is asked, and uncounts it on each return.
  const NestingGuard guard(ctx);
  const JsNode &n = ctx.node(id);
  if (guard.too_deep())
    return unsupported_expression(ctx, span_of(n));
  switch (n.kind) {
  case JsKind::Identifier:
    return script_identifier(n.text);
  case JsKind::ParenthesizedExpression:
    return lower_target_path(ctx, n.a);
  case JsKind::ThisExpression:
    return lower_this(ctx);
  case JsKind::MemberExpression: {
    // Without a property node no path can be built, so the whole node goes to lower_expression
    // below.
    if (n.b == kNoNode)
      break;
    const std::string object = lower_target_path(ctx, n.a);
    if (n.has(js::flag::computed))
      return object + "[" + lower_expression(ctx, n.b) + "]";
    const JsNode &property = ctx.node(n.b);
    // A private member becomes an ordinary key with its own prefix, which keeps it apart from a
    // public member of the same name.
    if (property.kind == JsKind::PrivateIdentifier)
      return object + ".__js_priv_" + property.text;
    return object + member_suffix(property_name(property.text));
  }
  default:
    break;
  }
  return lower_expression(ctx, id);
}

std::optional<std::pair<std::string, std::string>> accessor_target(LoweringContext &ctx,
                                                                   NodeId id) {
  if (id == kNoNode)
    return std::nullopt;
  const JsNode &n = ctx.node(id);
  if (n.kind != JsKind::MemberExpression || n.has(js::flag::computed) || n.b == kNoNode)
    return std::nullopt;
  const JsNode &property = ctx.node(n.b);
  if (property.kind != JsKind::Identifier)
    return std::nullopt;
  // The match is by property name alone, whatever the object is, so a name in either set sends the
  // access through the accessor route.
  if (!ctx.getter_names.contains(property.text) && !ctx.setter_names.contains(property.text))
    return std::nullopt;
  return std::pair<std::string, std::string>(lower_target_path(ctx, n.a),
                                             quote_script_string(property.text));
}

bool is_implicit_global_name(const LoweringContext &ctx, std::string_view name) {
  return ctx.postman_mode && !scope_declares_name(ctx, name) && ctx.known_globals.contains(name) &&
         !is_sandbox_name(name);
}

std::string regexp_literal_flags(const LoweringContext &ctx, const JsNode &n) {
  const std::string snippet = source_snippet(ctx.source, span_of(n));
  // Flags hold no slash, so the last one closes the literal: /a\/b/gi gives "gi".
  const std::size_t slash = snippet.rfind('/');
  return slash == std::string::npos ? std::string() : snippet.substr(slash + 1);
}

} // namespace selvor::bruno_script
