/*
 * Lowers a JavaScript class to the text of a js_class call on one map. lower_class goes through
 * the body once and sorts the members, under the keys member_key gives them, into constructor,
 * prototype, statics and instance fields. The field initializers are lowered after that walk, into
 * a single closure. The context's class and `this` stacks are pushed for the parts that need them
 * and popped again before the map is put together.
 */
#include "script/translate/lowering/emitters.h"

#include <algorithm>

namespace selvor::bruno_script {
namespace {

using js::kNoNode;

// The key of a class member; nothing for a member that is dropped (with a diagnostic when
// `unsupported` is set).
std::optional<std::string> member_key(LoweringContext &ctx, const JsNode &member,
                                      bool &unsupported) {
  unsupported = false;
  // Without a key the member is dropped and no diagnostic asked for, as `unsupported` is still
  // false.
  if (member.a == kNoNode)
    return std::nullopt;
  const JsNode &key = ctx.node(member.a);
  // The prefix is the one chain_read uses for private names, so both have to change together.
  if (key.kind == JsKind::PrivateIdentifier)
    return "__js_priv_" + key.text;
  if (member.has(js::flag::computed)) {
    // Symbol.iterator is the one computed key with a fixed name here; another computed key is
    // flagged for the caller to report.
    const std::vector<std::string> path = member_path(ctx, member.a);
    if (path.size() == 2 && path[0] == "Symbol" && path[1] == "iterator")
      return std::string("__js_iterator");
    unsupported = true;
    return std::nullopt;
  }
  if (key.kind == JsKind::Identifier || key.kind == JsKind::StringLiteral)
    return key.text;
  if (key.kind == JsKind::NumberLiteral)
    return number_text(key.text);
  return std::nullopt;
}

void report_unsupported_class_member(LoweringContext &ctx, const JsNode &member) {
  add_diagnostic(ctx, span_of(member),
                 "unsupported class member: " + source_snippet(ctx.source, span_of(member)));
}

std::string join(const std::vector<std::string> &items, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i)
    out += (i == 0 ? "" : std::string(separator)) + items[i];
  return out;
}

} // namespace

// `fallback_name` serves a class without a name of its own.
std::string lower_class(LoweringContext &ctx, NodeId id, const std::string &fallback_name) {
  const JsNode &n = ctx.node(id);
  std::string parent = "()";
  if (n.b != kNoNode) {
    const JsNode &base = ctx.node(n.b);
    static constexpr std::string_view errors[] = {"Error",      "TypeError",   "EvalError",
                                                  "RangeError", "SyntaxError", "ReferenceError",
                                                  "URIError"};
    // A built-in error is passed as its quoted name, so extends TypeError gives the text
    // "TypeError" as parent. If the script declares that name itself, the base is lowered like any
    // other expression.
    const bool builtin_error =
        base.kind == JsKind::Identifier &&
        std::find(std::begin(errors), std::end(errors), base.text) != std::end(errors) &&
        !scope_declares_name(ctx, base.text);
    parent = builtin_error ? quote_script_string(base.text) : lower_expression(ctx, n.b);
  }
  const std::string name = n.a != kNoNode ? ctx.node(n.a).text : fallback_name;
  // Pushed only after the parent is lowered, so the extends expression is not taken as being
  // inside this class.
  ctx.class_stack.push_back(n.a != kNoNode ? script_identifier(name) : name);

  std::string ctor = "()";
  std::vector<std::string> prototype;
  std::vector<std::string> statics;
  // Key and initializer, kNoNode where there is none. The order of the source is kept, because a
  // later initializer may read an earlier field.
  std::vector<std::pair<std::string, NodeId>> fields;
  if (n.c != kNoNode)
    for (NodeId m : ctx.list(ctx.node(n.c))) {
      const JsNode &member = ctx.node(m);
      if (member.kind == JsKind::MethodDefinition) {
        bool unsupported = false;
        const auto key = member_key(ctx, member, unsupported);
        if (!key) {
          if (unsupported)
            report_unsupported_class_member(ctx, member);
          continue;
        }
        const std::string value = lower_function_value(ctx, member.b);
        // The member's kind decides, not its key, and the constructor goes into neither map.
        if (member.text2 == "constructor") {
          ctor = value;
          continue;
        }
        std::string k = *key;
        // A getter and a setter for x become __js_get_x and __js_set_x, so the two do not collide
        // in the map.
        if (member.text2 == "get")
          k.insert(0, "__js_get_");
        else if (member.text2 == "set")
          k.insert(0, "__js_set_");
        (member.has(js::flag::is_static) ? statics : prototype)
            .push_back(quote_script_string(k) + ": " + value);
      } else if (member.kind == JsKind::PropertyDefinition) {
        // A field under a computed key is reported, as a method's is: dropping it without a
        // word would leave the user a class that lost a field.
        bool unsupported = false;
        const auto key = member_key(ctx, member, unsupported);
        if (!key) {
          if (unsupported)
            report_unsupported_class_member(ctx, member);
          continue;
        }
        // A static's value is written straight into the class map, while an instance initializer
        // waits for the closure below.
        if (member.has(js::flag::is_static))
          statics.push_back(
              quote_script_string(*key) + ": " +
              (member.b == kNoNode ? std::string("()") : lower_expression(ctx, member.b)));
        else
          fields.emplace_back(*key, member.b);
      } else {
        report_unsupported_class_member(ctx, member);
      }
    }

  std::string fields_text = "()";
  if (!fields.empty()) {
    // A fresh entry, so that uses_this tells about these initializers alone; it has to be read
    // before the pop.
    ctx.this_stack.push_back({});
    std::vector<std::string> statements;
    statements.reserve(fields.size());
    // The fields a = 1 and b give || { this.a = 1; this.b = (); }, so a field without an
    // initializer is still set, to undefined.
    for (const auto &[key, value] : fields)
      statements.push_back("this" + member_suffix(key) + " = " +
                           (value == kNoNode ? std::string("()") : lower_expression(ctx, value)) +
                           ";");
    const bool uses_this = ctx.this_stack.back().uses_this;
    ctx.this_stack.pop_back();
    fields_text = "|| { " + std::string(uses_this ? "let __this = this; " : "") +
                  join(statements, " ") + " }";
  }
  // Popped only here, since the field initializers belong to the class too.
  ctx.class_stack.pop_back();

  std::vector<std::string> entries = {
      "\"__js_name\": " + quote_script_string(name),
      "\"__js_parent\": " + parent,
      "\"__js_ctor\": " + ctor,
      "\"__js_fields\": " + fields_text,
      "\"__js_proto\": #{ " + join(prototype, ", ") + " }",
  };
  // Statics sit beside the __js_ entries in the class map, instance methods one level down in
  // __js_proto.
  entries.insert(entries.end(), statics.begin(), statics.end());
  return "js_class(#{ " + join(entries, ", ") + " })";
}

} // namespace selvor::bruno_script
