/*
 * Prepares the state that one lowering pass works on. build_lowering_context scans the source text
 * and the tree once and records what the script may do, so that emitters can choose plainer or
 * fuller output. The rest are scope guards that set a per-thread flag, or set jump state aside,
 * and put the old value back when they end.
 */
#include "script/translate/lowering/lowering_context.h"

#include "domain/text/regex.h"

namespace selvor::bruno_script {
namespace {

thread_local bool t_postman_mode = false;

std::string group(std::string_view text, const Regex::Groups &groups, std::size_t g) {
  // A group that took no part in the match gives an empty string, which lets callers read either
  // side of an alternation.
  if (g >= groups.size() || !groups[g])
    return {};
  return std::string(text.substr(groups[g]->first, groups[g]->second - groups[g]->first));
}

} // namespace

bool postman_mode_flag() { return t_postman_mode; }

PostmanModeScope::PostmanModeScope(bool postman) : saved_(t_postman_mode) {
  t_postman_mode = postman;
}
PostmanModeScope::~PostmanModeScope() { t_postman_mode = saved_; }

FunctionBoundary::FunctionBoundary(LoweringContext &ctx)
    : ctx_(ctx), labels_(std::move(ctx.labels)), switches_(std::move(ctx.switches)),
      preludes_(std::move(ctx.continue_preludes)), finally_frames_(std::move(ctx.finally_frames)),
      loop_depth_(ctx.loop_depth) {
  // A moved-from vector has no guaranteed content, so each is cleared explicitly. The temp counter
  // is left running, which keeps generated names distinct across functions.
  ctx.labels.clear();
  ctx.switches.clear();
  ctx.continue_preludes.clear();
  ctx.finally_frames.clear();
  ctx.loop_depth = 0;
}

FunctionBoundary::~FunctionBoundary() {
  // Whatever the function's body left in these fields is overwritten, not merged.
  ctx_.labels = std::move(labels_);
  ctx_.switches = std::move(switches_);
  ctx_.continue_preludes = std::move(preludes_);
  ctx_.finally_frames = std::move(finally_frames_);
  ctx_.loop_depth = loop_depth_;
}

namespace {
thread_local bool eval_text_lowering = false;
} // namespace

bool lowering_eval_text() { return eval_text_lowering; }

EvalTextScope::EvalTextScope() : saved_(eval_text_lowering) { eval_text_lowering = true; }
EvalTextScope::~EvalTextScope() { eval_text_lowering = saved_; }

LoweringContext build_lowering_context(std::string_view source, const JsTree &tree,
                                       LoweringMode mode,
                                       std::vector<ScriptDiagnostic> &diagnostics,
                                       NameSet known_globals) {
  LoweringContext ctx;
  // The context only refers to the source, tree and diagnostics, so all three must outlive it.
  ctx.source = source;
  ctx.tree = &tree;
  ctx.diagnostics = &diagnostics;
  ctx.bruno_mode = mode == LoweringMode::bruno;
  ctx.postman_mode = mode == LoweringMode::postman;
  ctx.known_globals = std::move(known_globals);
  for (std::string_view word : {"Object.freeze", "Object.seal", "Object.preventExtensions"})
    if (source.find(word) != std::string_view::npos)
      ctx.checks_integrity = true;
  if (ctx.checks_integrity && source.find("use strict") != std::string_view::npos)
    for (const js::JsNode &n : tree.nodes_) {
      if (n.kind != js::JsKind::Program && n.kind != js::JsKind::BlockStatement)
        continue;
      // Only the first statement of a program or block is looked at, and the recorded span covers
      // that whole node, directive included.
      const auto body = tree.list(n);
      if (body.empty() || tree.node(body[0]).kind != js::JsKind::ExpressionStatement)
        continue;
      const std::uint32_t first = tree.node(body[0]).a;
      if (first != js::kNoNode && tree.node(first).kind == js::JsKind::StringLiteral &&
          tree.node(first).text == "use strict")
        ctx.strict_spans.emplace_back(n.start, n.end);
    }
  ctx.creates_objects = source.find("Object.create") != std::string_view::npos;
  // The cut-off word matches both defineProperty and defineProperties.
  ctx.defines_properties = source.find("Object.definePropert") != std::string_view::npos;
  static const Regex eval_call(R"(\beval\s*\()");
  ctx.names_from_eval = lowering_eval_text() || eval_call.search(source);
  // A script that may read a function as text (String(f), f.toString(), "" + f, a text given to
  // eval) has its functions carry their source, which only costs where it can be read.
  static const Regex function_text(R"(\bString\s*\(|\btoString\b|\}\s*\+|\+\s*function\b)");
  // Reads names_from_eval, so it has to follow the line that sets it.
  ctx.functions_keep_text = ctx.names_from_eval || function_text.search(source);
  // Offsets come out in ascending order: "a\nb\n" gives 1 and 3.
  for (std::size_t i = 0; i < source.size(); ++i)
    if (source[i] == '\n')
      ctx.line_feeds.push_back(static_cast<std::uint32_t>(i));

  static const Regex accessor(R"((?m)(?:^|[\s{,;])(get|set)\s+([A-Za-z_$][\w$]*)\s*\()");
  static const Regex function(R"(\bfunction\s+([A-Za-z_$][\w$]*)\s*\()");
  static const Regex constructor(R"(\bnew\s+([A-Za-z_$][\w$]*)|\b([A-Za-z_$][\w$]*)\.prototype\b)");
  // For "{ get total() {" group 1 is "get" and group 2 is "total", so total joins the getter
  // names; "set" sends the name to the setters.
  accessor.for_each_match(source, [&](Regex::Groups g) {
    (group(source, g, 1) == "get" ? ctx.getter_names : ctx.setter_names)
        .insert(group(source, g, 2));
  });
  // A property defined by its written name may be an accessor: it is read and set as one.
  static const Regex defined(
      R"(\bObject\.defineProperty\s*\([^,()]+,\s*(["'])([A-Za-z_$][\w$]*)["'])");
  if (ctx.defines_properties)
    defined.for_each_match(source, [&](Regex::Groups g) {
      // The descriptor is not examined here, so the name is entered as both getter and setter.
      ctx.getter_names.insert(group(source, g, 2));
      ctx.setter_names.insert(group(source, g, 2));
    });
  // All function names are gathered before any use is checked, so a constructor may be used above
  // its declaration. "new Cart()" counts only if "function Cart(" also occurs in the text; a
  // built-in such as Date is otherwise left out.
  NameSet functions;
  function.for_each_match(source, [&](Regex::Groups g) { functions.insert(group(source, g, 1)); });
  constructor.for_each_match(source, [&](Regex::Groups g) {
    std::string name = group(source, g, 1);
    // Group 1 is set by the "new Name" form; when it is not, the match was "Name.prototype" and
    // the name is in group 2.
    if (g.size() < 2 || !g[1])
      name = group(source, g, 2);
    if (functions.contains(name))
      ctx.constructor_functions.insert(std::move(name));
  });
  return ctx;
}

} // namespace selvor::bruno_script
