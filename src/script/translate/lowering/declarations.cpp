/*
 * Lowers variable declarations and remembers which library a variable's value comes from. For each
 * declarator it first stores a tag in ctx.aliases, then picks the text of the value, and last
 * passes both target and value to lower_binding_pattern. The tag has to come first, because the
 * value of a validator variable is built from it. Tags also link declarations: a variable tagged
 * as an Ajv object lets a later compile call on it be recognised.
 */
#include "script/translate/lowering/emitters.h"

#include "domain/text/ascii.h"
#include "script/translate/lowering/modules.h"

#include <algorithm>

namespace selvor::bruno_script {
namespace {

using js::kNoNode;

// An untagged name gives an empty string, so callers can compare or test a prefix without a
// separate check.
std::string tag_of(const LoweringContext &ctx, std::string_view name) {
  const auto it = ctx.aliases.find(name);
  return it == ctx.aliases.end() ? std::string() : it->second;
}

// The library tag of a declaration's initialiser other than a require.
std::optional<std::string> object_tag(LoweringContext &ctx, NodeId init, std::string_view name) {
  // The initialiser must exist, since its node is read at once; the caller checks this.
  const JsNode &n = ctx.node(init);
  if (n.kind == JsKind::NewExpression && n.a != kNoNode) {
    const JsNode &callee = ctx.node(n.a);
    const auto args = ctx.list(n);
    if (callee.kind == JsKind::Identifier && callee.text == "URLSearchParams")
      return "URLSearchParams";
    // The class may be named Ajv, be a variable tagged "ajv", or be the require call itself, as in
    // new (require("ajv"))().
    const auto module = require_call_module(ctx, unparenthesized(ctx, n.a));
    if ((callee.kind == JsKind::Identifier &&
         (callee.text == "Ajv" || tag_of(ctx, callee.text) == "ajv")) ||
        (module && module_global_name(trimmed_module(*module)) == "ajv"))
      return !args.empty() && is_all_errors_option(ctx, args[0]) ? "ajv_all" : "ajv";
    // This tag carries the variable's own name: const p = new xml2js.Parser() gives
    // "xml2js_parser:p".
    const std::vector<std::string> path = member_path(ctx, n.a);
    if (callee.kind == JsKind::MemberExpression && path.size() == 2 && path[1] == "Parser" &&
        (path[0] == "xml2js" || tag_of(ctx, path[0]) == "xml2js"))
      return "xml2js_parser:" + std::string(name);
  }
  // alloc, allocUnsafe and concat make a Buffer as from does: its toString(enc) is the
  // Buffer's own.
  const std::vector<std::string> path = member_path(ctx, init);
  // A moment in UTC mode keeps its default text's "Z" when formatted through a variable.
  if (n.kind == JsKind::CallExpression && !path.empty() &&
      (path[0] == "moment" || tag_of(ctx, path[0]) == "moment")) {
    // The search runs from the end, so the last mode change decides: a path of moment, local, utc
    // is tagged, while moment, utc, local is not.
    const auto last = std::find_if(path.rbegin(), path.rend(),
                                   [](const std::string &p) { return p == "utc" || p == "local"; });
    if (last != path.rend() && *last == "utc")
      return "moment_utc";
  }
  const bool buffer_from =
      path.size() == 2 && path[0] == "Buffer" &&
      (path[1] == "from" || path[1] == "alloc" || path[1] == "allocUnsafe" || path[1] == "concat");
  if (buffer_from && (n.kind == JsKind::CallExpression || n.kind == JsKind::MemberExpression))
    return "Buffer";
  // new Ajv().compile(schema), without a name for the Ajv object: the variable is a validator
  // all the same, and its calls need the schema the tag carries.
  auto inline_ajv = [&]() -> std::string {
    if (n.kind != JsKind::CallExpression || n.a == kNoNode)
      return {};
    const JsNode &callee = ctx.node(n.a);
    if (callee.kind != JsKind::MemberExpression || callee.a == kNoNode || callee.b == kNoNode ||
        ctx.node(callee.b).text != "compile")
      return {};
    const JsNode &made = ctx.node(callee.a);
    if (made.kind != JsKind::NewExpression || made.a == kNoNode ||
        ctx.node(made.a).kind != JsKind::Identifier)
      return {};
    const std::string &cls = ctx.node(made.a).text;
    // The prefix test accepts both "ajv" and "ajv_all", so a renamed class is found too.
    if (cls != "Ajv" && !tag_of(ctx, cls).starts_with("ajv"))
      return {};
    const auto options = ctx.list(made);
    return !options.empty() && is_all_errors_option(ctx, options[0]) ? "ajv_all" : "ajv";
  };
  if (const std::string tag = inline_ajv(); !tag.empty()) {
    const auto args = ctx.list(n);
    // The tag has room for one schema expression, so a spread or a second argument leaves the
    // variable untagged here.
    if (args.size() == 1 && ctx.node(args[0]).kind != JsKind::SpreadElement)
      return (tag == "ajv_all" ? "ajv_validator_all:" : "ajv_validator:") +
             lower_expression(ctx, args[0]);
  }
  // The form with a named object: after const ajv = new Ajv(), the call ajv.compile(s) takes its
  // all-errors mode from the object's tag and appends the lowered schema after the colon.
  if (n.kind == JsKind::CallExpression && path.size() == 2 && path[1] == "compile") {
    const auto args = ctx.list(n);
    const std::string tag = tag_of(ctx, path[0]);
    if (args.size() == 1 && ctx.node(args[0]).kind != JsKind::SpreadElement &&
        tag.starts_with("ajv")) {
      const std::string schema = lower_expression(ctx, args[0]);
      return (tag == "ajv_all" ? "ajv_validator_all:" : "ajv_validator:") + schema;
    }
  }
  return std::nullopt;
}

bool is_require_call(const LoweringContext &ctx, NodeId init) {
  const JsNode &n = ctx.node(init);
  if (n.kind != JsKind::CallExpression)
    return false;
  // The argument is not looked at, so require(name) with a computed name counts as well, although
  // require_call_module may give no module for it.
  const std::vector<std::string> path = member_path(ctx, n.a);
  return path.size() == 1 && path[0] == "require" && ctx.node(n.a).kind == JsKind::Identifier;
}

} // namespace

void lower_variable_declaration(LoweringContext &ctx, NodeId id, std::string &out) {
  const JsNode &decl = ctx.node(id);
  // Names that already stand at the top of the block: a var is looked up in the block scope, a let
  // or const in the predeclared names. The binding code needs the set to tell them from new names.
  NameSet predeclared;
  if (decl.text == "var") {
    if (!ctx.block_scopes.empty())
      predeclared = ctx.block_scopes.back();
  } else if (!ctx.predeclared_names.empty()) {
    predeclared = ctx.predeclared_names.back();
  }
  for (NodeId d : ctx.list(decl)) {
    const JsNode &declarator = ctx.node(d);
    const NodeId target = declarator.a;
    const NodeId init = declarator.b;
    if (target == kNoNode)
      continue;
    const JsNode &t = ctx.node(target);
    // Tags are kept per variable name, so only a plain name with an initialiser gets one; a
    // destructuring pattern does not.
    if (t.kind == JsKind::Identifier && init != kNoNode) {
      if (auto module = require_call_module(ctx, init)) {
        const std::string name = trimmed_module(*module);
        // The diagnostic does not end the work: a value is still chosen below, so the variable
        // exists in the translation.
        if (!is_supported_module(ctx, name)) {
          add_diagnostic(ctx, span_of(declarator), "unsupported require('" + name + "')");
          emit_line(ctx, out,
                    "// TODO (script): require('" + comment_safe(name) +
                        "') has no Scrivel equivalent");
        }
        if (auto tag = module_global_name(name))
          ctx.aliases[t.text] = *tag;
      } else if (auto tag = object_tag(ctx, init, t.text)) {
        ctx.aliases[t.text] = *tag;
      }
    }
    // Stays empty for a declarator without an initialiser, which lower_binding_pattern must tell
    // apart from a value of unit.
    std::optional<std::string> value;
    if (init != kNoNode) {
      const auto module = require_call_module(ctx, init);
      // The special cases come before the general require branch, which would otherwise take them.
      // A pattern needs an object to pick from, so const { v4 } = require("uuid") finds its v4
      // closure in this map.
      if (t.kind == JsKind::ObjectPattern && !ctx.postman_mode && module && *module == "nanoid") {
        value = "#{ \"nanoid\": |size| nanoid_id(size) }";
      } else if (t.kind == JsKind::ObjectPattern && !ctx.postman_mode && module &&
                 *module == "uuid") {
        value = "#{ \"v4\": || uuid(), \"v1\": || uuid() }";
      } else if (!ctx.postman_mode && module && trimmed_module(*module) == "@faker-js/faker") {
        value = "faker_library()";
      } else if (is_require_call(ctx, init)) {
        // No tag means either a module without a global name or a name that could not be read from
        // the source; the branches below tell the two apart through module.
        const auto tag = module ? module_global_name(trimmed_module(*module)) : std::nullopt;
        // Chains of the library are lowered by name; the variable holds it for the others.
        if (tag && *tag == "CryptoJS") {
          value = std::string("crypto_js_library(") + (ctx.postman_mode ? "true" : "false") + ")";
        } else if (module && module_object_value(trimmed_module(*module))) {
          // Modules with an object value are settled before the support check, so that check
          // cannot replace them with a throw.
          value = module_object_value(trimmed_module(*module));
        } else if (!ctx.postman_mode && module &&
                   !is_supported_module(ctx, trimmed_module(*module))) {
          // Not installed: the Bruno runner fails the script here, in its words.
          value = "({ throw " +
                  quote_script_string("Error: Cannot find module " + trimmed_module(*module)) +
                  "; })";
        } else if (!ctx.postman_mode && !module) {
          // A name computed while the script runs: the call fails as a module not found.
          value = lower_expression(ctx, init);
        } else if (!ctx.postman_mode) {
          // A supported module without a value of its own becomes unit; the variable must still be
          // declared.
          value = base64_module_value(trimmed_module(*module)).value_or("()");
        } else {
          // In Postman mode a module without a tag keeps its require call as the value. The tags
          // listed next get a function value, and the remaining ones get unit.
          if (!tag)
            value = lower_expression(ctx, init);
          else if (*tag == "_" || *tag == "ajv" || *tag == "uuid" || *tag == "moment" ||
                   *tag == "csv_parse")
            value = "pm_library_function()";
          else
            value = "()";
        }
      } else if (t.kind == JsKind::Identifier && tag_of(ctx, t.text).starts_with("ajv_validator")) {
        // Its calls are lowered by name; as a value it is the validating function.
        const std::string tag = tag_of(ctx, t.text);
        // The cut is at the first colon, so colons inside the schema text survive:
        // "ajv_validator:#{a: 1}" gives #{a: 1}.
        value = "js_named_fn(\"validate\", |__d| ajv_validate(" + tag.substr(tag.find(':') + 1) +
                ", __d, " + (tag.starts_with("ajv_validator_all:") ? "true" : "false") + "))";
      } else if (t.kind == JsKind::Identifier) {
        value = lower_named_value(ctx, init, t.text);
      } else {
        value = lower_expression(ctx, init);
      }
    }
    lower_binding_pattern(ctx, target, value, predeclared, out);
  }
}

} // namespace selvor::bruno_script
