#include "script/translate/lowering/emitters.h"

#include "script/translate/lowering/bruno_objects.h"
#include "script/translate/lowering/early_errors.h"
#include "script/translate/lowering/module_chains.h"
#include "script/translate/lowering/modules.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <ranges>
#include <tuple>
#include <utility>

namespace selvor::bruno_script {
namespace {

using js::kNoNode;
namespace flag = js::flag;

std::optional<std::string> callee_text(const LoweringContext &ctx, NodeId id);

bool stores_on_top_level_this(const LoweringContext &ctx, NodeId target);

bool is_one_of(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A built-in function held as a value keeps its name: String(Math.max) and Math.max.name read
// it as in JavaScript, whose engine under bru spreads the text over three lines.
std::string native_fn_value(const LoweringContext &ctx, std::string_view name,
                            std::string_view closure) {
  const std::string quoted = quote_script_string(std::string(name));
  if (!ctx.bruno_mode)
    return fmt::format("js_named_fn({}, ({}))", quoted, closure);
  return fmt::format(
      "js_named_fn({}, ({}), {})", quoted, closure,
      quote_script_string(fmt::format("function {}() {{\n    [native code]\n}}", name)));
}

// Whether the identifier reads a let, const or class whose declaration has not run yet.
bool read_before_initialization(const LoweringContext &ctx, const JsNode &n) {
  if (!ctx.before_initialization || ctx.before_initialization->empty() || ctx.tree->empty())
    return false;
  // Only a node of the tree: an emitter may hand over one it made.
  const auto &nodes = ctx.tree->nodes_;
  if (&n < nodes.data() || &n >= nodes.data() + nodes.size())
    return false;
  return ctx.before_initialization->contains(static_cast<std::uint32_t>(&n - nodes.data()));
}

std::string lower_identifier(LoweringContext &ctx, const JsNode &n) {
  const std::string &name = n.text;
  if (read_before_initialization(ctx, n))
    return "({ throw " + quote_script_string(uninitialized_read_message(name, ctx.bruno_mode)) +
           "; })";
  if (name == "NaN")
    return "js_number_constant(" + quote_script_string("NaN") + ")";
  if (name == "Infinity")
    return "js_number_constant(" + quote_script_string("POSITIVE_INFINITY") + ")";
  if (name == "undefined")
    return "()";
  // The enclosing function (not an arrow's) gathers its call's arguments under this name.
  if (name == "arguments" && !ctx.this_stack.empty() && !scope_declares_name(ctx, name))
    ctx.this_stack.back().uses_arguments = true;
  // A name the script assigns without declaring it is a global of the sandbox, as in sloppy
  // JavaScript: its reads go to the global too.
  if (is_implicit_global_name(ctx, name))
    return "pm_global_get(" + quote_script_string(name) + ")";
  if (is_one_of(name, {"Error", "TypeError", "RangeError", "SyntaxError", "ReferenceError",
                       "EvalError", "URIError"}) &&
      !scope_declares_name(ctx, name))
    return quote_script_string(name);
  // The conversions and parsers as values (_.times(3, String), xs.map(parseInt)): functions
  // of the arguments they read, as their calls are lowered.
  if (!scope_declares_name(ctx, name)) {
    static constexpr std::pair<std::string_view, std::string_view> as_values[] = {
        {"String", "(|x| js_str(x))"},
        {"Number", "(|x| js_number(x))"},
        {"Boolean", "(|x| js_truthy(x))"},
        {"parseInt", "(|x, radix| js_parse_int(x, radix))"},
        {"parseFloat", "(|x| js_parse_float(x))"},
        {"isNaN", "(|x| js_number_static(\"isNaN\", [js_number(x)]))"},
        {"isFinite", "(|x| js_number_static(\"isFinite\", [js_number(x)]))"}};
    for (const auto &[global, value] : as_values)
      if (name == global)
        return native_fn_value(ctx, global, value);
    if (name == "console")
      return console_object_value();
    if (name == "_" && ctx.postman_mode)
      return mark_legacy_global_use(ctx, name, lodash_object_value());
    if (name == "Symbol")
      return unsupported_member("Symbol");
    // The constructors the scripts call (new Map(), Object.keys) but hold as no value.
    if (is_one_of(name, {"Object", "Map", "Set", "Promise", "RegExp", "Function"}))
      return unsupported_member(name + " as a value");
    if (is_one_of(name, {"Date", "Math", "JSON", "Array"}))
      return "js_builtin_value(" + quote_script_string(name) + ")";
    // A name an evaluated text may declare, or (Postman) assign as a sandbox global, is read
    // by name when the read runs: named here, a closure would capture it when it is made, and
    // fail when the text has not run yet.
    if (ctx.names_from_eval &&
        (ctx.postman_mode
             ? !is_one_of(name, {"pm", "postman", "console", "responseBody", "responseCode",
                                 "responseHeaders", "responseTime", "responseCookies", "request",
                                 "environment", "globals", "data", "iteration", "tests"})
             : !is_one_of(name, {"bru", "req", "res", "console"})))
      return "js_eval_var(" + quote_script_string(script_identifier(name)) + ", " +
             quote_script_string(name) + ")";
  }
  return script_identifier(name);
}

bool is_string_like(const LoweringContext &ctx, NodeId id) {
  const JsKind k = ctx.node(id).kind;
  return k == JsKind::StringLiteral || k == JsKind::TemplateLiteral;
}

std::string lower_template(LoweringContext &ctx, const JsNode &n) {
  std::vector<std::string> parts;
  for (NodeId id : ctx.list(n)) {
    const JsNode &part = ctx.node(id);
    if (part.kind == JsKind::TemplateElement) {
      if (!part.text.empty())
        parts.push_back(quote_script_string(part.text));
    } else if (is_string_like(ctx, id)) {
      parts.push_back(lower_expression(ctx, id));
    } else {
      parts.push_back("js_str(" + lower_expression(ctx, id) + ")");
    }
  }
  if (parts.empty())
    return "\"\"";
  if (parts.size() == 1 && parts[0].starts_with('"'))
    return parts[0];
  std::string out = parts[0].starts_with('"') ? std::string() : std::string("\"\" + ");
  for (std::size_t i = 0; i < parts.size(); ++i)
    out += (i == 0 ? "" : " + ") + parts[i];
  return out;
}

// String.raw`...`: the template's pieces as written (escapes kept, line ends as LF) around
// the texts of its values.
std::optional<std::string> lower_string_raw(LoweringContext &ctx, const JsNode &n) {
  const JsNode &tag = ctx.node(n.a);
  if (tag.kind != JsKind::MemberExpression || tag.has(js::flag::computed) || tag.b == kNoNode ||
      ctx.node(tag.a).kind != JsKind::Identifier || ctx.node(tag.a).text != "String" ||
      scope_declares_name(ctx, "String") || ctx.node(tag.b).text != "raw" || n.b == kNoNode ||
      ctx.node(n.b).kind != JsKind::TemplateLiteral)
    return std::nullopt;
  std::string out = "\"\"";
  for (NodeId id : ctx.list(ctx.node(n.b))) {
    const JsNode &part = ctx.node(id);
    if (part.kind != JsKind::TemplateElement) {
      out += " + js_str(" + lower_expression(ctx, id) + ")";
      continue;
    }
    std::string raw;
    if (part.end > part.start && part.end <= ctx.source.size())
      for (char ch : ctx.source.substr(part.start, part.end - part.start))
        if (ch != '\r')
          raw += ch;
    if (!raw.empty())
      out += " + " + quote_script_string(raw);
  }
  return out;
}

std::string lower_array(LoweringContext &ctx, const JsNode &n) {
  const auto items = ctx.list(n);
  const bool spread = std::any_of(items.begin(), items.end(), [&](NodeId id) {
    return ctx.node(id).kind == JsKind::SpreadElement;
  });
  if (!spread) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
      const JsNode &e = ctx.node(items[i]);
      out += (i == 0 ? "" : ", ") +
             (e.kind == JsKind::Elision ? std::string("()") : lower_expression(ctx, items[i]));
    }
    return out + "]";
  }
  std::string acc = "[]";
  for (NodeId id : items) {
    const JsNode &e = ctx.node(id);
    if (e.kind == JsKind::SpreadElement) {
      // A source that is no iterable is named in the error, as JavaScript names it.
      const auto named = ctx.node(e.a).kind == JsKind::ObjectExpression
                             ? std::optional<std::string>("{(intermediate value)}")
                         : ctx.node(unparenthesized(ctx, e.a)).kind == JsKind::CallExpression
                             ? iterated_text(ctx, e.a)
                             : callee_text(ctx, e.a);
      acc = named ? fmt::format("js_array_extend({}, {}, {})", acc, lower_expression(ctx, e.a),
                                quote_script_string(*named))
                  : fmt::format("js_array_extend({}, {})", acc, lower_expression(ctx, e.a));
    } else if (e.kind == JsKind::Elision)
      acc = fmt::format("js_array_push({}, ())", acc);
    else
      acc = fmt::format("js_array_push({}, {})", acc, lower_expression(ctx, id));
  }
  return acc;
}

// A key whose name is known before running: an identifier, a string or a number, or such a
// literal in brackets.
bool has_static_key(const LoweringContext &ctx, const JsNode &p) {
  return p.kind == JsKind::Property && static_key_name(ctx, p).has_value();
}

std::string lower_object(LoweringContext &ctx, const JsNode &n) {
  const auto props = ctx.list(n);
  if (props.empty())
    return "#{}";
  // A key written twice keeps its last value, which a Scrivel map literal refuses: such an
  // object is built step by step.
  NameSet keys;
  const bool plain = std::all_of(props.begin(), props.end(), [&](NodeId id) {
    const JsNode &p = ctx.node(id);
    if (!has_static_key(ctx, p) || p.text2 != "init")
      return false;
    return keys.insert(*static_key_name(ctx, p)).second;
  });
  if (plain) {
    std::string out = "#{ ";
    for (std::size_t i = 0; i < props.size(); ++i) {
      const auto [key, value] = lower_object_property(ctx, props[i]);
      out += fmt::format("{}{}: {}", i == 0 ? "" : ", ", key, value);
    }
    return out + " }";
  }
  std::string acc = "#{}";
  for (NodeId id : props) {
    const JsNode &p = ctx.node(id);
    if (p.kind == JsKind::SpreadElement) {
      acc = fmt::format("object_assign({}, [{}])", acc, lower_expression(ctx, p.a));
    } else if (p.kind != JsKind::Property) {
      acc = fmt::format("object_assign({}, [{}])", acc, unsupported_expression(ctx, span_of(p)));
    } else if (has_static_key(ctx, p)) {
      const auto [key, value] = lower_object_property(ctx, id);
      acc = fmt::format("object_assign({}, [#{{ {}: {} }}])", acc, key, value);
    } else {
      const std::string k = lower_expression(ctx, p.a);
      std::string key = k;
      if (p.text2 == "get")
        key = quote_script_string("__js_get_") + " + js_string(" + k + ")";
      else if (p.text2 == "set")
        key = quote_script_string("__js_set_") + " + js_string(" + k + ")";
      acc = fmt::format("js_object_with({}, {}, {})", acc, key, lower_expression(ctx, p.b));
    }
  }
  return acc;
}

enum class StaticKind { unknown, number, text };

// The kind a + operand is known to have from its text alone.
StaticKind static_kind(const LoweringContext &ctx, NodeId id) {
  if (id == kNoNode)
    return StaticKind::unknown;
  const JsNode &n = ctx.node(id);
  switch (n.kind) {
  case JsKind::NumberLiteral:
    return StaticKind::number;
  case JsKind::StringLiteral:
  case JsKind::TemplateLiteral:
    return StaticKind::text;
  case JsKind::ParenthesizedExpression:
    return static_kind(ctx, n.a);
  case JsKind::BinaryExpression: {
    if (n.text != "+")
      return StaticKind::unknown;
    const StaticKind a = static_kind(ctx, n.a), b = static_kind(ctx, n.b);
    if (a == StaticKind::unknown || b == StaticKind::unknown)
      return StaticKind::unknown;
    return a == StaticKind::text || b == StaticKind::text ? StaticKind::text : StaticKind::number;
  }
  default:
    return StaticKind::unknown;
  }
}

// JavaScript's arithmetic and bit operators where Scrivel's differ: bit operators take any
// number to 32 bits (Scrivel's take integers only); / and % follow JavaScript on zero and
// infinities; * and - take texts, booleans, null and objects, and go on past 64 bits.
std::optional<std::string> js_operator_call(std::string_view op, const std::string &a,
                                            const std::string &b) {
  if (is_one_of(op, {"<<", ">>", ">>>", "&", "|", "^"}))
    return "js_bits(" + a + ", " + b + ", " + quote_script_string(op) + ")";
  static constexpr std::pair<std::string_view, std::string_view> calls[] = {
      {"/", "js_div"}, {"%", "js_mod"}, {"*", "js_mul"}, {"-", "js_sub"}};
  for (const auto &[name, call] : calls)
    if (op == name)
      return fmt::format("{}({}, {})", call, a, b);
  return std::nullopt;
}

bool is_bit_assignment(std::string_view op) {
  return is_one_of(op, {"<<=", ">>=", ">>>=", "|=", "^=", "&="});
}

// read OP= v as the value it stores, with JavaScript's arithmetic where Scrivel's differs.
std::string compound_value(std::string_view op, const std::string &read, const std::string &v) {
  const std::string_view bare = op.substr(0, op.size() - 1);
  if (auto call = js_operator_call(bare, read, v))
    return *call;
  if (op == "+=")
    return "js_add(" + read + ", " + v + ")";
  return read + " " + std::string(bare) + " " + v;
}

std::string lower_binary(LoweringContext &ctx, const JsNode &n) {
  const std::string &op = n.text;
  const std::string a = lower_expression(ctx, n.a);
  if (op == "instanceof") {
    const JsNode *right = n.b == kNoNode ? nullptr : &ctx.node(n.b);
    const std::string b = right != nullptr && right->kind == JsKind::Identifier &&
                                  !scope_declares_name(ctx, right->text) &&
                                  is_builtin_class_name(right->text)
                              ? quote_script_string(right->text)
                              : lower_expression(ctx, n.b);
    return "js_instanceof(" + a + ", " + b + ")";
  }
  const std::string b = lower_expression(ctx, n.b);
  // An accessor is a property though its object holds it under a marker key.
  if (op == "in" && (!ctx.getter_names.empty() || !ctx.setter_names.empty()))
    return "js_in(" + a + ", " + b + ", false)";
  // What every object inherits ("toString" in o) is in it too.
  if (op == "in" && ctx.node(n.a).kind == JsKind::StringLiteral &&
      is_one_of(ctx.node(n.a).text,
                {"toString", "valueOf", "hasOwnProperty", "isPrototypeOf", "propertyIsEnumerable",
                 "toLocaleString", "constructor", "__proto__"}))
    return "js_in(" + a + ", " + b + ", false)";
  if (op == "===")
    return "js_strict_eq(" + a + ", " + b + ")";
  if (op == "!==")
    return "!js_strict_eq(" + a + ", " + b + ")";
  if (op == "==")
    return "js_loose_eq(" + a + ", " + b + ")";
  if (op == "!=")
    return "!js_loose_eq(" + a + ", " + b + ")";
  if (auto call = js_operator_call(op, a, b))
    return *call;
  if (op == "**")
    return "js_math(" + quote_script_string("pow") + ", [" + a + ", " + b + "])";
  // Scrivel's + differs from JavaScript's on mixed kinds (true + 1, [] + {}, "a" + undefined):
  // only literals of known kinds keep the plain operator.
  // Scrivel's comparisons differ too ([2] > 1, a tiny float against 0): only literals of
  // known kinds keep the plain operator.
  if (is_one_of(op, {"<", ">", "<=", ">="}) && (static_kind(ctx, n.a) == StaticKind::unknown ||
                                                static_kind(ctx, n.b) == StaticKind::unknown))
    return "js_compare(" + a + ", " + b + ", " + quote_script_string(op) + ")";
  // A number joined to a text takes JavaScript's number text (1e21 + "" is "1e+21"), which
  // Scrivel's + gives alike only for an integer literal.
  const auto integer_text = [](const std::string &t) {
    return !t.empty() &&
           std::all_of(t.begin(), t.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
  };
  if (op == "+" && (static_kind(ctx, n.a) == StaticKind::unknown ||
                    static_kind(ctx, n.b) == StaticKind::unknown ||
                    (static_kind(ctx, n.a) == StaticKind::number &&
                     static_kind(ctx, n.b) == StaticKind::text && !integer_text(a)) ||
                    (static_kind(ctx, n.a) == StaticKind::text &&
                     static_kind(ctx, n.b) == StaticKind::number && !integer_text(b))))
    return "js_add(" + a + ", " + b + ")";
  return a + " " + op + " " + b;
}

// a || b || c with three or more terms: one block that tries each term in turn, so that the
// nesting does not grow with the number of terms (Scrivel bounds it).
std::optional<std::string> lower_logical_run(LoweringContext &ctx, const JsNode &n) {
  std::vector<NodeId> terms{n.b};
  NodeId left = n.a;
  while (left != kNoNode && ctx.node(left).kind == JsKind::LogicalExpression &&
         ctx.node(left).text == n.text) {
    terms.push_back(ctx.node(left).b);
    left = ctx.node(left).a;
  }
  if (terms.size() < 2)
    return std::nullopt;
  terms.push_back(left);
  std::reverse(terms.begin(), terms.end());
  bool all_boolean = n.text != "??";
  for (NodeId t : terms)
    all_boolean = all_boolean && is_boolean_expression(ctx, t);
  std::vector<std::string> texts;
  texts.reserve(terms.size());
  for (NodeId t : terms)
    texts.push_back(lower_expression(ctx, t));
  if (all_boolean) {
    std::string out = "(" + texts[0];
    for (std::size_t i = 1; i < texts.size(); ++i)
      out += " " + n.text + " " + texts[i];
    return out + ")";
  }
  // The operand is held under a name of its own: a script's own `v` stays readable in the
  // later operands.
  const std::string v = temp_name(ctx, "v");
  const std::string test = n.text == "&&"   ? "js_truthy(" + v + ")"
                           : n.text == "||" ? "!js_truthy(" + v + ")"
                                            : "js_nullish(" + v + ")";
  std::string out = "({ let " + v + " = " + texts[0] + ";";
  for (std::size_t i = 1; i < texts.size(); ++i) {
    out += " if ";
    out += test;
    out += " { ";
    out += v;
    out += " = ";
    out += texts[i];
    out += "; }";
  }
  return out + " " + v + " })";
}

std::string lower_logical(LoweringContext &ctx, const JsNode &n) {
  if (auto run = lower_logical_run(ctx, n))
    return *run;
  const std::string a = lower_expression(ctx, n.a);
  const std::string b = lower_expression(ctx, n.b);
  if (is_boolean_expression(ctx, n.a) && is_boolean_expression(ctx, n.b) && n.text != "??")
    return "(" + a + " " + n.text + " " + b + ")";
  const std::string v = temp_name(ctx, "v");
  if (n.text == "??")
    return "({ let " + v + " = " + a + "; if !js_nullish(" + v + ") { " + v + " } else { " + b +
           " } })";
  if (n.text == "&&")
    return "({ let " + v + " = " + a + "; if js_truthy(" + v + ") { " + b + " } else { " + v +
           " } })";
  return "({ let " + v + " = " + a + "; if js_truthy(" + v + ") { " + v + " } else { " + b +
         " } })";
}

std::string lower_typeof(LoweringContext &ctx, const JsNode &n) {
  const JsNode *arg = n.a == kNoNode ? nullptr : &ctx.node(n.a);
  // JavaScript's own globals answer alike in both dialects; Postman's sandbox globals only
  // under Postman.
  if (arg != nullptr && arg->kind == JsKind::Identifier && !scope_declares_name(ctx, arg->text)) {
    const std::string &name = arg->text;
    if (name == "_" && ctx.postman_mode)
      return quote_script_string("function");
    // The sandboxes' global functions are functions whatever the dialect.
    if (is_one_of(name, {"setTimeout", "setInterval", "setImmediate", "clearTimeout",
                         "clearInterval", "clearImmediate", "require", "parseInt", "parseFloat",
                         "isNaN", "isFinite", "encodeURIComponent", "decodeURIComponent",
                         "encodeURI", "decodeURI", "atob", "btoa"}))
      return quote_script_string("function");
    if (is_one_of(name, {"Map",          "Set",          "Date",           "Error",
                         "Array",        "Object",       "String",         "Number",
                         "Symbol",       "RegExp",       "Buffer",         "Boolean",
                         "Promise",      "WeakMap",      "WeakSet",        "URIError",
                         "Function",     "TypeError",    "EvalError",      "Int8Array",
                         "RangeError",   "Uint8Array",   "Int16Array",     "Int32Array",
                         "SyntaxError",  "ArrayBuffer",  "Uint16Array",    "Uint32Array",
                         "Float32Array", "Float64Array", "ReferenceError", "Uint8ClampedArray"}))
      return quote_script_string("function");
    if (is_one_of(name, {"Math", "JSON", "Intl", "console", "Reflect"}))
      return quote_script_string("object");
    // A name an evaluated text may declare is looked up when the typeof runs.
    const auto from_eval = [&](const std::string &otherwise) {
      const std::string id = quote_script_string(script_identifier(name));
      return "(if js_eval_has(" + id + ") { js_typeof(js_eval_var(" + id + ", " +
             quote_script_string(name) + ")) } else { " + otherwise + " })";
    };
    if (!ctx.postman_mode) {
      std::string operand = lower_expression(ctx, n.a);
      if (operand.starts_with("js_eval_var("))
        return from_eval("\"undefined\"");
      return "js_typeof(" + operand + ")";
    }
    if (is_implicit_global_name(ctx, name))
      return "js_typeof(pm_global_get(" + quote_script_string(name) + "))";
    if (ctx.names_from_eval && !is_one_of(name, {"NaN", "undefined", "Infinity"}))
      return from_eval("js_typeof(pm_global_get(" + quote_script_string(name) + "))");
    if (!is_one_of(name, {"NaN", "undefined", "Infinity"})) {
      const std::string id = script_identifier(name);
      return "(if is_def_var(" + quote_script_string(id) + ") { js_typeof(" + id +
             ") } else { js_typeof(pm_global_get(" + quote_script_string(name) + ")) })";
    }
  }
  return "js_typeof(" + lower_expression(ctx, n.a) + ")";
}

std::string lower_unary(LoweringContext &ctx, const JsNode &n) {
  const std::string &op = n.text;
  if (op == "~")
    return "js_bit_not(" + lower_expression(ctx, n.a) + ")";
  if (op == "typeof")
    return lower_typeof(ctx, n);
  if (op == "void") {
    // The operand still runs for its effects only when it has any; a plain value is dropped.
    return "()";
  }
  if (op == "delete") {
    const JsNode *arg = n.a == kNoNode ? nullptr : &ctx.node(n.a);
    if (arg != nullptr && arg->kind == JsKind::MemberExpression && arg->b != kNoNode) {
      const std::string object = lower_target_path(ctx, arg->a);
      if (arg->has(flag::computed))
        return "{ " + object + ".remove(js_string(" + lower_expression(ctx, arg->b) + ")); true }";
      if (ctx.node(arg->b).kind == JsKind::Identifier)
        return "{ " + object + ".remove(" + quote_script_string(ctx.node(arg->b).text) +
               "); true }";
    }
    return "true";
  }
  std::string x = lower_expression(ctx, n.a);
  // +"a" is NaN and +"3" is 3: only a number keeps its own form.
  if (op == "+")
    return static_kind(ctx, n.a) == StaticKind::number ? x : "js_to_number(" + x + ")";
  // -0 is a float of its own in JavaScript; the integer 0 has no sign.
  if (op == "-" && x == "0")
    return "-0.0";
  if (op == "-" && static_kind(ctx, n.a) != StaticKind::number)
    return "js_neg(" + x + ")";
  if (op == "-")
    return x.starts_with('-') ? "-(" + x + ")" : "-" + x;
  if (op == "!")
    return is_boolean_expression(ctx, n.a) ? "!" + x : "!js_truthy(" + x + ")";
  return unsupported_expression(ctx, span_of(n));
}

// A member target whose object is not a path (m.get("k").c): the object goes into a temporary
// first, which shares it, and the target is the temporary's member.
std::optional<std::pair<std::string, std::string>> hoisted_target(LoweringContext &ctx, NodeId id) {
  const JsNode &n = ctx.node(id);
  if (n.kind != JsKind::MemberExpression || n.a == kNoNode || n.b == kNoNode)
    return std::nullopt;
  NodeId root = n.a;
  while (true) {
    const JsNode &r = ctx.node(root);
    if (r.kind == JsKind::Identifier || r.kind == JsKind::ThisExpression)
      return std::nullopt;
    if ((r.kind == JsKind::MemberExpression || r.kind == JsKind::ParenthesizedExpression) &&
        r.a != kNoNode) {
      root = r.a;
      continue;
    }
    break;
  }
  const std::string object = lower_expression(ctx, n.a);
  const std::string t = temp_name(ctx, "object");
  std::string target;
  if (n.has(flag::computed)) {
    target = t + "[" + lower_expression(ctx, n.b) + "]";
  } else {
    const JsNode &property = ctx.node(n.b);
    if (property.kind == JsKind::PrivateIdentifier)
      target = t + ".__js_priv_" + property.text;
    else
      target = t + member_suffix(property_name(property.text));
  }
  return std::pair{"let " + t + " = " + object + "; ", target};
}

// x++ takes x's number first ("5"++ is 6, where "5" + 1 is "51"); x++ gives that number.
// Where the value is dropped (a statement, a for loop's update) the old one needs no copy.
std::string lower_update(LoweringContext &ctx, const JsNode &n, bool value_used) {
  if (stores_on_top_level_this(ctx, n.a))
    return unsupported_expression(ctx, span_of(n));
  const std::string d = n.text == "--" ? "-1" : "1";
  const bool prefix = n.has(flag::prefix) || !value_used;
  if (n.a != kNoNode && ctx.node(n.a).kind == JsKind::Identifier &&
      binds_constant(ctx, ctx.node(n.a).text))
    return constant_assignment(ctx, ctx.node(n.a).text, "");
  if (auto accessor = accessor_target(ctx, n.a)) {
    const auto &[o, p] = *accessor;
    const std::string g = "js_to_number(js_get(" + o + ", " + p + "))";
    if (prefix)
      return "({ " + o + ".js_set(" + p + ", " + g + " + " + d + ") })";
    return "({ let __v = " + g + "; " + o + ".js_set(" + p + ", __v + " + d + "); __v })";
  }
  const JsNode *arg = n.a == kNoNode ? nullptr : &ctx.node(n.a);
  if (ctx.postman_mode && arg != nullptr && arg->kind == JsKind::Identifier &&
      !scope_declares_name(ctx, arg->text) && !is_sandbox_name(arg->text)) {
    const std::string literal = quote_script_string(arg->text);
    const std::string read = "js_to_number(pm_global_get(" + literal + "))";
    if (prefix)
      return "({ " + lower_global_assignment(ctx, arg->text, "=", read + " + " + d) + " })";
    return "({ let __v = " + read + "; " +
           lower_global_assignment(ctx, arg->text, "=", "__v + " + d) + "; __v })";
  }
  std::string bind;
  std::string t;
  if (auto hoisted = hoisted_target(ctx, n.a))
    std::tie(bind, t) = *hoisted;
  else
    t = lower_member_target(ctx, n.a);
  const bool number =
      arg != nullptr && arg->kind == JsKind::Identifier && arg->text == ctx.number_counter;
  // js_step(d, t) is t's number plus d: t goes in as a value, where js_to_number(t) would take
  // the variable itself and copy it first.
  auto step = [&](const std::string &by) {
    return number ? t + " + " + by : "js_step(" + by + ", " + t + ")";
  };
  if (!value_used)
    return bind.empty() ? t + " = " + step(d) : "({ " + bind + t + " = " + step(d) + " })";
  if (prefix)
    return "({ " + bind + t + " = " + step(d) + "; " + t + " })";
  if (number)
    return "({ let __v = " + t + "; " + t + " = " + t + " + " + d + "; __v })";
  return "({ " + bind + "let __v = " + step("0") + "; " + t + " = __v + " + d + "; __v })";
}

// a, b: each part but the last is lowered for its effects only, and the last too where the
// whole is dropped.
std::string lower_sequence(LoweringContext &ctx, const JsNode &n, bool value_used) {
  const auto items = ctx.list(n);
  if (items.empty())
    return "()";
  auto part = [&](NodeId item, bool used) {
    return used ? lower_expression(ctx, item) : lower_discarded(ctx, item);
  };
  if (items.size() == 1)
    return part(items[0], value_used);
  // One ";" between the parts: Scrivel refuses an empty statement inside a block.
  std::string joined;
  for (std::size_t i = 0; i + 1 < items.size(); ++i)
    joined += part(items[i], false) + "; ";
  return "({ " + joined + part(items.back(), value_used) + " })";
}

// this outside any function is undefined: nothing can be stored on it.
bool stores_on_top_level_this(const LoweringContext &ctx, NodeId target) {
  if (!ctx.this_stack.empty() || target == kNoNode ||
      ctx.node(target).kind != JsKind::MemberExpression)
    return false;
  NodeId root = ctx.node(target).a;
  while (root != kNoNode && (ctx.node(root).kind == JsKind::MemberExpression ||
                             ctx.node(root).kind == JsKind::ParenthesizedExpression))
    root = ctx.node(root).a;
  return root != kNoNode && ctx.node(root).kind == JsKind::ThisExpression;
}

std::string lower_yield(LoweringContext &ctx, const JsNode &n) {
  if (ctx.generator_stack.empty() || !ctx.generator_stack.back())
    return unsupported_expression(ctx, span_of(n));
  const std::string value = n.a == kNoNode ? std::string("()") : lower_expression(ctx, n.a);
  if (n.has(flag::delegate))
    return "({ for __y in js_iter(" + value +
           ") { __gen.push(__y); js_generator_yielded(__gen.len()); } () })";
  return "({ __gen.push(" + value + "); js_generator_yielded(__gen.len()); () })";
}

// The constructors JavaScript gives scripts, with the count of arguments each declares.
static std::optional<int> builtin_constructor_length(std::string_view name) {
  static constexpr std::pair<std::string_view, int> lengths[] = {
      {"Array", 1},  {"String", 1}, {"Object", 1}, {"Number", 1},  {"Boolean", 1},  {"Date", 7},
      {"RegExp", 2}, {"Map", 0},    {"Set", 0},    {"Promise", 1}, {"Function", 1}, {"Symbol", 0}};
  for (const auto &[n, k] : lengths)
    if (n == name)
      return k;
  return std::nullopt;
}

std::string lower_static_member(LoweringContext &ctx, NodeId id) {
  const JsNode &n = ctx.node(id);
  const JsNode &property = ctx.node(n.b);
  const std::string &name = property.text;
  if (property.kind == JsKind::PrivateIdentifier)
    return lower_expression(ctx, n.a) + ".__js_priv_" + name;
  const std::vector<std::string> path = member_path(ctx, id);
  if (path.size() == 2 && n.a != kNoNode && ctx.node(n.a).kind == JsKind::Identifier) {
    // A built-in constructor's own length and name, as JavaScript gives them; its prototype
    // is no object of the scripts (its methods are called through it, Array.prototype.slice).
    if (auto arity = builtin_constructor_length(path[0]);
        arity && !scope_declares_name(ctx, path[0])) {
      if (path[1] == "length")
        return std::to_string(*arity);
      if (path[1] == "name")
        return quote_script_string(path[0]);
      if (path[1] == "prototype")
        return unsupported_member(path[0] + ".prototype as a value");
    }
    if (path[0] == "Number" &&
        is_one_of(path[1], {"NaN", "EPSILON", "MAX_VALUE", "MIN_VALUE", "MAX_SAFE_INTEGER",
                            "MIN_SAFE_INTEGER", "POSITIVE_INFINITY", "NEGATIVE_INFINITY"}))
      return "js_number_constant(" + quote_script_string(path[1]) + ")";
    if (path[0] == "Math" &&
        is_one_of(path[1], {"E", "PI", "LN2", "LN10", "LOG2E", "LOG10E", "SQRT2", "SQRT1_2"}))
      return "js_math_constant(" + quote_script_string(path[1]) + ")";
    // The legacy sandbox's `_` is the older lodash it bundled, whatever require gives.
    if (path[0] == "_" && path[1] == "VERSION" && ctx.postman_mode &&
        !scope_declares_name(ctx, "_"))
      return mark_legacy_global_use(ctx, "_", quote_script_string("3.10.2"));
    // Number.isInteger as a value (arr.every(Number.isInteger)), as Math's below.
    if (path[0] == "Number" && !scope_declares_name(ctx, "Number") &&
        is_one_of(path[1], {"isNaN", "isFinite", "isInteger", "parseFloat", "isSafeInteger"}))
      return native_fn_value(ctx, path[1],
                             "|x| js_number_static(" + quote_script_string(path[1]) + ", [x])");
    if (path[0] == "Number" && path[1] == "parseInt" && !scope_declares_name(ctx, "Number"))
      return native_fn_value(ctx, "parseInt",
                             "|x, radix| js_number_static(\"parseInt\", [x, radix])");
    // console.log as a value (xs.forEach(console.log)): prints every argument it is given.
    if (path[0] == "console" && !scope_declares_name(ctx, "console"))
      if (auto value = console_member_value(path[1]))
        return *value;
    // Math.floor as a value (arr.map(Math.floor)): a function of the arguments it uses.
    if (path[0] == "Math" && is_math_function(path[1]) && !scope_declares_name(ctx, "Math")) {
      const std::string f = quote_script_string(path[1]);
      if (path[1] == "random")
        return native_fn_value(ctx, path[1], "|| js_math(" + f + ", [])");
      if (is_one_of(path[1], {"max", "min", "pow", "atan2", "hypot", "imul"}))
        return native_fn_value(ctx, path[1], "|a, b| js_math(" + f + ", [a, b])");
      return native_fn_value(ctx, path[1], "|x| js_math(" + f + ", [x])");
    }
  }
  if (n.a != kNoNode && ctx.node(n.a).kind == JsKind::Super)
    return unsupported_expression(ctx, span_of(n));
  if (!path.empty() && (path[0] == "bru" || path[0] == "req" || path[0] == "res") &&
      !ctx.postman_mode && !scope_declares_name(ctx, path[0])) {
    // The Bruno objects have a fixed set of members.
    const std::size_t mark = ctx.diagnostics->size();
    std::vector<ChainSegment> segments = flatten_call_chain(ctx, id);
    if (auto mapped = map_bruno_chain(segments, ctx.bruno_mode))
      return *mapped;
    ctx.diagnostics->resize(mark);
    return unsupported_expression(ctx, span_of(n));
  }
  if (!path.empty() && may_name_library(ctx, path[0])) {
    const std::size_t mark = ctx.diagnostics->size();
    std::vector<ChainSegment> segments = flatten_call_chain(ctx, id);
    const auto alias = ctx.aliases.find(path[0]);
    if (!segments.empty() && alias != ctx.aliases.end())
      segments[0].name = alias->second;
    const bool local_root = ctx.postman_mode && scope_declares_name(ctx, path[0]);
    if (auto text = lower_module_chain(segments);
        text && (!local_root || alias != ctx.aliases.end()))
      return mark_legacy_global_use(ctx, path[0], std::move(*text));
    ctx.diagnostics->resize(mark);
  }
  const std::string o = lower_expression(ctx, n.a);
  if (name == "length" && !ctx.getter_names.contains(name))
    return "js_length(" + o + ")";
  if (ctx.getter_names.contains(name))
    return "js_get(" + o + ", " + quote_script_string(name) + ")";
  if (n.a != kNoNode && ctx.node(n.a).kind == JsKind::ThisExpression)
    return o + member_suffix(property_name(name));
  return js_read_text(o, quote_script_string(property_name(name)), 0);
}

// Links the lowering maps itself (the library and Bruno objects, Number and Math, accessors,
// length, private names) and a property of `this`, the object its method runs on, are no
// plain reads.
bool is_read_link(LoweringContext &ctx, NodeId id) {
  if (id == kNoNode)
    return false;
  const JsNode &n = ctx.node(id);
  if (n.kind != JsKind::MemberExpression || n.b == kNoNode || n.a == kNoNode ||
      n.has(flag::optional) || ctx.node(n.a).kind == JsKind::Super)
    return false;
  if (n.has(flag::computed))
    return true;
  const JsNode &property = ctx.node(n.b);
  if (property.kind != JsKind::Identifier || ctx.node(n.a).kind == JsKind::ThisExpression ||
      property.text == "length" || ctx.getter_names.contains(property.text))
    return false;
  const std::vector<std::string> path = member_path(ctx, id);
  if (path.empty())
    return true;
  if (path.size() == 2 && ctx.node(n.a).kind == JsKind::Identifier &&
      (path[0] == "Number" || path[0] == "Math" || path[0] == "console"))
    return false;
  if (is_one_of(path[0], {"bru", "req", "res"}) && !ctx.postman_mode &&
      !scope_declares_name(ctx, path[0]))
    return false;
  return !may_name_library(ctx, path[0]);
}

// A run of plain member reads as one js_read of their keys: one call however long the run, and
// the walk copies only the value it ends on.
std::string lower_read_chain(LoweringContext &ctx, NodeId id) {
  constexpr std::size_t most_keys = 32;
  std::vector<NodeId> links;
  NodeId at = id;
  while (links.size() < most_keys && is_read_link(ctx, at)) {
    links.push_back(at);
    at = ctx.node(at).a;
  }
  // A built-in constructor's name, and its prototype read as an object, begin no plain read.
  std::size_t first = 0;
  std::string base;
  const auto key_at = [&](std::size_t i) -> std::string_view {
    const JsNode &link = ctx.node(links[links.size() - 1 - i]);
    return link.has(flag::computed) ? std::string_view() : ctx.node(link.b).text;
  };
  if (!links.empty() && ctx.node(at).kind == JsKind::Identifier &&
      builtin_constructor_length(ctx.node(at).text) &&
      !scope_declares_name(ctx, ctx.node(at).text)) {
    const std::string &ctor = ctx.node(at).text;
    if (key_at(0) == "name") {
      base = quote_script_string(ctor);
      first = 1;
    } else if (key_at(0) == "prototype" && (links.size() == 1 || key_at(1) == "constructor")) {
      return unsupported_member(ctor + ".prototype as a value");
    }
  }
  if (first == links.size())
    return base.empty() ? lower_expression(ctx, at) : base;
  if (base.empty())
    base = lower_expression(ctx, at);
  std::string keys;
  std::uint64_t bracketed = 0;
  for (std::size_t i = first; i < links.size(); ++i) {
    const JsNode &link = ctx.node(links[links.size() - 1 - i]);
    keys += i == first ? "" : ", ";
    if (link.has(flag::computed)) {
      keys += lower_expression(ctx, link.b);
      bracketed |= std::uint64_t{1} << (i - first);
    } else {
      keys += quote_script_string(property_name(ctx.node(link.b).text));
    }
  }
  return js_read_text(base, keys, bracketed);
}

namespace {

// A built-in's method named as a value (Object.prototype.hasOwnProperty.call(o, k),
// Array.prototype.slice.call(arguments, 1), const keys = Object.keys): a function of `this`
// and its arguments, as the method's call is lowered.
std::optional<std::string> builtin_method_value(const LoweringContext &ctx, NodeId id,
                                                bool as_value) {
  static constexpr std::pair<std::string_view, std::string_view> values[] = {
      {"Object.prototype.hasOwnProperty",
       "js_named_fn(\"hasOwnProperty\", |k| js_in(js_str(k), this, true))"},
      {"Object.prototype.toString", "js_named_fn(\"toString\", || js_object_class_text(this))"},
      {"Object.keys", "js_named_fn(\"keys\", |o| js_object_keys(o))"},
      {"Object.values", "js_named_fn(\"values\", |o| object_values(o))"},
      {"Object.entries", "js_named_fn(\"entries\", |o| object_entries(o))"},
      {"Array.prototype.slice",
       "js_named_fn(\"slice\", |start, end| js_slice(this, \"slice\", start, end))"},
      {"String.prototype.toUpperCase", "js_named_fn(\"toUpperCase\", || js_str(this).to_upper())"},
      {"String.prototype.toLowerCase", "js_named_fn(\"toLowerCase\", || js_str(this).to_lower())"},
      {"String.prototype.trim", "js_named_fn(\"trim\", || js_str(this).js_trim())"}};
  // Function.prototype.call as a value (xs.map(String.prototype.trim.call, String.prototype.trim)):
  // its `this` is the function it calls, its first argument that call's `this`.
  static constexpr std::string_view call_value =
      "js_named_fn(\"call\", |__t, __a0, __a1| { let __this_arg = __t; "
      "__this_arg.js_call_with_this(this, [__a0, __a1]) })";
  // Plain names only: Object(x).keys is no built-in's member.
  std::vector<std::string_view> names;
  NodeId at = id;
  while (ctx.node(at).kind == JsKind::MemberExpression && !ctx.node(at).has(flag::computed) &&
         ctx.node(at).b != kNoNode && ctx.node(ctx.node(at).b).kind == JsKind::Identifier) {
    names.push_back(ctx.node(ctx.node(at).b).text);
    at = ctx.node(at).a;
    if (at == kNoNode)
      return std::nullopt;
  }
  const JsNode &root = ctx.node(at);
  if (names.empty() || root.kind != JsKind::Identifier ||
      !is_one_of(root.text, {"Object", "Array", "String", "Function"}) ||
      scope_declares_name(ctx, root.text))
    return std::nullopt;
  std::string joined = root.text;
  for (std::string_view name : std::views::reverse(names)) {
    joined += '.';
    joined += name;
  }
  for (const auto &[name, value] : values)
    if (joined == name)
      return std::string(value);
  if (as_value && joined == "Function.prototype.call")
    return std::string(call_value);
  if (as_value && joined.ends_with(".call"))
    for (const auto &[name, value] : values)
      if (joined.size() == name.size() + 5 && joined.starts_with(name))
        return std::string(call_value);
  return std::nullopt;
}

} // namespace

std::string lower_member(LoweringContext &ctx, NodeId id) {
  const JsNode &n = ctx.node(id);
  if (n.b == kNoNode)
    return unsupported_expression(ctx, span_of(n));
  if (auto value = builtin_method_value(ctx, id, true))
    return *value;
  if (is_read_link(ctx, id))
    return lower_read_chain(ctx, id);
  if (n.has(flag::computed))
    return lower_expression(ctx, n.a) + "[" + lower_expression(ctx, n.b) + "]";
  return lower_static_member(ctx, id);
}

// The callee as JavaScript's errors name it: o.a.b, o[0] for a number key, this.x; none for
// anything else.
std::optional<std::string> callee_text(const LoweringContext &ctx, NodeId id) {
  if (id == kNoNode)
    return std::nullopt;
  const JsNode &n = ctx.node(id);
  if (n.kind == JsKind::Identifier)
    return n.text;
  if (n.kind == JsKind::ThisExpression)
    return std::string("this");
  if (n.kind == JsKind::ParenthesizedExpression)
    return callee_text(ctx, n.a);
  if (n.kind != JsKind::MemberExpression || n.b == kNoNode)
    return std::nullopt;
  auto object = callee_text(ctx, n.a);
  if (!object)
    return std::nullopt;
  const JsNode &p = ctx.node(n.b);
  const bool computed = n.has(flag::computed);
  if ((!computed && p.kind == JsKind::Identifier) || (computed && p.kind == JsKind::StringLiteral))
    return *object + "." + p.text;
  if (computed && p.kind == JsKind::NumberLiteral)
    return *object + "[" + number_text(p.text) + "]";
  return std::nullopt;
}

std::string lower_new(LoweringContext &ctx, const JsNode &n) {
  std::vector<std::string> args;
  std::vector<NodeId> arg_ids;
  for (NodeId a : ctx.list(n))
    if (ctx.node(a).kind != JsKind::SpreadElement) {
      args.push_back(lower_expression(ctx, a));
      arg_ids.push_back(a);
    }
  auto first = [&](const std::string &fallback) { return args.empty() ? fallback : args[0]; };
  const JsNode *callee = n.a == kNoNode ? nullptr : &ctx.node(n.a);
  if (callee != nullptr && callee->kind == JsKind::Identifier) {
    const std::string &name = callee->text;
    const bool local = scope_declares_name(ctx, name);
    // A RegExp value with its source and flags (new RegExp(word, "g") replaces every match).
    if (name == "RegExp" && !local) {
      std::string source = args.empty() ? std::string("\"\"") : "js_string(" + args[0] + ")";
      std::string flags = args.size() > 1 ? "js_string(" + args[1] + ")" : std::string("\"\"");
      if (!arg_ids.empty() && ctx.node(arg_ids[0]).kind == JsKind::RegExpLiteral) {
        const JsNode &re = ctx.node(arg_ids[0]);
        source = quote_script_string(re.text);
        if (args.size() < 2)
          flags = quote_script_string(regexp_literal_flags(ctx, re));
      }
      return "js_regexp(#{pattern: " + source + ", flags: " + flags + "})";
    }
    if (name == "String")
      return args.empty() ? std::string("\"\"") : "js_string(" + args[0] + ")";
    if (name == "URLSearchParams") {
      if (args.empty())
        return "#{}";
      if (ctx.node(arg_ids[0]).kind == JsKind::ObjectExpression)
        return args[0];
      return "url_search_params(js_string(" + args[0] + "))";
    }
    if (name == "Promise" && !local)
      return "js_promise_new(" + first("()") + ")";
    if (name == "Boolean")
      return args.empty() ? std::string("false") : "js_truthy(" + args[0] + ")";
    // A Number wrapper is its plain number, as the String and Boolean ones are plain values.
    if (name == "Number" && !local)
      return args.empty() ? std::string("0.0") : "js_number(" + args[0] + ")";
    if (name == "URL" && !args.empty())
      return args.size() == 1 ? "url_parts(" + args[0] + ")"
                              : "url_parts_with_base(" + args[0] + ", " + args[1] + ")";
    // Even without arguments a Map and a Set are the tagged values their methods take (a plain
    // #{} or [] refuses add, set and has), and new Array(3) is three holes, not [3].
    if (name == "Map" && (args.empty() || !local))
      return "js_map_from(" + (args.empty() ? std::string("()") : args[0]) + ")";
    if (name == "Set" && (args.empty() || !local))
      return "js_set_from(" + (args.empty() ? std::string("()") : args[0]) + ")";
    if (name == "Ajv" ||
        (!local && ctx.aliases.contains(name) && ctx.aliases.find(name)->second == "ajv"))
      return ajv_instance_value(!arg_ids.empty() && is_all_errors_option(ctx, arg_ids[0]));
    if (name == "Array" && !local)
      return "js_array_new(" + lower_argument_array(ctx, ctx.list(n)) + ")";
    if (name == "Date") {
      // A Date object: its milliseconds, marked so that JSON writes it as its ISO text.
      if (args.empty())
        return "js_date_object(now())";
      // A whole literal is the milliseconds; 1.9 is cut to 1 as Date does.
      if (args.size() == 1)
        return ctx.node(arg_ids[0]).kind == JsKind::NumberLiteral &&
                       args[0].find_first_not_of("0123456789") == std::string::npos
                   ? "js_date_object(" + args[0] + ")"
                   : "js_date_object(js_date_value(" + args[0] + "))";
      // new Date(year, month, ...) counts its parts as Date.UTC does, in local time.
      std::string parts;
      for (const std::string &p : args)
        parts += (parts.empty() ? "" : ", ") + p;
      return "js_date_object(js_date_value(js_date_local([" + parts + "])))";
    }
    if (is_one_of(name, {"Error", "TypeError", "RangeError", "SyntaxError", "ReferenceError"}) &&
        !local)
      return "js_error_object(" + quote_script_string(name) + ", " +
             (args.empty() ? std::string("()") : args[0]) +
             (args.size() > 1 ? ", " + args[1] : std::string()) + ")";
    const auto alias = ctx.aliases.find(name);
    if (alias != ctx.aliases.end() && alias->second == "xml2js")
      return first("#{}");
  }
  // new (require('ajv'))(...) is new Ajv(...).
  if (auto module = require_call_module(ctx, unparenthesized(ctx, n.a));
      module && module_global_name(trimmed_module(*module)) == "ajv")
    return ajv_instance_value(!arg_ids.empty() && is_all_errors_option(ctx, arg_ids[0]));
  if (callee != nullptr) {
    const std::vector<std::string> path = member_path(ctx, n.a);
    if (path.size() == 2 && path[1] == "Parser" && callee->kind == JsKind::MemberExpression) {
      const auto alias = ctx.aliases.find(path[0]);
      if (path[0] == "xml2js" || (alias != ctx.aliases.end() && alias->second == "xml2js"))
        return first("#{}");
    }
  }
  // A member path is named in the error of a callee that cannot be constructed.
  std::string named;
  if (callee != nullptr && callee->kind == JsKind::MemberExpression)
    if (auto text = callee_text(ctx, n.a))
      named = ", " + quote_script_string(*text);
  if (callee != nullptr && callee->kind == JsKind::Identifier)
    named = ", " + quote_script_string(callee->text);
  return "js_new(" + lower_expression(ctx, n.a) + ", " + lower_argument_array(ctx, ctx.list(n)) +
         named + ")";
}

// A pattern held as a value is a RegExp object, for test, exec, split and the rest.
std::string lower_regexp(LoweringContext &ctx, const JsNode &n) {
  return "js_regexp(#{pattern: " + quote_script_string(n.text) +
         ", flags: " + quote_script_string(regexp_literal_flags(ctx, n)) + "})";
}

std::string lower_class_expression(LoweringContext &ctx, NodeId id) {
  const JsNode &n = ctx.node(id);
  const std::string name =
      n.a != kNoNode ? script_identifier(ctx.node(n.a).text) : temp_name(ctx, "class");
  return "({ let " + name + " = (); " + name + " = " + lower_class(ctx, id, name) + "; " + name +
         " })";
}

} // namespace

std::string receiver_text(const LoweringContext &ctx, NodeId id) {
  if (id == kNoNode)
    return "(intermediate value)";
  if (auto path = callee_text(ctx, id))
    return *path;
  const JsNode &n = ctx.node(id);
  switch (n.kind) {
  case JsKind::StringLiteral:
    return "\"" + n.text + "\"";
  case JsKind::NumberLiteral:
    return number_text(n.text);
  case JsKind::BooleanLiteral:
    return n.text;
  case JsKind::NullLiteral:
    return "null";
  case JsKind::TemplateLiteral:
    if (ctx.list(n).size() == 1 && ctx.node(ctx.list(n)[0]).kind == JsKind::TemplateElement)
      return "\"" + ctx.node(ctx.list(n)[0]).text + "\"";
    break;
  case JsKind::ParenthesizedExpression:
  case JsKind::ChainExpression:
    return receiver_text(ctx, n.a);
  case JsKind::CallExpression:
    return receiver_text(ctx, n.a) + "(...)";
  case JsKind::MemberExpression: {
    if (n.b == kNoNode)
      break;
    const JsNode &p = ctx.node(n.b);
    const std::string object = receiver_text(ctx, n.a);
    if (!n.has(flag::computed) && p.kind == JsKind::Identifier)
      return object + "." + p.text;
    if (n.has(flag::computed) && p.kind == JsKind::StringLiteral)
      return object + "." + p.text;
    if (n.has(flag::computed) && p.kind == JsKind::NumberLiteral)
      return object + "[" + number_text(p.text) + "]";
    if (n.has(flag::computed) && p.kind == JsKind::Identifier)
      return object + "[" + p.text + "]";
    break;
  }
  default:
    break;
  }
  return "(intermediate value)";
}

// What node's error names when the source of a for-of is no iterable: a call's callee, which
// may be no function, or the source as the script wrote it.
std::string iterated_text(const LoweringContext &ctx, NodeId id) {
  const NodeId source = unparenthesized(ctx, id);
  if (ctx.node(source).kind == JsKind::CallExpression)
    return receiver_text(ctx, ctx.node(source).a) + " is not a function or its return value";
  return receiver_text(ctx, source);
}

std::string lower_receiver(LoweringContext &ctx, NodeId id) {
  if (auto value = builtin_method_value(ctx, id, false))
    return *value;
  std::vector<NodeId> links;
  NodeId at = id;
  while (is_read_link(ctx, at)) {
    links.push_back(at);
    at = ctx.node(at).a;
  }
  if (links.empty())
    return lower_expression(ctx, id);
  // The links stay a path into the variable, as the base's own lowering would write them.
  const NestingGuard guard(ctx);
  if (guard.too_deep())
    return unsupported_expression(ctx, span_of(ctx.node(id)));
  std::string out = lower_expression(ctx, at);
  for (const NodeId id_of_link : std::views::reverse(links)) {
    const JsNode &link = ctx.node(id_of_link);
    out += link.has(flag::computed) ? "[" + lower_expression(ctx, link.b) + "]"
                                    : member_suffix(property_name(ctx.node(link.b).text));
  }
  return out;
}

std::string lower_expression(LoweringContext &ctx, NodeId id) {
  if (id == kNoNode)
    return "()";
  const NestingGuard guard(ctx);
  const JsNode &n = ctx.node(id);
  if (guard.too_deep())
    return unsupported_expression(ctx, span_of(n));
  switch (n.kind) {
  case JsKind::BooleanLiteral:
    return n.text;
  case JsKind::NullLiteral:
    return "js_null()";
  case JsKind::NumberLiteral:
    return number_text(n.text);
  case JsKind::StringLiteral:
    return quote_script_string(n.text);
  case JsKind::TemplateLiteral:
    return lower_template(ctx, n);
  case JsKind::TaggedTemplateExpression:
    if (auto raw = lower_string_raw(ctx, n))
      return *raw;
    return unsupported_expression(ctx, span_of(n));
  case JsKind::Identifier:
    return lower_identifier(ctx, n);
  case JsKind::ArrayExpression:
    return lower_array(ctx, n);
  case JsKind::ObjectExpression:
    return lower_object(ctx, n);
  case JsKind::ArrowFunctionExpression:
  case JsKind::FunctionExpression:
    return lower_function_value(ctx, id);
  case JsKind::ClassExpression:
    return lower_class_expression(ctx, id);
  case JsKind::AssignmentExpression:
    return lower_assignment(ctx, id);
  case JsKind::AwaitExpression:
    return "js_await(" + lower_expression(ctx, n.a) + ")";
  case JsKind::BinaryExpression:
    return lower_binary(ctx, n);
  case JsKind::LogicalExpression:
    return lower_logical(ctx, n);
  case JsKind::ConditionalExpression:
    return "(if " + lower_condition(ctx, n.a) + " { " + lower_expression(ctx, n.b) + " } else { " +
           lower_expression(ctx, n.c) + " })";
  case JsKind::CallExpression:
    return lower_call(ctx, id);
  case JsKind::ChainExpression:
    if (auto flat = lower_flat_chain(ctx, n.a))
      return *flat;
    return lower_chain_element(ctx, n.a);
  case JsKind::ImportExpression:
    return ctx.postman_mode ? std::string("js_dynamic_import()")
                            : unsupported_expression(ctx, span_of(n));
  case JsKind::NewExpression:
    return lower_new(ctx, n);
  case JsKind::ParenthesizedExpression:
    if (n.a != kNoNode && ctx.node(n.a).kind == JsKind::AssignmentExpression) {
      // (a[k] = v) as a value: Scrivel's assignment is a statement.
      ctx.assignment_as_value = true;
      std::string text = lower_expression(ctx, n.a);
      ctx.assignment_as_value = false;
      return "(" + text + ")";
    }
    return "(" + lower_expression(ctx, n.a) + ")";
  case JsKind::SequenceExpression:
    return lower_sequence(ctx, n, true);
  case JsKind::ThisExpression:
    // The top level's `this` is the script's own object, which a text given to eval shares
    // when it runs at the top level.
    if (ctx.postman_mode && ctx.this_stack.empty())
      return lowering_eval_text()
                 ? std::string("(if is_def_var(\"__js_top_this\") { __js_top_this } else { #{} })")
                 : std::string("__js_top_this");
    return lower_this(ctx);
  case JsKind::UnaryExpression:
    return lower_unary(ctx, n);
  case JsKind::UpdateExpression:
    return lower_update(ctx, n, true);
  case JsKind::YieldExpression:
    return lower_yield(ctx, n);
  case JsKind::MemberExpression:
    return lower_member(ctx, id);
  case JsKind::RegExpLiteral:
    return lower_regexp(ctx, n);
  // A BigInt would read as a plain number and lose its digits: refused where it is.
  case JsKind::BigIntLiteral:
    return unsupported_member("BigInt");
  default:
    return unsupported_expression(ctx, span_of(n));
  }
}

std::string lower_discarded(LoweringContext &ctx, NodeId id) {
  if (id != kNoNode && ctx.node(id).kind == JsKind::UpdateExpression)
    return lower_update(ctx, ctx.node(id), false);
  if (id != kNoNode && ctx.node(id).kind == JsKind::SequenceExpression)
    return lower_sequence(ctx, ctx.node(id), false);
  return lower_expression(ctx, id);
}

std::string lower_assignment(LoweringContext &ctx, NodeId id) {
  const JsNode &n = ctx.node(id);
  const std::string &op = n.text;
  const bool as_value = std::exchange(ctx.assignment_as_value, false);
  const JsNode *target = n.a == kNoNode ? nullptr : &ctx.node(n.a);
  if (target == nullptr || stores_on_top_level_this(ctx, n.a))
    return unsupported_expression(ctx, span_of(n));
  if (target->kind == JsKind::Identifier && read_before_initialization(ctx, *target))
    return "({ " + lower_expression(ctx, n.b) + "; throw " +
           quote_script_string(uninitialized_read_message(target->text, ctx.bruno_mode)) + "; })";
  if (target->kind == JsKind::Identifier && binds_constant(ctx, target->text))
    return constant_assignment(ctx, target->text, lower_expression(ctx, n.b));
  if (target->kind == JsKind::ObjectPattern || target->kind == JsKind::ArrayPattern ||
      target->kind == JsKind::ObjectExpression || target->kind == JsKind::ArrayExpression) {
    const std::string value = lower_expression(ctx, n.b);
    const std::string t = temp_name(ctx, "assign");
    std::vector<std::string> statements;
    lower_assignment_pattern(ctx, n.a, t, statements);
    std::string joined;
    for (const std::string &s : statements)
      joined += " " + s;
    return "{ let " + t + " = " + value + ";" + joined + " }";
  }
  if (target->kind == JsKind::MemberExpression && !target->has(flag::computed) &&
      target->b != kNoNode && ctx.node(target->b).text == "constructor" && target->a != kNoNode) {
    const JsNode &object = ctx.node(target->a);
    if (object.kind == JsKind::MemberExpression && !object.has(flag::computed) &&
        object.b != kNoNode && ctx.node(object.b).text == "prototype")
      return "()";
  }
  auto simple = [&](const JsNode &t) {
    return t.kind == JsKind::Identifier || t.kind == JsKind::MemberExpression;
  };
  if (op == "=" && n.b != kNoNode && ctx.node(n.b).kind == JsKind::AssignmentExpression &&
      ctx.node(n.b).text == "=") {
    // a = b = c: the value once, then each target from the innermost out.
    std::vector<NodeId> targets{n.a};
    NodeId value = n.b;
    while (value != kNoNode && ctx.node(value).kind == JsKind::AssignmentExpression &&
           ctx.node(value).text == "=") {
      targets.push_back(ctx.node(value).a);
      value = ctx.node(value).b;
    }
    for (NodeId t : targets)
      if (t == kNoNode || !simple(ctx.node(t)))
        return unsupported_expression(ctx, span_of(n));
    std::string statements;
    const std::string v = lower_expression(ctx, value);
    for (const NodeId target : std::views::reverse(targets)) {
      const JsNode &t = ctx.node(target);
      std::string s;
      if (auto accessor = accessor_target(ctx, target)) {
        s = accessor->first + ".js_set(" + accessor->second + ", __v)";
      } else if (ctx.postman_mode && t.kind == JsKind::Identifier &&
                 !scope_declares_name(ctx, t.text) && !is_sandbox_name(t.text)) {
        s = lower_global_assignment(ctx, t.text, "=", "__v");
      } else {
        s = lower_member_target(ctx, target) + " = __v";
      }
      statements += (statements.empty() ? "" : "; ") + s;
    }
    return "({ let __v = " + v + "; " + statements + "; __v })";
  }
  if (auto accessor = accessor_target(ctx, n.a)) {
    const auto &[o, p] = *accessor;
    const std::string v = lower_expression(ctx, n.b);
    if (op == "=")
      return o + ".js_set(" + p + ", " + v + ")";
    const std::string g = "js_get(" + o + ", " + p + ")";
    return o + ".js_set(" + p + ", " + compound_value(op, g, v) + ")";
  }
  if (ctx.postman_mode && target->kind == JsKind::Identifier &&
      !scope_declares_name(ctx, target->text) && !is_sandbox_name(target->text))
    return lower_global_assignment(ctx, target->text, op, lower_expression(ctx, n.b));
  if (!simple(*target))
    return unsupported_expression(ctx, span_of(n));
  if (auto hoisted = hoisted_target(ctx, n.a)) {
    const std::string v = lower_expression(ctx, n.b);
    const auto &[bind, t] = *hoisted;
    if (op == "=" && as_value)
      return "({ " + bind + "let __v = " + v + "; " + t + " = __v; __v })";
    if (op == "=")
      return "({ " + bind + t + " = " + v + " })";
    if (op == "+=" || op == "-=" || op == "*=")
      return "({ " + bind + t + " " + op + " " + v + " })";
    if (is_bit_assignment(op))
      return "({ " + bind + t + " = " + compound_value(op, t, v) + " })";
    return unsupported_expression(ctx, span_of(n));
  }
  const std::string t = lower_member_target(ctx, n.a);
  const std::string v = lower_expression(ctx, n.b);
  // o.p = v in a script that freezes objects: a frozen object, or a closed one without p,
  // keeps what it holds, as sloppy JavaScript ignores the write.
  if (op == "=" && ctx.checks_integrity && target->kind == JsKind::MemberExpression &&
      !target->has(flag::computed) && target->b != kNoNode &&
      ctx.node(target->b).kind == JsKind::Identifier && target->a != kNoNode &&
      ctx.node(target->a).kind == JsKind::Identifier &&
      scope_declares_name(ctx, ctx.node(target->a).text)) {
    const std::string o = lower_member_target(ctx, target->a);
    const bool strict =
        std::any_of(ctx.strict_spans.begin(), ctx.strict_spans.end(), [&](const auto &span) {
          return n.start >= span.first && n.end <= span.second;
        });
    return "({ let __v = " + v + "; " + o + " = js_integrity_set(" + o + ", " +
           quote_script_string(property_name(ctx.node(target->b).text)) + ", __v" +
           (strict ? ", true" : "") + "); __v })";
  }
  if (op == "=" && as_value)
    return "({ let __v = " + v + "; " + t + " = __v; __v })";
  if (op == "=")
    return t + " = " + v;
  // A property of the host's objects (pm.request.body.raw += "!") is read as a value is read,
  // then set: Scrivel's compound assignment cannot read through them.
  if (target->kind == JsKind::MemberExpression &&
      (is_one_of(op, {"+=", "-=", "*=", "/=", "%="}) || is_bit_assignment(op))) {
    NodeId root = n.a;
    while (root != kNoNode && ctx.node(root).kind == JsKind::MemberExpression)
      root = ctx.node(root).a;
    const JsNode *r = root == kNoNode ? nullptr : &ctx.node(root);
    if (r != nullptr && r->kind == JsKind::Identifier && !scope_declares_name(ctx, r->text) &&
        is_one_of(r->text, {"pm", "req", "res", "bru", "request"})) {
      return t + " = " + compound_value(op, lower_expression(ctx, n.a), v);
    }
  }
  if (is_one_of(op, {"/=", "%=", "*=", "-="}) || is_bit_assignment(op))
    return t + " = " + compound_value(op, t, v);
  if (op == "||=")
    return "({ let __t = " + t + "; if truthy(__t) { __t } else { " + t + " = " + v + "; " + t +
           " } })";
  if (op == "&&=")
    return "({ let __t = " + t + "; if truthy(__t) { " + t + " = " + v + "; " + t +
           " } else { __t } })";
  if (op == "?\?=")
    return "({ let __t = " + t + "; if !js_nullish(__t) { __t } else { " + t + " = " + v + "; " +
           t + " } })";
  return t + " " + op + " " + v;
}

std::string lower_member_target(LoweringContext &ctx, NodeId id) {
  const JsNode &n = ctx.node(id);
  if (n.kind == JsKind::Identifier)
    return script_identifier(n.text);
  if (n.kind == JsKind::MemberExpression && n.b != kNoNode) {
    const std::string object = lower_target_path(ctx, n.a);
    if (n.has(flag::computed))
      return object + "[" + lower_expression(ctx, n.b) + "]";
    const JsNode &property = ctx.node(n.b);
    if (property.kind == JsKind::PrivateIdentifier)
      return object + ".__js_priv_" + property.text;
    return object + member_suffix(property_name(property.text));
  }
  return unsupported_expression(ctx, span_of(n));
}

std::string lower_regexp_argument(LoweringContext &ctx, NodeId id) {
  const JsNode &n = ctx.node(id);
  if (n.kind != JsKind::RegExpLiteral)
    return lower_expression(ctx, id);
  const auto literal = regex_source_literal(n.text);
  // A plain text without flags is a substring search; a flag (i above all) keeps the pattern.
  if (literal && n.text2.empty())
    return "/*re*/" + quote_script_string(*literal);
  return "/*rx*/#{pattern: " + quote_script_string(n.text) +
         ", flags: " + quote_script_string(regexp_literal_flags(ctx, n)) + "}";
}

namespace {

// The pattern source of a plain text held as a string literal: the text's pattern characters
// escaped again, so that /a\.b/ stays a dot and does not match "axb".
std::string literal_pattern_source(std::string_view literal) {
  if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"')
    return std::string(literal);
  static constexpr std::string_view special = "$()*+.?[]^{|}";
  std::string out = "\"";
  for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
    const char c = literal[i];
    if (c == '\\' && i + 2 < literal.size()) {
      // An escape of the literal; a backslash of the text is one of the pattern too.
      if (literal[i + 1] == '\\')
        out += "\\\\";
      out += literal.substr(i, 2);
      ++i;
      continue;
    }
    if (special.find(c) != std::string_view::npos)
      out += "\\\\";
    out += c;
  }
  return out + '"';
}

} // namespace

std::string materialize_regexp_marker(std::string_view text) {
  if (text.starts_with("/*re*/"))
    return "#{__js_type: " + quote_script_string("RegExp") +
           ", source: " + literal_pattern_source(text.substr(6)) + ", flags: \"\"}";
  if (text.starts_with("/*rx*/"))
    return "js_regexp(" + std::string(text.substr(6)) + ")";
  return std::string(text);
}

} // namespace selvor::bruno_script
