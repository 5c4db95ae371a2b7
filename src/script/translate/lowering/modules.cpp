/*
 * Turns the module name a script requires, and node's console, into Scrivel source text: a global
 * name, an object of functions, or a function that throws. Library objects get their members by
 * handing lower_module_chain a made-up call, so a member held as a value is lowered as a direct
 * call of it is. A member without a translation becomes a function that fails when called, so the
 * object can still be built and passed around. is_supported_module decides which requires are
 * reported, and report_unsupported_require alone changes the context, through its diagnostics.
 */
#include "script/translate/lowering/modules.h"

#include "domain/text/ascii.h"
#include "script/translate/lowering/module_chains.h"

#include <algorithm>
#include <utility>

namespace selvor::bruno_script {

// The match is exact, with no trimming. The result is the runtime's name and can differ from the
// specifier: "crypto-js" gives "CryptoJS". A module outside the table gives nothing, even a
// supported one such as "chai".
std::optional<std::string> module_global_name(std::string_view specifier) {
  static constexpr std::pair<std::string_view, std::string_view> table[] = {
      {"ajv", "ajv"},
      {"tv4", "tv4"},
      {"url", "url"},
      {"uuid", "uuid"},
      {"axios", "axios"},
      {"lodash", "_"},
      {"moment", "moment"},
      {"assert", "assert"},
      {"xml2js", "xml2js"},
      {"crypto-js", "CryptoJS"},
      {"querystring", "querystring"},
      {"csv-parse/lib/sync", "csv_parse"},
  };
  for (const auto &[module, name] : table)
    if (module == specifier)
      return std::string(name);
  return std::nullopt;
}

// Spaces and tabs around the name are dropped before the compare, quotes are not.
// is_supported_module asks this in postman mode only, so a name added here stays unsupported
// outside it.
bool is_runtime_module(std::string_view specifier) {
  static constexpr std::string_view modules[] = {"chai",
                                                 "atob",
                                                 "btoa",
                                                 "path",
                                                 "util",
                                                 "sugar",
                                                 "buffer",
                                                 "events",
                                                 "stream",
                                                 "timers",
                                                 "cheerio",
                                                 "lodash3",
                                                 "backbone",
                                                 "punycode",
                                                 "liquid-json",
                                                 "string_decoder",
                                                 "postman-collection"};
  specifier = trim_ascii(specifier, " \t");
  return std::find(std::begin(modules), std::end(modules), specifier) != std::end(modules);
}

// The argument passes through js_string before the runtime's atob or btoa sees it. js_named_fn
// gives the closure the name of the function it stands for.
std::optional<std::string> base64_module_value(std::string_view specifier) {
  specifier = trim_ascii(specifier, " \t");
  if (specifier == "atob")
    return std::string(R"(js_named_fn("atob", |s| atob(js_string(s))))");
  if (specifier == "btoa")
    return std::string(R"(js_named_fn("btoa", |s| btoa(js_string(s))))");
  return std::nullopt;
}

namespace {

// A member of a library the host does not carry: calling it fails naming it.
std::string not_carried(std::string_view library, std::string_view member) {
  // The throw sits in the function's body, so it runs when the member is called, not when the
  // object holding it is built. For "ajv" and "getSchema" the error names "ajv.getSchema".
  return "(|__rest_args| " + unsupported_member(std::string(library) + "." + std::string(member)) +
         ")";
}

// The function a member of a library is as a value: its call with the function's arguments,
// lowered as the script's own call of it is.
std::string member_function(std::string_view tag, std::string_view library, std::string_view member,
                            std::size_t arity) {
  std::vector<std::string> params;
  // The same names serve as the arguments of the made-up call and as the parameters of the
  // closure, so the two lists agree in number and order.
  for (std::size_t i = 0; i < arity; ++i)
    params.push_back("__p" + std::to_string(i));
  // The library as a plain first segment, then the member called with the parameters. The tag
  // selects the translation; the library name is used for the error text alone.
  const std::vector<ChainSegment> chain = {{false, std::string(tag), {}},
                                           {true, std::string(member), params}};
  const auto call = lower_module_chain(chain);
  // A member listed as carried but refused by lower_module_chain becomes a failing function, so
  // the object around it stays complete.
  if (!call)
    return not_carried(library, member);
  std::string list;
  for (const std::string &p : params)
    list += (list.empty() ? "" : ", ") + p;
  // With arity 2 the text is "(|__p0, __p1| call)", where call is the lowered text.
  return "(|" + list + "| " + *call + ")";
}

// The arity is both the number of parameters the generated function declares and the number of
// arguments its call is lowered with, so it can change which translation the call gets.
struct LibraryMember {
  std::string_view name;
  std::size_t arity;
};

// An object of the carried members' functions and the others' failing ones.
std::string library_members(std::string_view tag, std::string_view library,
                            std::initializer_list<LibraryMember> carried,
                            std::initializer_list<std::string_view> others) {
  std::string out = "#{ ";
  for (const LibraryMember &m : carried)
    out +=
        quote_script_string(m.name) + ": " + member_function(tag, library, m.name, m.arity) + ", ";
  for (std::string_view m : others)
    out += quote_script_string(m) + ": " + not_carried(library, m) + ", ";
  // Each entry ends in ", ", so the last two characters are cut. At least one of the two lists
  // must have a member: with none, the cut would eat into the opening "#{ ".
  out.resize(out.size() - 2);
  return out + " }";
}

} // namespace

// Answers from the syntax tree alone, without evaluating anything. Whatever it cannot read as a
// literal true counts as false.
bool is_all_errors_option(const LoweringContext &ctx, NodeId arg) {
  // Options held in a name (`const opts = {allErrors: true}; new Ajv(opts)`): the object its
  // only declaration gives it.
  if (ctx.node(arg).kind == JsKind::Identifier && ctx.tree) {
    const std::string &name = ctx.node(arg).text;
    NodeId init = js::kNoNode;
    int declared = 0;
    // The search covers the whole tree without regard to scope. Two declarators of one name, even
    // in different functions, make the answer false, since nothing here tells which of them the
    // argument means.
    for (const JsNode &d : ctx.tree->nodes_)
      if (d.kind == JsKind::VariableDeclarator && d.a != js::kNoNode &&
          ctx.node(d.a).kind == JsKind::Identifier && ctx.node(d.a).text == name) {
        ++declared;
        init = d.b;
      }
    // The initial value must itself be an object literal, so the recursion goes one level deep.
    // Without that check `const a = a` would recurse without end; with it, a name that points to
    // another name gives false.
    return declared == 1 && init != js::kNoNode &&
           ctx.node(init).kind == JsKind::ObjectExpression && is_all_errors_option(ctx, init);
  }
  const JsNode &o = ctx.node(arg);
  if (o.kind != JsKind::ObjectExpression)
    return false;
  for (NodeId p : ctx.list(o)) {
    const JsNode &prop = ctx.node(p);
    // Entries that are not plain properties, or that have no value node, cannot supply the option
    // and are passed over.
    if (prop.kind != JsKind::Property || prop.b == js::kNoNode)
      continue;
    const auto name = static_key_name(ctx, prop);
    const JsNode &value = ctx.node(prop.b);
    // Only the literal true counts: `allErrors: 1` and `allErrors: flag` both leave the answer
    // false.
    if (name && *name == "allErrors" && value.kind == JsKind::BooleanLiteral &&
        value.text == "true")
      return true;
  }
  return false;
}

std::string ajv_instance_value(bool all_errors) {
  const std::string all = all_errors ? "true" : "false";
  // "compile" returns a function that keeps the schema __s and takes the data __d later, while
  // "validate" takes both at once and passes one more argument, true. The flag is written into
  // both calls as a literal, so it is fixed when the script is translated. "errors" starts as
  // js_null().
  return "#{ \"compile\": (|__s| js_named_fn(\"validate\", |__d| ajv_validate(__s, __d, " + all +
         "))), \"validate\": (|__s, __d| ajv_validate(__s, __d, " + all +
         ", true)), \"errorsText\": (|__e, __o| ajv_errors_text(__e, __o)), \"errors\": "
         "js_null(), " +
         quote_script_string("addSchema") + ": " + not_carried("ajv", "addSchema") + ", " +
         quote_script_string("addFormat") + ": " + not_carried("ajv", "addFormat") + ", " +
         quote_script_string("addKeyword") + ": " + not_carried("ajv", "addKeyword") + ", " +
         quote_script_string("getSchema") + ": " + not_carried("ajv", "getSchema") + ", " +
         quote_script_string("removeSchema") + ": " + not_carried("ajv", "removeSchema") + ", " +
         quote_script_string("addMetaSchema") + ": " + not_carried("ajv", "addMetaSchema") + ", " +
         quote_script_string("validateSchema") + ": " + not_carried("ajv", "validateSchema") +
         ", " + quote_script_string("compileAsync") + ": " + not_carried("ajv", "compileAsync") +
         " }";
}

// A supported module need not have a value here: "moment" and "uuid" pass is_supported_module but
// give nothing, so a caller must handle the empty result. Members in a carried list become working
// functions; the names after them become failing ones.
std::optional<std::string> module_object_value(std::string_view specifier) {
  specifier = trim_ascii(specifier, " \t");
  // Libraries whose calls are lowered by name, held as values: typeof, a member handed on,
  // `new` on the class a variable holds.
  if (specifier == "url")
    return library_members("url", "url", {{"parse", 2}, {"format", 1}, {"resolve", 2}},
                           {"resolveObject", "domainToASCII", "domainToUnicode", "pathToFileURL",
                            "fileURLToPath", "urlToHttpOptions", "URL", "URLSearchParams", "Url"});
  if (specifier == "ajv")
    return "js_named_fn(\"Ajv\", |__o| " + ajv_instance_value(false) + ")";
  if (specifier == "tv4")
    return library_members(
        "tv4", "tv4",
        {{"validate", 2}, {"validateResult", 2}, {"validateMultiple", 2}, {"addSchema", 2}},
        {"getSchema", "getSchemaMap", "getSchemaUris", "getMissingUris", "dropSchemas", "freshApi",
         "reset", "addFormat", "defineKeyword", "defineError", "language", "addLanguage",
         "normSchema", "resolveUrl", "setErrorReporter"});
  // assert is used both as a function and as an object, so library_value gets two parts: the
  // function of assert.ok for a direct call, and the object of members.
  if (specifier == "assert")
    return "library_value(" + member_function("assert", "assert", "ok", 2) + ", " +
           library_members("assert", "assert",
                           {{"ok", 2},
                            {"equal", 3},
                            {"notEqual", 3},
                            {"strictEqual", 3},
                            {"notStrictEqual", 3},
                            {"deepEqual", 3},
                            {"deepStrictEqual", 3},
                            {"notDeepEqual", 3},
                            {"notDeepStrictEqual", 3},
                            {"fail", 1},
                            {"ifError", 1}},
                           {"throws", "doesNotThrow", "rejects", "doesNotReject", "match",
                            "doesNotMatch", "strict", "AssertionError", "CallTracker"}) +
           ")";
  // A direct call of the held value fails naming axios.request, while the method members work.
  // post, put and patch take three parameters, the other carried methods two.
  if (specifier == "axios")
    return "library_value(" + not_carried("axios", "request") + ", " +
           library_members("axios", "axios",
                           {{"get", 2},
                            {"delete", 2},
                            {"head", 2},
                            {"options", 2},
                            {"post", 3},
                            {"put", 3},
                            {"patch", 3}},
                           {"request", "create", "all", "spread", "isAxiosError", "isCancel",
                            "interceptors", "defaults"}) +
           ")";
  if (specifier == "chai")
    return chai_object_value();
  // The module as a value (const qs = require("querystring"); f(qs.stringify)): its calls are
  // lowered by name, its members as values are these functions.
  if (specifier == "querystring")
    return std::string(
        R"(#{ "parse": |t, s, e| qs_parse(js_string(t), s, e), )"
        R"("decode": |t, s, e| qs_parse(js_string(t), s, e), )"
        R"("stringify": |o, s, e| qs_stringify(o, s, e), "encode": |o, s, e| qs_stringify(o, s, e), )"
        R"("escape": |t| qs_escape(t), "unescape": |t| qs_unescape(js_string(t)) })");
  // The callback may come second or third. In parseString(x, f) the function lands in o and f is
  // nullish, so o is passed on as the callback with empty options.
  if (specifier == "xml2js")
    return std::string(
        R"(#{ "parseString": |x, o, f| if js_nullish(f) { xml2js_parse(x, #{}, o) } else { )"
        R"(xml2js_parse(x, o, f) } })");
  return std::nullopt;
}

namespace {

// This list and the next drive both the lookup of one member and the object of them all. A name
// belongs in one of them only: in both, it would be written twice into the object.
constexpr std::string_view console_methods[] = {
    "log",     "info",  "warn",           "error",    "debug",     "trace", "dir",
    "dirxml",  "table", "clear",          "assert",   "count",     "time",  "timeEnd",
    "timeLog", "group", "groupCollapsed", "groupEnd", "countReset"};
// node's console members with no use in a headless run's log.
constexpr std::string_view console_not_carried[] = {"profile", "profileEnd", "timeStamp",
                                                    "context", "createTask", "Console"};

} // namespace

std::string_view console_level(std::string_view member) {
  // A trace prints its line as log does; there is no stack to show.
  return member == "trace" ? std::string_view("log") : member;
}

bool is_console_method(std::string_view member) {
  return std::find(std::begin(console_methods), std::end(console_methods), member) !=
         std::end(console_methods);
}

// "trace" gives "(|__rest_args| js_console("log", __rest_args))". "profile" gives a function that
// throws, and a name in neither list gives nothing.
std::optional<std::string> console_member_value(std::string_view member) {
  if (is_console_method(member))
    return "(|__rest_args| js_console(" + quote_script_string(console_level(member)) +
           ", __rest_args))";
  if (std::find(std::begin(console_not_carried), std::end(console_not_carried), member) !=
      std::end(console_not_carried))
    return "(|__rest_args| " + unsupported_member("console." + std::string(member)) + ")";
  return std::nullopt;
}

std::string console_object_value() {
  std::string out = "#{ ";
  // The optional is read without a check, which holds because both loops take their names from the
  // very lists console_member_value searches.
  auto add = [&](std::string_view m) {
    out += quote_script_string(m) + ": " + *console_member_value(m) + ", ";
  };
  for (std::string_view m : console_methods)
    add(m);
  for (std::string_view m : console_not_carried)
    add(m);
  // Drops the ", " after the last entry.
  out.resize(out.size() - 2);
  return out + " }";
}

// The first list and the faker name are compared exactly, so the name must come in without spaces
// or quotes, as trimmed_module leaves it.
bool is_supported_module(const LoweringContext &ctx, std::string_view module) {
  static constexpr std::string_view modules[] = {
      "url",    "ajv",    "tv4",    "uuid",   "chai",      "axios",       "lodash",
      "moment", "nanoid", "assert", "xml2js", "crypto-js", "querystring", "csv-parse/lib/sync"};
  if (std::find(std::begin(modules), std::end(modules), module) != std::end(modules))
    return true;
  // The Bruno runner's sandbox carries faker; newman's does not.
  if (module == "@faker-js/faker")
    return !ctx.postman_mode;
  // Asked before the mode is looked at, so "atob" and "btoa" pass in both modes. The other runtime
  // modules, such as "lodash3", pass in postman mode only.
  if (base64_module_value(module))
    return true;
  return ctx.postman_mode && is_runtime_module(module);
}

// Whitespace goes first and quotes second, so a quoted 'ajv' with spaces around it becomes ajv.
// Spaces inside the quotes stay.
std::string trimmed_module(std::string_view module) {
  return std::string(trim_ascii(trim_ascii(module, " \t\n\r"), "'\""));
}

void report_unsupported_require(LoweringContext &ctx, Span at, std::string_view module) {
  const std::string name = trimmed_module(module);
  if (is_supported_module(ctx, name))
    return;
  std::string message = "unsupported require('" + name + "')";
  // The diagnostic is added first and compared afterwards, because add_diagnostic is what works
  // out its line. The old size bounds the search, so the new entry never meets itself.
  const std::size_t before = ctx.diagnostics->size();
  add_diagnostic(ctx, at, message);
  const ScriptDiagnostic added = ctx.diagnostics->back();
  // Only message and line are compared, not the offset. The same module required twice on one line
  // is reported once; two different modules on that line are both reported.
  for (std::size_t i = 0; i < before; ++i)
    if ((*ctx.diagnostics)[i].message == added.message &&
        (*ctx.diagnostics)[i].line == added.line) {
      ctx.diagnostics->pop_back();
      return;
    }
}

} // namespace selvor::bruno_script
