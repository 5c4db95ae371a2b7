#include "script/translate/lowering/emitters.h"

#include "script/translate/lowering/bruno_objects.h"
#include "script/translate/lowering/chai.h"
#include "script/translate/lowering/method_names.h"
#include "script/translate/lowering/module_chains.h"
#include "script/translate/lowering/modules.h"

#include <algorithm>

namespace selvor::bruno_script {
namespace {

// A template with nothing put in: its text is known as the script is read.
bool plain_template(const LoweringContext &ctx, NodeId id) {
  const JsNode &n = ctx.node(id);
  if (n.kind != JsKind::TemplateLiteral)
    return false;
  for (NodeId part : ctx.list(n))
    if (ctx.node(part).kind != JsKind::TemplateElement)
      return false;
  return true;
}

using js::kNoNode;

bool one_of(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool is_number_static_name(std::string_view name) {
  return one_of(name,
                {"isNaN", "isFinite", "parseInt", "isInteger", "parseFloat", "isSafeInteger"});
}

bool is_runtime_global(std::string_view name) {
  return one_of(name, {"_",       "ajv",     "tv4",      "url",       "bru",        "req",
                       "res",     "uuid",    "Math",     "JSON",      "Date",       "Array",
                       "moment",  "assert",  "xml2js",   "Number",    "Object",     "String",
                       "Promise", "console", "CryptoJS", "csv_parse", "querystring"});
}

std::string renamed_method(std::string_view m) {
  for (const auto &[js, scrivel] : renamed_methods)
    if (js == m)
      return std::string(scrivel);
  return std::string(m);
}

// hasOwnProperty is the engine's `in` unless an object may hold what is not its own: an
// accessor, or a prototype's members copied in by Object.create.
bool own_check_at_runtime(const LoweringContext &ctx) {
  return !ctx.getter_names.empty() || !ctx.setter_names.empty() || ctx.creates_objects ||
         ctx.defines_properties;
}

struct CallParts {
  const JsNode *node = nullptr;
  const NodeId *node_id = nullptr;
  std::vector<NodeId> args; // expression arguments (spreads left out)
  std::vector<std::string> lowered;
  std::vector<std::string> path; // the callee's member path
  bool spread = false;           // the arguments' count is known only when the call runs
  // The name the built arguments are bound to, where a spread call's rows read them by place;
  // `lowered` is then its first items.
  std::string spread_array;
  mutable bool general = false; // lowered by a form that takes the arguments as they come
  std::string receiver;         // the method's object, where it is bound already
  bool this_bound = false;      // the callback binds the call's thisArg: it takes two arguments
};

std::string dotted(const std::vector<std::string> &path) {
  std::string out;
  for (const std::string &p : path)
    out += (out.empty() ? "" : ".") + p;
  return out;
}

// A function literal whose lowered parameter list gathers the call's arguments into one list
// (a rest parameter, or a function that reads `arguments`).
bool gathering_closure(const LoweringContext &ctx, const CallParts &c, std::size_t i) {
  const JsKind kind = ctx.node(c.args[i]).kind;
  if (kind != JsKind::ArrowFunctionExpression && kind != JsKind::FunctionExpression)
    return false;
  const std::string &text = c.lowered[i];
  const std::size_t bar = text.find('|');
  const std::size_t end = bar == std::string::npos ? bar : text.find('|', bar + 1);
  return end != std::string::npos &&
         text.substr(bar, end - bar).find("__rest_") != std::string::npos;
}

std::string joined(const std::vector<std::string> &items, std::size_t from = 0) {
  std::string out;
  for (std::size_t i = from; i < items.size(); ++i)
    out += (i == from ? "" : ", ") + items[i];
  return out;
}

// The arguments as one array; spreads need the building form.
// The arguments of a call of a script's own function: a pattern there is a RegExp object.
std::string array_text(LoweringContext &ctx, const CallParts &c) {
  c.general = true;
  if (!c.spread_array.empty())
    return c.spread_array;
  if (!c.spread) {
    std::vector<std::string> args;
    args.reserve(c.lowered.size());
    for (const std::string &a : c.lowered)
      args.push_back(materialize_regexp_marker(a));
    return "[" + joined(args) + "]";
  }
  return lower_argument_array(ctx, ctx.list(*c.node));
}

// The arguments of the generic call forms. A spread is built into the array, so that
// f(...xs) hands f the items of xs, not nothing; the arguments lowered again there leave no
// second diagnostics.
std::string generic_arguments(LoweringContext &ctx, const CallParts &c) {
  c.general = true;
  if (!c.spread_array.empty())
    return c.spread_array;
  if (!c.spread)
    return "[" + joined(c.lowered) + "]";
  const std::size_t mark = ctx.diagnostics->size();
  std::string text = lower_argument_array(ctx, ctx.list(*c.node));
  ctx.diagnostics->resize(mark);
  return text;
}

// The arguments from `from` on, as one array. The whole list is the same form whatever its
// count, so a spread call taking it needs no lowering per count.
std::string rest_list(LoweringContext &ctx, const CallParts &c, std::size_t from) {
  c.general = c.general || from == 0;
  if (!c.spread_array.empty())
    return from == 0
               ? c.spread_array
               : "js_slice(" + c.spread_array + ", \"slice\", " + std::to_string(from) + ", ())";
  if (from == 0)
    return generic_arguments(ctx, c);
  return "[" + joined(c.lowered, from) + "]";
}

// A variable, `this`, or a chain of named members over one: a place a method call can change.
bool is_place_receiver(const LoweringContext &ctx, NodeId id) {
  for (NodeId at = id; at != kNoNode;) {
    const JsNode &n = ctx.node(at);
    if (n.kind == JsKind::Identifier || n.kind == JsKind::ThisExpression)
      return true;
    if (n.kind != JsKind::MemberExpression || n.has(js::flag::computed) ||
        n.has(js::flag::optional))
      return false;
    at = n.a;
  }
  return false;
}

std::string arg_or(const CallParts &c, std::size_t i, const std::string &fallback) {
  return i < c.lowered.size() ? c.lowered[i] : fallback;
}

bool local(const LoweringContext &ctx, std::string_view name) {
  return scope_declares_name(ctx, name);
}

// The library a chain starts from when it calls on require("<module>") itself, as in
// require("querystring").parse(text): the chain is lowered as on a name bound to it.
std::optional<std::string> required_library(const LoweringContext &ctx, NodeId call,
                                            const std::vector<std::string> &path) {
  const NodeId callee = ctx.node(call).a;
  if (path.empty() || path[0] != "require" || local(ctx, "require") || callee == kNoNode ||
      ctx.node(callee).kind == JsKind::Identifier)
    return std::nullopt;
  for (NodeId id = callee; id != kNoNode;) {
    const JsNode &n = ctx.node(id);
    if (auto module = require_call_module(ctx, id))
      return module_global_name(trimmed_module(*module));
    if (n.kind != JsKind::CallExpression && n.kind != JsKind::MemberExpression &&
        n.kind != JsKind::ParenthesizedExpression && n.kind != JsKind::ChainExpression)
      return std::nullopt;
    id = n.a;
  }
  return std::nullopt;
}

std::optional<std::string> global_function(LoweringContext &ctx, const CallParts &c) {
  const std::string &name = c.path[0];
  const std::size_t n = c.args.size();
  // No global function takes a pattern: a regular expression is the RegExp it is, so that
  // String(/a+/g) is "/a+/g" and Number(/1/) NaN, not those of its pattern text.
  auto arg = [&](std::size_t i) { return materialize_regexp_marker(c.lowered[i]); };
  // atob and btoa keep their own reading (a byte per unit, their errors thrown); the script
  // API's base64_decode and base64_encode are standard base64 of UTF-8 text.
  if (name == "atob" && n == 1)
    return "atob(js_string(" + arg(0) + "))";
  if (name == "btoa" && n == 1)
    return "btoa(js_string(" + arg(0) + "))";
  if (n == 0) {
    if (name == "Date")
      // JavaScript's Date() is the text of now, as Date's toString writes it.
      return std::string("js_date_text(now())");
    if (name == "String")
      return std::string("\"\"");
    if (name == "Number")
      return std::string("0.0");
    if (name == "Boolean")
      return std::string("false");
    if (name == "parseInt" || name == "parseFloat")
      return std::string("js_number_constant(\"NaN\")");
  }
  if (n == 1) {
    const std::string a = arg(0);
    if (name == "String")
      return "js_string(" + a + ")";
    if (name == "Number")
      return "js_number(" + a + ")";
    if (name == "Boolean")
      return "js_truthy(" + a + ")";
    // The global forms convert their argument first (isNaN("abc") is true), unlike
    // Number.isNaN and Number.isFinite.
    if (name == "isNaN" || name == "isFinite")
      return "js_number_static(" + quote_script_string(name) + ", [js_number(" + a + ")])";
    if (name == "parseInt")
      return "js_parse_int(" + a + ", ())";
    if (name == "parseFloat")
      return "js_parse_float(" + a + ")";
    // JavaScript's answers ("a b" gives "a%20b"), not the form encoding of url_encode.
    if (name == "encodeURIComponent")
      return "js_encode_uri_component(" + a + ")";
    if (name == "decodeURIComponent")
      return "js_decode_uri_component(" + a + ")";
    if (name == "encodeURI")
      return "js_encode_uri(" + a + ")";
    if (name == "decodeURI")
      return "js_decode_uri(" + a + ")";
    if (name == "structuredClone")
      return a;
    if (name == "xml2Json" && !local(ctx, name)) {
      // The old sandbox's xml2Json gives undefined for text that is no XML, where
      // xml_to_json fails.
      const std::string text = "({ let __xml = (); try { __xml = xml_to_json(" + a +
                               ", #{explicitArray: false, trim: true}); } catch {} __xml })";
      if (ctx.postman_mode)
        return "({ pm_legacy_use(" + quote_script_string(name) + "); " + text + " })";
      return text;
    }
  }
  if (name == "Array" && !local(ctx, name))
    return "js_array_new(" + array_text(ctx, c) + ")";
  if (one_of(name, {"escape", "unescape"}) && !local(ctx, name))
    return unsupported_member(name);
  if (n == 2 && name == "parseInt")
    return "js_parse_int(" + arg(0) + ", " + arg(1) + ")";
  return std::nullopt;
}

// Node's Buffer instance methods the emulated Buffer lacks (it has toString, toJSON, equals,
// slice, subarray, fill and readUInt8).
bool node_buffer_method_missing(std::string_view m) {
  if (m == "readUInt8")
    return false;
  for (std::string_view verb : {"read", "write"}) {
    if (!m.starts_with(verb))
      continue;
    const std::string_view rest = m.substr(verb.size());
    for (std::string_view kind :
         {"Int", "UInt", "Uint", "Float", "Double", "BigInt", "BigUInt", "BigUint"})
      if (rest.starts_with(kind))
        return true;
  }
  return one_of(m, {"write", "indexOf", "lastIndexOf", "includes", "compare", "copy", "swap16",
                    "swap32", "swap64", "toLocaleString"});
}

std::optional<std::string> static_object_call(LoweringContext &ctx, const CallParts &c) {
  const std::string &object = c.path[0];
  const std::string &m = c.path[1];
  const std::size_t n = c.args.size();
  const std::string args = joined(c.lowered);
  if (local(ctx, object))
    return std::nullopt;
  if (object == "assert" && !ctx.postman_mode && !ctx.aliases.contains("assert"))
    if (auto text = lower_chai_assert_call(m, c.lowered))
      return text;
  if (object == "bru" && m == "sendRequest" && !ctx.postman_mode)
    return lower_send_request(ctx, *c.node_id, c.lowered);
  if (object == "Buffer" && m == "from" && n >= 1)
    return "buffer_from(" + c.lowered[0] + ", " + arg_or(c, 1, "\"utf8\"") + ")";
  // A Bruno script's Buffer is Buffer.from's bytes and nothing more.
  if (object == "Buffer" && !ctx.postman_mode &&
      one_of(m, {"alloc", "allocUnsafe", "allocUnsafeSlow", "byteLength", "compare", "concat",
                 "isBuffer", "isEncoding", "of", "copyBytesFrom"}))
    return unsupported_member("Buffer." + m);
  if (object == "String" && m == "fromCharCode")
    return "js_string_from_char_code(" + rest_list(ctx, c, 0) + ")";
  if (object == "String" && m == "raw" && n >= 1)
    return "js_string_raw(" + c.lowered[0] + ", " + rest_list(ctx, c, 1) + ")";
  if (object == "String" && m == "fromCodePoint")
    return "js_string_from_code_point(" + rest_list(ctx, c, 0) + ")";
  if (object == "String" && one_of(m, {"fromCodePoint", "raw"}))
    return unsupported_member("String." + m);
  if (object == "Promise") {
    static constexpr std::pair<std::string_view, std::string_view> statics[] = {
        {"all", "js_promise_all"},         {"any", "js_promise_any"},
        {"race", "js_promise_race"},       {"allSettled", "js_promise_all_settled"},
        {"resolve", "js_promise_resolve"}, {"reject", "js_promise_reject"}};
    for (const auto &[name, fn] : statics)
      if (name == m)
        return std::string(fn) + "(" + (c.spread_array.empty() ? args : c.lowered[0]) + ")";
  }
  if (object == "console" && is_console_method(m))
    return "js_console(" + quote_script_string(console_level(m)) + ", " + rest_list(ctx, c, 0) +
           ")";
  if (object == "console")
    if (auto value = console_member_value(m))
      return "js_call(" + *value + ", " + rest_list(ctx, c, 0) + ")";
  if (object == "JSON") {
    // A regular expression is written as the RegExp it is ({}), not as its marked pattern.
    const std::string value = n >= 1 ? materialize_regexp_marker(c.lowered[0]) : std::string();
    if (m == "stringify" && n == 1)
      return "to_json(" + value + ")";
    if (m == "stringify" && n == 2)
      return "to_json(" + value + ", " + c.lowered[1] + ", ())";
    if (m == "stringify" && n == 3)
      return "to_json(" + value + ", " + c.lowered[1] + ", " + c.lowered[2] + ")";
    if (m == "parse" && n == 1)
      return "parse_json(" + c.lowered[0] + ")";
    if (m == "parse" && n == 2)
      return "js_json_parse_revive(" + c.lowered[0] + ", " + c.lowered[1] + ")";
  }
  if (object == "Date") {
    if (m == "parse" && n == 1)
      return "js_date_parse(js_string(" + c.lowered[0] + "))";
    if (m == "now" && n == 0)
      return std::string("now()");
  }
  if (object == "test") {
    if (m == "index" && n == 0)
      return std::string("test_index()");
    if (m == "skip" && n >= 1)
      return "skip_test(" + c.lowered[0] + ")";
  }
  if (object == "Array") {
    if (m == "from" && n == 1)
      return "js_array_from(" + c.lowered[0] + ")";
    if (m == "from" && n == 2)
      return "js_array_from(" + c.lowered[0] + ").map(" + c.lowered[1] + ")";
    if (m == "isArray" && n == 1)
      return "js_type_is(" + c.lowered[0] + ", \"array\")";
    if (m == "of")
      return rest_list(ctx, c, 0);
  }
  if (object == "Object") {
    if (m == "keys" && n == 1)
      return "js_object_keys(" + c.lowered[0] + ")";
    // Property descriptors have no counterpart in the scripts' objects.
    if (m == "create" && n >= 2)
      return unsupported_member("Object.create with property descriptors");
    if (m == "create")
      return n == 0 ? std::string("#{}") : "js_object_create(" + c.lowered[0] + ")";
    if (m == "entries" && n == 1)
      return "object_entries(" + c.lowered[0] + ")";
    if (m == "fromEntries" && n == 1)
      return "js_object_from_entries(" + c.lowered[0] + ")";
    if (m == "values" && n == 1)
      return "object_values(" + c.lowered[0] + ")";
    if (m == "assign" && n >= 2)
      return "object_assign(" + c.lowered[0] + ", " + rest_list(ctx, c, 1) + ")";
    if (m == "hasOwn" && n == 2)
      return own_check_at_runtime(ctx) ? "js_in(" + c.lowered[1] + ", " + c.lowered[0] + ", true)"
                                       : "(" + c.lowered[1] + " in " + c.lowered[0] + ")";
    static constexpr std::pair<std::string_view, std::string_view> integrity[] = {
        {"freeze", "frozen"}, {"seal", "sealed"}, {"preventExtensions", "extensible"}};
    static constexpr std::pair<std::string_view, std::string_view> checks[] = {
        {"isFrozen", "frozen"}, {"isSealed", "sealed"}, {"isExtensible", "extensible"}};
    if (n >= 1) {
      for (const auto &[name, word] : checks)
        if (name == m)
          return "js_object_is(" + c.lowered[0] + ", " + quote_script_string(word) + ")";
      for (const auto &[name, word] : integrity)
        if (name == m)
          return "js_object_integrity(" + c.lowered[0] + ", " + quote_script_string(word) + ")";
    }
    if (m == "is" && n == 2)
      return "js_same_value(" + c.lowered[0] + ", " + c.lowered[1] + ")";
    if (m == "getOwnPropertyNames" && n == 1)
      return "js_own_property_names(" + c.lowered[0] + ")";
    if ((m == "defineProperty" || m == "defineProperties") && n >= 1 && !c.spread) {
      const std::string native =
          m == "defineProperty" ? "js_define_property" : "js_define_properties";
      const std::size_t wanted = m == "defineProperty" ? 3 : 2;
      std::string rest;
      for (std::size_t i = 1; i < wanted; ++i)
        rest += (i > 1 ? ", " : "") + (i < n ? c.lowered[i] : std::string("()"));
      // The object is changed where it is held, as JavaScript's is; one made in place is
      // changed and returned.
      const JsNode &target = ctx.node(unparenthesized(ctx, c.args[0]));
      const bool held =
          target.kind == JsKind::ThisExpression ||
          (target.kind == JsKind::MemberExpression && !target.has(js::flag::computed)) ||
          (target.kind == JsKind::Identifier && c.lowered[0] == script_identifier(target.text));
      if (held)
        return lower_target_path(ctx, c.args[0]) + "." + native + "(" + rest + ")";
      return native + "(" + c.lowered[0] + ", " + rest + ")";
    }
    // Statics the scripts do not carry fail by name, not as a missing Object.
    if (one_of(m, {"is", "getOwnPropertyNames", "getOwnPropertyDescriptor",
                   "getOwnPropertyDescriptors", "getOwnPropertySymbols", "getPrototypeOf",
                   "setPrototypeOf", "groupBy"}))
      return unsupported_member("Object." + m);
  }
  return std::nullopt;
}

// An expression whose value is a number whatever its operands hold: a number literal, or the
// result of arithmetic on one.
bool is_number_expression(const LoweringContext &ctx, NodeId id) {
  if (id == kNoNode)
    return false;
  const JsNode &n = ctx.node(id);
  switch (n.kind) {
  case JsKind::NumberLiteral:
    return true;
  case JsKind::ParenthesizedExpression:
    return is_number_expression(ctx, n.a);
  case JsKind::UnaryExpression:
    return n.text == "+" || n.text == "-" || n.text == "~";
  case JsKind::BinaryExpression:
    if (n.text == "+")
      return is_number_expression(ctx, n.a) && is_number_expression(ctx, n.b);
    return one_of(n.text, {"-", "*", "/", "%", "**", "|", "&", "^", "<<", ">>", ">>>"});
  default:
    return false;
  }
}

std::optional<std::string> method_call(LoweringContext &ctx, const CallParts &c) {
  const JsNode &callee = ctx.node(c.node->a);
  if (callee.kind != JsKind::MemberExpression || callee.has(js::flag::computed) ||
      callee.b == kNoNode || ctx.node(callee.b).kind != JsKind::Identifier)
    return std::nullopt;
  const std::string &m = ctx.node(callee.b).text;
  const NodeId object_id = callee.a;
  const JsNode &object = ctx.node(object_id);
  const std::size_t n = c.args.size();
  const std::string args = joined(c.lowered);
  if (object.kind == JsKind::RegExpLiteral && m == "test" && n == 1)
    return "(js_string_match(" + c.lowered[0] + ", " + quote_script_string(object.text) + ", " +
           quote_script_string(object.text2) + ") != ())";
  const std::vector<std::string> object_path = member_path(ctx, object_id);
  std::string tag;
  if (!object_path.empty()) {
    const auto it = ctx.aliases.find(object_path[0]);
    if (it != ctx.aliases.end())
      tag = it->second;
  }
  const std::string r = c.receiver.empty() ? lower_receiver(ctx, object_id) : c.receiver;
  // xs.map(f, thisArg): f is called with thisArg as its `this`.
  if (n == 2 && !c.spread && c.spread_array.empty() &&
      one_of(m, {"map", "filter", "find", "some", "every", "findIndex", "forEach", "flatMap"})) {
    CallParts bound = c;
    bound.receiver = r;
    bound.this_bound = true;
    bound.args.pop_back();
    bound.lowered = {"(|__a0, __a1| { let __this_arg = " + c.lowered[1] +
                     "; __this_arg.js_call_with_this(" + c.lowered[0] + ", [__a0, __a1]) })"};
    return method_call(ctx, bound);
  }
  if (tag == "moment_utc" && m == "format" && n == 0 && object_path.size() == 1)
    return "moment_format(" + r + ", \"YYYY-MM-DDTHH:mm:ss[Z]\")";
  if (tag == "URLSearchParams") {
    if (m == "toString" && n == 0)
      return "form_encode(" + r + ")";
    if (n == 1 && one_of(m, {"getAll", "get", "has", "delete"})) {
      const std::string fn = m == "getAll" ? "url_params_get_all" : "url_params_" + m;
      return fn + "(" + r + ", " + c.lowered[0] + ")";
    }
    if (n == 2 && (m == "append" || m == "set"))
      return "url_params_" + m + "(" + r + ", " + c.lowered[0] + ", " + c.lowered[1] + ")";
  }
  // Node's Buffer methods beyond the ones the emulated Buffer has.
  // (A receiver of Buffer itself is the class: Buffer.compare is its own.)
  if ((tag == "Buffer" || (object_path.size() > 1 && object_path[0] == "Buffer")) &&
      node_buffer_method_missing(m))
    return unsupported_member("buf." + m);
  // toString with a range is the Buffer's own method.
  if (tag == "Buffer" && m == "toString" && n <= 1)
    return "buffer_to_string(" + r + ", " + arg_or(c, 0, "\"utf8\"") + ")";
  if (m == "finally" && n == 1)
    return "js_promise_finally(" + r + ", " + c.lowered[0] + ")";
  // then() passes the value on, as then(undefined) does.
  if (m == "then" && n == 0 && !c.spread)
    return "js_promise_then(" + r + ", ())";
  if (m == "then" && n == 1)
    return "js_promise_then(" + r + ", " + c.lowered[0] + ")";
  if (m == "then" && n >= 2)
    return "js_promise_then(" + r + ", " + c.lowered[0] + ", " + c.lowered[1] + ")";
  if (m == "catch" && n == 1)
    return "js_promise_catch(" + r + ", " + c.lowered[0] + ")";
  if (object.kind == JsKind::Identifier && ctx.class_names.contains(object.text) &&
      !one_of(m, {"apply", "call", "bind"})) {
    const std::string o = script_identifier(object.text);
    c.general = true;
    return "({ let __s = js_static_call(" + o + ", " + quote_script_string(m) + ", " +
           array_text(ctx, c) + "); " + o + " = object_assign(" + o + ", [__s[1]]); __s[0] })";
  }
  if ((tag.empty() || !is_runtime_global(tag)) && one_of(m, {"call", "apply", "bind"})) {
    if (m == "bind" && n == 0)
      return r;
    if (m == "bind") {
      // f.bind(t, ...a): called with t as `this`, a before the call's own arguments.
      const std::string f = temp_name(ctx, "bound_f"), t = temp_name(ctx, "bound_this");
      const std::string args2 = n > 1 ? "js_concat(" + rest_list(ctx, c, 1) + ", [__rest_bound])"
                                      : std::string("__rest_bound");
      return "({ let " + f + " = " + r + "; let " + t + " = " + c.lowered[0] +
             "; js_named_fn(\"bound\", |__rest_bound| { let __this_arg = " + t +
             "; __this_arg.js_call_with_this(" + f + ", " + args2 + ") }) })";
    }
    if ((m == "call" && n >= 1) || m == "apply") {
      std::string args2 = "[]";
      if (m == "call")
        args2 = rest_list(ctx, c, 1);
      else if (n >= 2)
        args2 = "js_array_from(" + c.lowered[1] + ")";
      const JsNode *t = n >= 1 ? &ctx.node(c.args[0]) : nullptr;
      const bool plain_this =
          t != nullptr && ((t->kind == JsKind::Identifier && t->text != "undefined") ||
                           t->kind == JsKind::ThisExpression);
      const bool no_this = t == nullptr || t->kind == JsKind::NullLiteral ||
                           (t->kind == JsKind::Identifier && t->text == "undefined");
      // f.call(null): `this` is null (undefined without an argument), as a strict function has it.
      if (no_this)
        return std::string("({ let __this_arg = ") +
               (t != nullptr && t->kind == JsKind::NullLiteral ? "js_null()" : "()") +
               "; __this_arg.js_call_with_this(" + r + ", " + args2 + ") })";
      if (!plain_this)
        // f.call({ k: 2 }, ...): the object is the receiver of the call, held for it.
        return "({ let __this_arg = " + c.lowered[0] + "; __this_arg.js_call_with_this(" + r +
               ", " + args2 + ") })";
      return lower_target_path(ctx, c.args[0]) + ".js_call_with_this(" + r + ", " + args2 + ")";
    }
  }
  if (object.kind == JsKind::Identifier && !local(ctx, object.text)) {
    if (object.text == "Number")
      return is_number_static_name(m)
                 ? "js_number_static(" + quote_script_string(m) + ", " + rest_list(ctx, c, 0) + ")"
                 : unsupported_expression(ctx, span_of(*c.node));
    if (object.text == "Date" && m == "UTC" && n >= 1)
      return "js_date_utc(" + rest_list(ctx, c, 0) + ")";
    // Date.UTC() names no year: NaN, as JavaScript answers, not a made-up date.
    if (object.text == "Date" && m == "UTC")
      return "js_number_constant(\"NaN\")";
    // Math.max() is -Infinity and Math.min() Infinity, as JavaScript answers.
    if (object.text == "Math") {
      // Math.max(...values) spreads its arguments: the building form keeps them.
      return is_math_function(m)
                 ? "js_math(" + quote_script_string(m) + ", " + array_text(ctx, c) + ")"
                 : unsupported_expression(ctx, span_of(*c.node));
    }
  }
  // A number's format groups its digits (1,000). A moment is an integer here too, and format
  // of an integer writes its date: the number's form is chosen where the receiver is surely
  // a number.
  if (m == "format" && n == 0 && is_number_expression(ctx, object_id))
    return "format(js_number(" + r + "))";
  // map(Number), filter(Boolean), map(String): the built-in conversion as the callback.
  if (n == 1 && one_of(m, {"map", "filter", "find", "some"}) &&
      ctx.node(c.args[0]).kind == JsKind::Identifier && !local(ctx, ctx.node(c.args[0]).text)) {
    const std::string &f = ctx.node(c.args[0]).text;
    const std::string_view body = f == "Number"    ? "js_number(x)"
                                  : f == "String"  ? "js_string(x)"
                                  : f == "Boolean" ? "js_truthy(x)"
                                                   : "";
    if (!body.empty() && m == "map")
      return r + member_suffix(renamed_method(m)) + "(|x| " + std::string(body) + ")";
    if (!body.empty())
      return "js_array_" + m + "(" + r + ", |x| " + std::string(body) + ", 1)";
  }
  if (m == "reduce" && n == 1)
    return "js_reduce(" + r + ", " + c.lowered[0] + ")";
  // JavaScript's toString: a number's own text ((-0).toString() is "0", 5.0 is "5") and
  // radix, an array's items joined, an object's own toString.
  // The receiver is read as a value: a missing member is undefined, whose toString throws.
  if (m == "toString" && n <= 1 && (object_path.empty() || object_path[0] != "Buffer"))
    return "js_to_string(" + (c.receiver.empty() ? lower_expression(ctx, object_id) : r) +
           (n == 1 ? ", " + c.lowered[0] : std::string()) + ")";
  // startsWith(text, from) and endsWith(text, end) look at a part of the text.
  if (m == "startsWith" && n == 2 && !c.spread)
    return "js_slice(" + r + ", \"substring\", " + c.lowered[1] + ", ()).starts_with(" +
           c.lowered[0] + ")";
  if (m == "endsWith" && n == 2 && !c.spread)
    return "js_slice(" + r + ", \"substring\", 0, " + c.lowered[1] + ").ends_with(" + c.lowered[0] +
           ")";
  if (m == "at")
    return "js_at(" + r + ", " + arg_or(c, 0, "0") + ")";
  if (m == "match") {
    if (n >= 1 && ctx.node(c.args[0]).kind == JsKind::RegExpLiteral) {
      const JsNode &re = ctx.node(c.args[0]);
      return "js_string_match_or_null(" + r + ", " + quote_script_string(re.text) + ", " +
             quote_script_string(re.text2) + ")";
    }
    return "js_string_match_or_null(" + r + ", " + arg_or(c, 0, "\"\"") + ", \"\")";
  }
  if (one_of(m, {"slice", "substring", "substr"}))
    return "js_slice(" + r + ", " + quote_script_string(m) + ", " + arg_or(c, 0, "0") + ", " +
           arg_or(c, 1, "()") + ")";
  if (one_of(m, {"indexOf", "includes", "lastIndexOf"}))
    return "js_search(" + r + ", " + quote_script_string(m) + ", " + arg_or(c, 0, "()") + ", " +
           arg_or(c, 1, "()") + ")";
  // JavaScript's split, not Scrivel's: split() is the whole text, split("") its units, a
  // limit cuts the pieces.
  if (m == "split" && !(n == 1 && ctx.node(c.args[0]).kind == JsKind::StringLiteral &&
                        !ctx.node(c.args[0]).text.empty()))
    return "js_split(" + r + ", " + arg_or(c, 0, "()") + ", " + arg_or(c, 1, "()") + ")";
  // concat and push take their arguments as one array, so a spread is built into it.
  if (m == "concat")
    return "js_concat(" + r + ", " + generic_arguments(ctx, c) + ")";
  if (m == "charAt")
    return "js_string_char_at(" + r + ", " + arg_or(c, 0, "0") + ")";
  if (m == "repeat")
    return "js_string_repeat(" + r + ", " + arg_or(c, 0, "()") + ")";
  if (m == "padStart")
    return "js_string_pad_start(" + r + ", " + arg_or(c, 0, "()") + ", " + arg_or(c, 1, "()") + ")";
  if (m == "replace" || m == "replaceAll")
    return "js_replace(" + r + ", " + arg_or(c, 0, "()") + ", " + arg_or(c, 1, "()") + ", " +
           (m == "replaceAll" ? "true" : "false") + ")";
  if (m == "toString" && n <= 1 && !object_path.empty() && object_path[0] == "Buffer")
    return "buffer_to_string(" + r + ", " + arg_or(c, 0, "\"utf8\"") + ")";
  // filter, find and some read the callback's result as a JavaScript condition, which
  // Scrivel's own methods do not (they keep only `true`).
  if (n >= 1 && (one_of(m, {"every", "findIndex", "forEach"}) ||
                 (one_of(m, {"filter", "find", "some", "findLast", "findLastIndex", "flatMap"}) &&
                  !c.spread && c.spread_array.empty()))) {
    const JsNode &cb = ctx.node(c.args[0]);
    // A callback that gathers the rest of its arguments (or reads `arguments`) takes all three.
    const std::size_t count =
        c.this_bound ? 2
        : (cb.kind == JsKind::ArrowFunctionExpression || cb.kind == JsKind::FunctionExpression) &&
                !gathering_closure(ctx, c, 0)
            ? cb.list_size
            : 3;
    const std::string fn = m == "every"           ? "js_array_every"
                           : m == "findIndex"     ? "js_array_find_index"
                           : m == "forEach"       ? "js_array_for_each"
                           : m == "findLast"      ? "js_array_find_last"
                           : m == "findLastIndex" ? "js_array_find_last_index"
                           : m == "flatMap"       ? "js_array_flat_map"
                                                  : "js_array_" + m;
    return fn + "(" + r + ", " + c.lowered[0] + ", " + std::to_string(count) + ")";
  }
  // push, unshift and pop on what is no array name the receiver as node does (a text's own
  // pop would give its last character).
  if (m == "push")
    return r + ".js_push(" + generic_arguments(ctx, c) + ", " +
           quote_script_string(receiver_text(ctx, object_id)) + ")";
  // pop takes no arguments: literals handed to it are dropped, as JavaScript drops them.
  const bool literal_args = std::all_of(c.args.begin(), c.args.end(), [&](NodeId a) {
    const JsKind k = ctx.node(a).kind;
    return k == JsKind::StringLiteral || k == JsKind::NumberLiteral ||
           k == JsKind::BooleanLiteral || k == JsKind::NullLiteral;
  });
  if (m == "pop" && literal_args && !c.spread && c.spread_array.empty())
    return r + ".js_pop(" + quote_script_string(receiver_text(ctx, object_id)) + ")";
  // So do the others that take none ('Ab'.toUpperCase(1), xs.shift('Blue')); a number handed
  // to shift may be the legacy sandbox's text shift ("abc".shift(1)).
  const bool no_number = std::none_of(c.args.begin(), c.args.end(), [&](NodeId a) {
    return ctx.node(a).kind == JsKind::NumberLiteral;
  });
  if (n > 0 && literal_args && !c.spread && c.spread_array.empty() &&
      ((m == "shift" && no_number) || one_of(m, {"toUpperCase", "toLowerCase", "trim", "trimStart",
                                                 "trimEnd", "trimLeft", "trimRight"}))) {
    CallParts bare = c;
    bare.receiver = r;
    bare.args.clear();
    bare.lowered.clear();
    return method_call(ctx, bare);
  }
  if (m == "with" && n == 2 && !c.spread && c.spread_array.empty())
    return "js_array_with(" + r + ", " + c.lowered[0] + ", " + c.lowered[1] + ")";
  const bool listed_args = !c.spread && c.spread_array.empty();
  if (m == "flat" && n <= 1 && listed_args)
    return "js_array_flat(" + r + ", " + arg_or(c, 0, "()") + ")";
  if (m == "reduceRight" && (n == 1 || n == 2) && listed_args)
    return "js_reduce_right(" + r + ", " + joined(c.lowered) + ")";
  if (m == "unshift")
    return r + ".js_unshift(" + generic_arguments(ctx, c) + ", " +
           quote_script_string(receiver_text(ctx, object_id)) + ")";
  if (m == "toReversed" && n == 0)
    return "js_to_reversed(" + r + ")";
  if (m == "toSorted" && n <= 1 && listed_args)
    return "js_to_sorted(" + r + (n == 1 ? ", " + c.lowered[0] : std::string()) + ")";
  if (m == "toSpliced")
    return "js_to_spliced(" + r + ", " + generic_arguments(ctx, c) + ", " +
           quote_script_string(source_snippet(ctx.source, span_of(object))) + ")";
  if (m == "padEnd" && n <= 2 && listed_args)
    return "js_string_pad_end(" + r + ", " + arg_or(c, 0, "()") + ", " + arg_or(c, 1, "()") + ")";
  if (m == "normalize" && n <= 1 && listed_args)
    return "js_string_normalize(" + r + ", " + arg_or(c, 0, "()") + ")";
  if (m == "search" && n <= 1 && listed_args)
    return "js_string_search(" + r + ", " + arg_or(c, 0, "()") + ")";
  if (m == "codePointAt" && n <= 1 && listed_args)
    return "js_code_point_at(" + r + ", " + arg_or(c, 0, "0") + ")";
  // JavaScript's splice (Scrivel's own takes other arguments and gives nothing back).
  if (m == "splice")
    return r + ".js_splice(" + generic_arguments(ctx, c) + ", " +
           quote_script_string(receiver_text(ctx, object_id)) + ")";
  if (m == "hasOwnProperty" && n == 1)
    return own_check_at_runtime(ctx) ? "js_in(" + c.lowered[0] + ", " + r + ", true)"
                                     : c.lowered[0] + " in " + r;
  // Scrivel's own array methods give a callback as many arguments as it declares, at most
  // two; one that gathers them all is called through js_call with those two. One that takes
  // the array too (xs.map((x, i, all) => ...)) is handed it, read once.
  if (n == 1 && !c.spread && c.spread_array.empty() && !c.this_bound &&
      one_of(m, {"map", "filter", "find", "some", "flatMap", "findLast", "findLastIndex"})) {
    const JsNode &cb = ctx.node(c.args[0]);
    if ((cb.kind == JsKind::ArrowFunctionExpression || cb.kind == JsKind::FunctionExpression) &&
        (cb.list_size >= 3 || gathering_closure(ctx, c, 0))) {
      const std::string self = temp_name(ctx, "__array");
      return "({ let " + self + " = " + r + "; " + self + member_suffix(renamed_method(m)) +
             "(|__a0, __a1| js_call(" + c.lowered[0] + ", [__a0, __a1, " + self + "])) })";
    }
  }
  std::vector<std::string> passed = c.lowered;
  for (std::size_t i = 0; i < passed.size() && !c.spread && c.spread_array.empty(); ++i)
    if (!c.this_bound && gathering_closure(ctx, c, i))
      passed[i] = "(|__a0, __a1| js_call(" + passed[i] + ", [__a0, __a1]))";
  const std::string passed_args = joined(passed);
  const std::string name = renamed_method(m);
  const std::string suffix = member_suffix(name);
  c.general = true;
  if (c.spread || !c.spread_array.empty()) {
    // A Scrivel method call has no spread: the method is read from its object and called with
    // the built array, so o.m(...xs) hands m the items of xs. A receiver that is a variable or
    // a path in one is called on in place, so what the method sets on `this` stays there.
    const std::string array = generic_arguments(ctx, c);
    if (is_place_receiver(ctx, object_id))
      return r + ".js_call_with_this(js_read(" + r + ", [" + quote_script_string(m) + "]), " +
             array + ")";
    const std::string self = temp_name(ctx, "__this");
    return "({ let " + self + " = " + r + "; " + self + ".js_call_with_this(js_read(" + self +
           ", [" + quote_script_string(m) + "]), " + array + ") })";
  }
  if (suffix.starts_with('[')) {
    // A method whose name Scrivel reserves (a generator's return) is still called on its
    // object, read once.
    const std::string self = temp_name(ctx, "__this");
    return "({ let " + self + " = " + r + "; js_call_with_this(" + self + ", " + self + suffix +
           ", [" + passed_args + "]) })";
  }
  return r + suffix + "(" + passed_args + ")";
}

} // namespace

bool is_math_function(std::string_view name) {
  return one_of(name,
                {"abs",   "cos",   "exp",   "log",   "max",   "min",   "pow",    "sin",   "tan",
                 "acos",  "asin",  "atan",  "cbrt",  "ceil",  "cosh",  "imul",   "log2",  "sign",
                 "sinh",  "sqrt",  "tanh",  "acosh", "asinh", "atan2", "atanh",  "clz32", "expm1",
                 "floor", "hypot", "log1p", "log10", "round", "trunc", "fround", "random"});
}

namespace {

// An array method called on a call's result whose root is no library and no host object that
// gives lists of its own: the result may be an object that lacks the method.
bool checked_call_receiver(const LoweringContext &ctx, const JsNode &callee) {
  if (callee.b == kNoNode || callee.has(js::flag::computed) ||
      ctx.node(callee.b).kind != JsKind::Identifier ||
      !one_of(ctx.node(callee.b).text, {"forEach", "map", "filter", "reduce", "some", "every",
                                        "find", "findIndex", "flatMap"}))
    return false;
  NodeId at = unparenthesized(ctx, callee.a);
  if (ctx.node(at).kind != JsKind::CallExpression)
    return false;
  while (ctx.node(at).kind == JsKind::CallExpression ||
         ctx.node(at).kind == JsKind::MemberExpression ||
         ctx.node(at).kind == JsKind::ParenthesizedExpression)
    at = ctx.node(at).a;
  const JsNode &root = ctx.node(at);
  return root.kind == JsKind::Identifier && !may_name_library(ctx, root.text) &&
         (local(ctx, root.text) ||
          !one_of(root.text,
                  {"_", "postman", "console", "Object", "Array", "Math", "Promise", "require", "$",
                   "cheerio", "moment", "xml2Json", "Buffer", "String", "Number", "Date"}));
}

// A Bruno script's res.body.items or req.body: a path of plain members into a value the answer or
// the request holds, which may be no array.
bool bruno_value_path(const LoweringContext &ctx, NodeId at, std::string_view root) {
  if (!ctx.bruno_mode || !one_of(root, {"req", "res"}) || local(ctx, std::string(root)))
    return false;
  at = unparenthesized(ctx, at);
  if (ctx.node(at).kind != JsKind::MemberExpression)
    return false;
  while (ctx.node(at).kind == JsKind::MemberExpression)
    at = unparenthesized(ctx, ctx.node(at).a);
  return ctx.node(at).kind == JsKind::Identifier;
}

// The rows from the timers on, for a call whose arguments are lowered into `c`.
std::string lower_call_parts(LoweringContext &ctx, NodeId id, CallParts &c,
                             std::size_t arguments_mark, std::size_t arguments_end) {
  const JsNode &n = ctx.node(id);
  const JsNode &callee = ctx.node(n.a);
  if (!c.path.empty() &&
      one_of(c.path[0], {"setTimeout", "setInterval", "setImmediate", "clearTimeout",
                         "clearInterval", "clearImmediate"}) &&
      callee.kind == JsKind::Identifier && !local(ctx, c.path[0])) {
    const std::string &name = c.path[0];
    const std::string cb = arg_or(c, 0, "()");
    if (name == "setTimeout" || name == "setInterval")
      return (name == "setTimeout" ? "js_set_timeout(" : "js_set_interval(") + cb + ", " +
             arg_or(c, 1, "0") + ", " + rest_list(ctx, c, 2) + ")";
    if (name == "setImmediate")
      return "js_set_immediate(" + cb + ", " + rest_list(ctx, c, 1) + ")";
    return "js_clear_timer(" + cb + ")";
  }
  if (c.path.size() == 1 && callee.kind == JsKind::Identifier)
    if (auto text = global_function(ctx, c))
      return *text;
  if (ctx.postman_mode && c.path.size() == 3 && c.path[0] == "pm" && c.path[1] == "test" &&
      !local(ctx, "pm")) {
    if (c.path[2] == "index" && c.args.empty())
      return "pm_test_index()";
    if (c.path[2] == "skip")
      return "pm_test_skip(" + arg_or(c, 0, "()") + ")";
  }
  if (c.path.size() == 2 && callee.kind == JsKind::MemberExpression)
    if (auto text = static_object_call(ctx, c))
      return *text;
  // A Bruno script's own assert is chai's: assert(expression, message) fails with the message
  // alone, or chai's words for none.
  // Newman's sandbox has none: a call of the bare name is one of an undeclared global.
  if (c.path.size() == 1 && c.path[0] == "assert" && callee.kind == JsKind::Identifier &&
      !c.lowered.empty() && !local(ctx, "assert") && !ctx.aliases.contains("assert") &&
      !required_library(ctx, id, c.path)) {
    if (ctx.postman_mode)
      return "js_call_global(\"assert\", " + lower_argument_array(ctx, ctx.list(n)) + ")";
    return "assert_that(truthy(" + c.lowered[0] + "), " + arg_or(c, 1, "()") +
           ", \"Unspecified AssertionError\")";
  }
  if (!ctx.postman_mode && !c.path.empty() &&
      (c.path[0] == "bru" || c.path[0] == "req" || c.path[0] == "res") && !local(ctx, c.path[0])) {
    // The chain lowers the arguments again: one lowering's findings are kept.
    ctx.diagnostics_mark = arguments_mark;
    std::vector<ChainSegment> segments;
    if (callee.kind == JsKind::Identifier) {
      // res(path): the name, then a call without a name.
      segments.push_back({false, callee.text, {}});
      segments.push_back({true, "", c.lowered});
    } else {
      segments = flatten_call_chain_patterns(ctx, id);
    }
    if (is_expect_chain(ctx, n.a)) {
      if (auto text = render_chai_chain(ctx, std::move(segments), id)) {
        ctx.diagnostics->resize(arguments_end);
        return *text;
      }
      return "false /* TODO (script): " + comment_safe(source_snippet(ctx.source, span_of(n))) +
             " */";
    }
    const std::size_t count = segments.size();
    const auto mapped = map_bruno_chain(segments, ctx.bruno_mode);
    if (!mapped) {
      ctx.diagnostics->resize(arguments_mark);
      return unsupported_expression(ctx, span_of(n));
    }
    ctx.diagnostics->resize(arguments_end);
    if (!chain_renders_as(segments, count, ctx.bruno_mode, *mapped))
      return *mapped;
  }
  const std::optional<std::string> required = required_library(ctx, id, c.path);
  if (!c.path.empty() && (required || may_name_library(ctx, c.path[0]))) {
    const auto alias = ctx.aliases.find(c.path[0]);
    // assert's match, doesNotMatch and throws tell a regular expression literal by its
    // marker, which only the pattern form of the chain keeps.
    const bool patterns = (required ? *required == "assert"
                                    : alias != ctx.aliases.end() && alias->second == "assert") &&
                          callee.kind == JsKind::MemberExpression;
    std::vector<ChainSegment> segments =
        patterns ? flatten_call_chain_patterns(ctx, id) : call_segments(ctx, id);
    if (required && !segments.empty() && segments[0].call && segments[0].name == "require")
      segments[0] = {false, *required, {}};
    else if (!segments.empty() && alias != ctx.aliases.end())
      segments[0].name = alias->second;
    const bool local_root = ctx.postman_mode && local(ctx, c.path[0]) && alias == ctx.aliases.end();
    const auto text = lower_module_chain(segments);
    // The chain lowered the arguments again: the first lowering's findings are the ones kept.
    ctx.diagnostics->resize(arguments_end);
    if (text && !local_root) {
      // Postman's sandbox bundles crypto-js 3.3.0, whose PBKDF2 defaults differ from 4.2.0's.
      std::string lowered = *text;
      constexpr std::string_view pbkdf2 = "crypto_pbkdf2(";
      if (ctx.postman_mode)
        if (const auto at = lowered.find(pbkdf2); at != std::string::npos)
          lowered.replace(at, pbkdf2.size(), "crypto_pbkdf2_legacy(");
      return mark_legacy_global_use(ctx, c.path[0], lowered);
    }
  }
  if (callee.kind == JsKind::Identifier && callee.text == "require" && !local(ctx, "require")) {
    // require('fs').readFileSync(...) is flagged as a declaration of it is.
    if (!c.args.empty() && ctx.node(c.args[0]).kind == JsKind::StringLiteral)
      report_unsupported_require(ctx, span_of(n), ctx.node(c.args[0]).text);
    if (ctx.postman_mode && !c.args.empty() && ctx.node(c.args[0]).kind == JsKind::StringLiteral) {
      const std::string &module = ctx.node(c.args[0]).text;
      const auto tag = module_global_name(module);
      // chai held as a value has its assert too, as a variable that holds it has.
      if (module == "chai")
        return *module_object_value("chai");
      if (!tag)
        return "pm_require_module(" + quote_script_string(module) + ")";
      if (one_of(*tag, {"_", "ajv", "uuid", "moment", "csv_parse"}))
        return "pm_library_function()";
    }
    // A bare require of crypto-js or of atob/btoa gives the library itself, not undefined:
    // foo(require("crypto-js")) hands foo what it asked for.
    if (!c.args.empty() && ctx.node(c.args[0]).kind == JsKind::StringLiteral &&
        module_global_name(ctx.node(c.args[0]).text) == "CryptoJS")
      return std::string("crypto_js_library(") + (ctx.postman_mode ? "true" : "false") + ")";
    if (!c.args.empty() && ctx.node(c.args[0]).kind == JsKind::StringLiteral)
      if (auto fn = base64_module_value(ctx.node(c.args[0]).text))
        return *fn;
    if (!c.args.empty() && ctx.node(c.args[0]).kind == JsKind::StringLiteral)
      if (auto module = module_object_value(ctx.node(c.args[0]).text))
        return *module;
    // A name known only when the script runs is looked up then: it loads or fails aloud.
    if (ctx.postman_mode && !c.args.empty() && ctx.node(c.args[0]).kind != JsKind::StringLiteral)
      return "pm_require_module(js_string(" + c.lowered[0] + "))";
    if (ctx.bruno_mode && !c.args.empty() && ctx.node(c.args[0]).kind == JsKind::StringLiteral &&
        trimmed_module(ctx.node(c.args[0]).text) == "@faker-js/faker")
      return "faker_library()";
    // A package the script host does not carry is not installed: the Bruno runner fails the
    // script there, in its words.
    if (ctx.bruno_mode && !c.args.empty() && ctx.node(c.args[0]).kind == JsKind::StringLiteral &&
        !is_supported_module(ctx, trimmed_module(ctx.node(c.args[0]).text)))
      return "({ throw " +
             quote_script_string("Error: Cannot find module " +
                                 trimmed_module(ctx.node(c.args[0]).text)) +
             "; })";
    // A name computed while the script runs (a file of the collection's folder, say) names no
    // module the host carries: it fails as the Bruno runner fails a module it cannot find,
    // rather than giving undefined that fails later as "not a function".
    if (ctx.bruno_mode && !c.args.empty() && ctx.node(c.args[0]).kind != JsKind::StringLiteral &&
        !plain_template(ctx, c.args[0]))
      return "({ throw \"Error: Cannot find module \" + js_string(" + c.lowered[0] + "); })";
    return "()";
  }
  if (ctx.postman_mode && callee.kind == JsKind::Identifier &&
      one_of(callee.text, {"_", "tv4", "cheerio", "CryptoJS", "xml2Json", "Backbone"}) &&
      !local(ctx, callee.text)) {
    c.general = true;
    return "({ pm_legacy_use(" + quote_script_string(callee.text) + "); js_call(" +
           lower_expression(ctx, n.a) + ", " + generic_arguments(ctx, c) + ") })";
  }
  // The SDK's forEachHeader hands the callback the request, which may read the variable that
  // holds it (req === r): the call runs on a second name for it, which leaves that one free.
  if (ctx.postman_mode && callee.kind == JsKind::MemberExpression && c.receiver.empty() &&
      !c.spread && !callee.has(js::flag::computed) && callee.b != kNoNode &&
      one_of(ctx.node(callee.b).text, {"forEachHeader", "forEachParent"}) && callee.a != kNoNode &&
      ctx.node(callee.a).kind == JsKind::Identifier && local(ctx, ctx.node(callee.a).text)) {
    CallParts bound = c;
    bound.receiver = temp_name(ctx, "__held");
    if (auto text = method_call(ctx, bound))
      return "({ let " + bound.receiver + " = " + lower_expression(ctx, callee.a) + "; " + *text +
             " })";
  }
  // The same check on a call's result (res.json().forEach), bound once: node names the call
  // ("res.json(...).forEach is not a function").
  if (callee.kind == JsKind::MemberExpression && c.receiver.empty() && !c.spread &&
      c.spread_array.empty() && checked_call_receiver(ctx, callee)) {
    CallParts bound = c;
    bound.receiver = temp_name(ctx, "__result");
    if (auto text = method_call(ctx, bound))
      return "({ let " + bound.receiver + " = " + lower_receiver(ctx, callee.a) + "; " +
             bound.receiver + ".js_array_method_check(" +
             quote_script_string(receiver_text(ctx, n.a)) + "); " + *text + " })";
  }
  if (callee.kind == JsKind::MemberExpression)
    if (auto text = method_call(ctx, c)) {
      // An array's own methods called on a path that may hold another value: checked first,
      // so that a plain object fails as JavaScript words it ("o.forEach is not a function")
      // rather than running a Scrivel method of the same name.
      if (c.path.size() >= 2 && !may_name_library(ctx, c.path[0]) &&
          (!one_of(c.path[0], {"_", "pm", "postman", "bru", "req", "res", "this", "console",
                               "Object", "Array", "JSON", "Math", "Promise"}) ||
           bruno_value_path(ctx, callee.a, c.path[0])) &&
          one_of(c.path.back(), {"forEach", "map", "filter", "reduce", "some", "every", "find",
                                 "findIndex", "flatMap"}))
        // Called as a method, the check takes the receiver in place: an array is not copied.
        return "({ " + lower_receiver(ctx, callee.a) + ".js_array_method_check(" +
               quote_script_string(dotted(c.path)) + "); " + *text + " })";
      return *text;
    }
  // eval(text) runs the text, translated when it runs, in the caller's scope (Scrivel's eval
  // keeps what the text declares there); a value that is no text is the result itself.
  if (callee.kind == JsKind::Identifier && callee.text == "eval" && !local(ctx, "eval") &&
      !c.spread && c.spread_array.empty()) {
    if (c.lowered.empty())
      return "()";
    return "eval(js_eval_text(" + c.lowered[0] + ", " + (ctx.postman_mode ? "true" : "false") +
           "))";
  }
  c.general = true;
  std::string lowered_callee = lower_expression(ctx, n.a);
  // A name read as one an evaluated text may declare is called by the form below.
  if (callee.kind == JsKind::Identifier && lowered_callee.starts_with("js_eval_var("))
    lowered_callee = script_identifier(callee.text);
  // A name that lowers to a value, not a name (undefined, NaN), is called as one: the call
  // throws when it runs.
  const bool plain_name =
      !lowered_callee.empty() &&
      lowered_callee.find_first_not_of(
          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == std::string::npos;
  if (callee.kind != JsKind::Identifier || !plain_name) {
    // node names the callee as written (jsonData["id"]() fails "jsonData.id is not a
    // function"), not its value.
    const std::string named = ctx.postman_mode && callee.kind == JsKind::MemberExpression
                                  ? receiver_text(ctx, n.a)
                                  : std::string();
    if (!named.empty() && named.find("(intermediate value)") == std::string::npos)
      return "js_call(" + lowered_callee + ", " + generic_arguments(ctx, c) + ", " +
             quote_script_string(named) + ")";
    return "js_call(" + lowered_callee + ", " + generic_arguments(ctx, c) + ")";
  }
  // pm is in the script's scope, not among the sandbox globals: called, it is an object that
  // is no function.
  if (ctx.postman_mode && callee.text == "pm" && !local(ctx, "pm"))
    return "js_call(" + lowered_callee + ", " + generic_arguments(ctx, c) + ")";
  // A function an evaluated text declared is a variable of the scope by the time the call runs;
  // it is looked up by name then, not captured when a closure is made.
  const auto from_eval = [&](std::string call) {
    if (!ctx.names_from_eval || local(ctx, callee.text))
      return call;
    const std::string id = quote_script_string(script_identifier(callee.text));
    return "(if js_eval_has(" + id + ") { js_call(js_eval_var(" + id + ", " +
           quote_script_string(callee.text) + "), " + generic_arguments(ctx, c) + ", " +
           quote_script_string(callee.text) + ") } else { " + call + " })";
  };
  if (ctx.postman_mode)
    return from_eval("js_call_global(" + quote_script_string(callee.text) + ", " +
                     generic_arguments(ctx, c) + ")");
  if (ctx.names_from_eval && !local(ctx, callee.text))
    return from_eval(c.spread || !c.spread_array.empty()
                         ? "js_call(Fn(" + quote_script_string(lowered_callee) + "), " +
                               generic_arguments(ctx, c) + ")"
                         : lowered_callee + "(" + joined(c.lowered) + ")");
  // A Scrivel call has no spread: the function is called by its name with the built array.
  if (c.spread || !c.spread_array.empty())
    return "js_call(Fn(" + quote_script_string(lowered_callee) + "), " + generic_arguments(ctx, c) +
           ")";
  return lowered_callee + "(" + joined(c.lowered) + ")";
}

// A call whose rows take it apart (a.indexOf(x), String(x), setTimeout(f, ms)) and whose
// arguments hold a spread: their count is known only when it runs, so the built arguments are
// bound once and each count the rows tell apart gets its own lowering, the items read by place.
// A call that every count lowers to a form taking the arguments whole keeps that one form.
std::string lower_spread_call(LoweringContext &ctx, NodeId id, const CallParts &c,
                              std::size_t arguments_mark, std::size_t arguments_end) {
  const JsNode &n = ctx.node(id);
  const JsNode &callee = ctx.node(n.a);
  const bool method = callee.kind == JsKind::MemberExpression && !callee.has(js::flag::computed) &&
                      callee.b != kNoNode && ctx.node(callee.b).kind == JsKind::Identifier;
  // Only a named function or a named method has rows of its own.
  if (callee.kind != JsKind::Identifier && !method) {
    CallParts whole = c;
    return lower_call_parts(ctx, id, whole, arguments_mark, arguments_end);
  }
  const std::size_t mark = ctx.diagnostics->size();
  // The object is read once, before the arguments as in JavaScript, not once per count. One
  // that is a place is named in each, so that what the method changes stays on it.
  std::string receiver;
  std::string bound;
  if (method && !is_place_receiver(ctx, callee.a)) {
    receiver = temp_name(ctx, "__r");
    bound = "let " + receiver + " = " + lower_receiver(ctx, callee.a) + "; ";
  }
  // Places before the first spread keep their node, so that a literal there is still told.
  std::vector<NodeId> places;
  NodeId first_spread = kNoNode;
  for (NodeId a : ctx.list(n)) {
    if (ctx.node(a).kind == JsKind::SpreadElement) {
      first_spread = a;
      break;
    }
    places.push_back(a);
  }
  const std::string array = generic_arguments(ctx, c);
  const std::string name = temp_name(ctx, "__sp");
  constexpr std::size_t kCounts = 3;
  std::vector<std::string> branches;
  bool all_general = true;
  std::size_t first_end = ctx.diagnostics->size();
  for (std::size_t k = 0; k <= kCounts; ++k) {
    CallParts part = c;
    part.general = false;
    part.spread = false;
    part.receiver = receiver;
    part.args.clear();
    part.lowered.clear();
    for (std::size_t i = 0; i < k; ++i) {
      part.args.push_back(i < places.size() ? places[i] : first_spread);
      part.lowered.push_back("js_at(" + name + ", " + std::to_string(i) + ")");
    }
    // The last count stands for every longer list: the rows read the rest from the array.
    if (k == kCounts)
      part.spread_array = name;
    branches.push_back(lower_call_parts(ctx, id, part, arguments_mark, arguments_end));
    all_general = all_general && part.general;
    if (k == 0)
      first_end = ctx.diagnostics->size();
  }
  if (all_general) {
    ctx.diagnostics->resize(mark);
    CallParts whole = c;
    return lower_call_parts(ctx, id, whole, arguments_mark, arguments_end);
  }
  ctx.diagnostics->resize(first_end);
  std::string out = "({ " + bound + "let " + name + " = " + array + "; ";
  for (std::size_t k = 0; k < kCounts; ++k) {
    out += "(if " + name + ".len() == " + std::to_string(k) + " { ";
    out += branches[k];
    out += " } else { ";
  }
  out += branches[kCounts];
  for (std::size_t k = 0; k < kCounts; ++k)
    out += " })";
  return out + " })";
}

} // namespace

namespace {

std::string lower_call_expression(LoweringContext &ctx, NodeId id);

} // namespace

// The old sandbox warns when a member of its `postman` global is read: before the call's
// arguments run, so an argument that throws leaves the warning on the console.
std::string lower_call(LoweringContext &ctx, NodeId id) {
  std::string text = lower_call_expression(ctx, id);
  const JsNode &callee = ctx.node(ctx.node(id).a);
  if (!ctx.postman_mode || callee.kind != JsKind::MemberExpression ||
      callee.has(js::flag::computed) || callee.b == kNoNode || local(ctx, "postman"))
    return text;
  const std::vector<std::string> path = member_path(ctx, ctx.node(id).a);
  if (path.size() != 2 || path[0] != "postman" || path[1] == "__execution")
    return text;
  return "({ pm_legacy_use(" + quote_script_string("postman." + path[1]) + "); " + text + " })";
}

namespace {

std::string lower_call_expression(LoweringContext &ctx, NodeId id) {
  const JsNode &n = ctx.node(id);
  if (auto test = lower_test_call(ctx, id))
    return *test;
  if (ctx.postman_mode && n.a != kNoNode) {
    const JsNode &member = ctx.node(n.a);
    if (member.kind == JsKind::MemberExpression && !member.has(js::flag::computed) &&
        member.b != kNoNode && ctx.node(member.b).kind == JsKind::Identifier)
      ctx.call_texts.push_back({n.start, ctx.node(member.b).text, receiver_text(ctx, n.a)});
  }
  CallParts c;
  c.node = &n;
  c.node_id = &id;
  for (NodeId a : ctx.list(n))
    if (ctx.node(a).kind != JsKind::SpreadElement)
      c.args.push_back(a);
  c.spread = c.args.size() != n.list_size;
  const JsNode &callee = ctx.node(n.a);
  // Object.prototype.toString.call(v): the class text of the value ("[object Date]").
  if (!c.spread &&
      member_path(ctx, n.a) ==
          std::vector<std::string>{"Object", "prototype", "toString", "call"} &&
      !scope_declares_name(ctx, "Object"))
    return "js_object_class_text(" +
           (c.args.empty() ? std::string("()") : lower_expression(ctx, c.args[0])) + ")";
  // require('csv-parse/lib/sync')(text) calls the library as a name bound to it would.
  if (NodeId inner = unparenthesized(ctx, n.a); !c.spread && !c.args.empty())
    if (auto module = require_call_module(ctx, inner);
        module && module_global_name(trimmed_module(*module)) == "csv_parse") {
      std::string args;
      for (std::size_t i = 0; i < c.args.size() && i < 2; ++i)
        args += (i ? ", " : "") + lower_expression(ctx, c.args[i]);
      return "csv_parse(" + args + ")";
    }
  c.path = member_path(ctx, n.a);
  // Arguments are lowered once, in source order, before any rule looks at them.
  const std::size_t arguments_mark = ctx.diagnostics->size();
  for (NodeId a : c.args)
    c.lowered.push_back(lower_regexp_argument(ctx, a));
  const std::size_t arguments_end = ctx.diagnostics->size();

  if (callee.kind == JsKind::Identifier) {
    const bool has_alias = ctx.aliases.contains(callee.text);
    if ((scope_declares_name(ctx, callee.text) || is_implicit_global_name(ctx, callee.text)) &&
        !has_alias)
      return "js_call(" + script_identifier(callee.text) + ", " + array_text(ctx, c) + ", " +
             quote_script_string(callee.text) + ")";
  }
  if (callee.kind == JsKind::Super ||
      (callee.kind == JsKind::MemberExpression && callee.a != kNoNode &&
       ctx.node(callee.a).kind == JsKind::Super)) {
    const std::string self = lower_this(ctx);
    const std::string parent = ctx.class_stack.empty() ? std::string("()") : ctx.class_stack.back();
    const std::string array = array_text(ctx, c);
    if (callee.kind == JsKind::Super)
      return self + ".js_super_init(" + parent + ", " + array + ")";
    if (!callee.has(js::flag::computed) && callee.b != kNoNode)
      return self + ".js_super_call(" + parent + ", " +
             quote_script_string(ctx.node(callee.b).text) + ", " + array + ")";
    return unsupported_expression(ctx, span_of(n));
  }
  // The chains and require read the call again from its node, spreads and all.
  const bool chain =
      !c.path.empty() &&
      ((!ctx.postman_mode && (c.path[0] == "bru" || c.path[0] == "req" || c.path[0] == "res") &&
        !local(ctx, c.path[0])) ||
       may_name_library(ctx, c.path[0]) ||
       (callee.kind == JsKind::Identifier && callee.text == "require" && !local(ctx, "require")));
  if (c.spread && !chain)
    return lower_spread_call(ctx, id, c, arguments_mark, arguments_end);
  return lower_call_parts(ctx, id, c, arguments_mark, arguments_end);
}

} // namespace

} // namespace selvor::bruno_script
