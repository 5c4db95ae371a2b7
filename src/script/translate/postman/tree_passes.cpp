/*
 * Rewrites aliased and old-style Postman code by parsing the script as JavaScript, collecting
 * edits as text ranges and applying them from the end backwards. Each of the three passes takes
 * text and returns text, and parses anew because its offsets hold only for the text it parsed.
 * postman_to_bruno runs the alias pass first, so the later passes see full pm paths in place of
 * local names. A pass that cannot read the whole script, or finds nothing to edit, returns its
 * input unchanged.
 */
#include "script/translate/postman/tree_passes.h"

#include "script/translate/javascript/js_parser.h"
#include "script/translate/postman/tree_walk.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace selvor::postman_script {
namespace {

using js::JsKind;
using js::JsNode;
using js::kNoNode;
using Id = std::uint32_t;
using Names = std::set<std::string, std::less<>>;

struct Parsed {
  js::JsParseResult result;
  // Views the statement list inside result, so it must not outlive that tree; it stays empty when
  // ok is false.
  std::span<const Id> body;
  bool ok = false;
};

Parsed parse_for_rewrite(std::string_view text) {
  Parsed p;
  p.result = js::parse_javascript(text);
  // Offsets from a broken tree could cut the text in the wrong place, so a pass works on a
  // complete parse or not at all.
  p.ok = p.result.errors.empty() && !p.result.gave_up && p.result.tree.root() != kNoNode;
  // A part the reader did not follow may hold uses the passes cannot see.
  p.ok = p.ok && std::none_of(p.result.tree.nodes_.begin(), p.result.tree.nodes_.end(),
                              [](const JsNode &n) { return n.kind == JsKind::Unsupported; });
  if (p.ok)
    p.body = p.result.tree.list(p.result.tree.node(p.result.tree.root()));
  return p;
}

// Common state of a pass: the tree, the text and the edits. Every pass walks every node, not
// only the statements and expressions where pm usually stands: the alias pass removes an
// alias's declaration, and a use left in a part it did not enter (a function declaration, a
// `new`, an `await`, a template, a class body) would name a variable that is gone. The legacy
// and header passes share that walk, so their rewrites reach the same places, and a rest
// parameter shadows a legacy name as any parameter does.
struct Walk {
  const js::JsTree &tree;
  std::string_view text;
  std::vector<SourceEdit> edits;

  const JsNode &node(Id id) const { return tree.node(id); }
  std::span<const Id> list(Id id) const { return tree.list(tree.node(id)); }
  std::string source(Id id) const {
    const JsNode &n = node(id);
    return std::string(text.substr(n.start, n.end - n.start));
  }
  // Gives the dotted name of a chain of plain members, so the callee in pm.request.headers.add(x)
  // comes back as "pm.request.headers.add". A call, an index or parentheses within the chain gives
  // none.
  std::optional<std::string> static_member_path(Id id) const {
    if (id == kNoNode)
      return std::nullopt;
    const JsNode &n = node(id);
    if (n.kind == JsKind::Identifier)
      return n.text;
    if (n.kind == JsKind::MemberExpression && !n.has(js::flag::computed) && n.b != kNoNode &&
        node(n.b).kind == JsKind::Identifier)
      if (auto p = static_member_path(n.a))
        return *p + "." + node(n.b).text;
    return std::nullopt;
  }
};

void binding_names(const Walk &w, Id id, Names &out) {
  if (id == kNoNode)
    return;
  const JsNode &n = w.node(id);
  switch (n.kind) {
  case JsKind::Identifier:
    out.insert(n.text);
    break;
  case JsKind::AssignmentPattern:
    binding_names(w, n.a, out);
    break;
  case JsKind::RestElement:
    binding_names(w, n.a, out);
    break;
  case JsKind::ObjectPattern:
  case JsKind::ArrayPattern:
    for (Id item : w.list(id)) {
      const JsNode &e = w.node(item);
      // In { a: b } the name bound is b, the property's value; a is just the key that is read.
      binding_names(w, e.kind == JsKind::Property ? e.b : item, out);
    }
    break;
  default:
    break;
  }
}

// Gathers the names a statement declares, going into nested blocks, loop bodies and branches but
// not into function bodies, for which LegacyWalk builds separate scopes. The kind of declaration
// makes no difference, so a let in an inner block hides the name for the whole statement list.
void declared_names(const Walk &w, Id id, Names &out) {
  if (id == kNoNode)
    return;
  const JsNode &n = w.node(id);
  switch (n.kind) {
  case JsKind::BlockStatement:
    for (Id s : w.list(id))
      declared_names(w, s, out);
    break;
  case JsKind::DoWhileStatement:
  case JsKind::WhileStatement:
    declared_names(w, n.b, out);
    break;
  case JsKind::ForStatement:
  case JsKind::ForInStatement:
  case JsKind::ForOfStatement:
    declared_names(w, n.d, out);
    break;
  case JsKind::IfStatement:
    declared_names(w, n.b, out);
    declared_names(w, n.c, out);
    break;
  case JsKind::TryStatement:
    declared_names(w, n.a, out);
    if (n.b != kNoNode) {
      binding_names(w, w.node(n.b).a, out);
      declared_names(w, w.node(n.b).b, out);
    }
    declared_names(w, n.c, out);
    break;
  case JsKind::VariableDeclaration:
    for (Id d : w.list(id))
      binding_names(w, w.node(d).a, out);
    break;
  case JsKind::FunctionDeclaration:
    if (n.a != kNoNode)
      out.insert(w.node(n.a).text);
    break;
  default:
    break;
  }
}

void declared_in_list(const Walk &w, std::span<const Id> statements, Names &out) {
  for (Id s : statements)
    declared_names(w, s, out);
}

// Edits carry offsets into the unedited text, so the last one goes first: a replacement at 40
// cannot move a range at 10. The ranges must not overlap, which the passes ensure by not going
// into a node they have replaced.
std::string apply(std::string_view text, std::vector<SourceEdit> edits) {
  std::stable_sort(edits.begin(), edits.end(),
                   [](const SourceEdit &a, const SourceEdit &b) { return a.start > b.start; });
  return apply_source_edits(text, edits);
}

// Pass 2.
struct AliasWalk : Walk {
  // Local name to full pm path: after const r = pm.response, r maps to "pm.response".
  std::map<std::string, std::string, std::less<>> aliases;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> removals;
  // Set when a sweep meets a new name. Entering a known name again does not set it, which lets the
  // sweeps end.
  bool added = false;

  // Follows parentheses, known aliases and plain members down to pm. With r known as pm.response,
  // r.headers gives "pm.response.headers"; a chain that starts elsewhere gives none.
  std::optional<std::string> resolve(Id id) const {
    if (id == kNoNode)
      return std::nullopt;
    const JsNode &n = node(id);
    if (n.kind == JsKind::ParenthesizedExpression)
      return resolve(n.a);
    if (n.kind == JsKind::Identifier) {
      if (n.text == "pm")
        return std::string("pm");
      if (auto it = aliases.find(n.text); it != aliases.end())
        return it->second;
      return std::nullopt;
    }
    if (n.kind == JsKind::MemberExpression && !n.has(js::flag::computed) && n.b != kNoNode &&
        node(n.b).kind == JsKind::Identifier)
      if (auto p = resolve(n.a))
        return *p + "." + node(n.b).text;
    return std::nullopt;
  }
  void enter(const std::string &name, const std::string &path) {
    auto [it, inserted] = aliases.insert_or_assign(name, path);
    added = added || inserted;
  }
  // Repeated sweeps visit the same declarations, so a range already noted is not added twice.
  void remove(const JsNode &decl) {
    const std::pair<std::uint32_t, std::uint32_t> range{decl.start, decl.end};
    if (std::find(removals.begin(), removals.end(), range) == removals.end())
      removals.push_back(range);
  }
  void declaration(Id id) {
    const JsNode &decl = node(id);
    const auto declarators = list(id);
    for (Id d : declarators) {
      const JsNode &declarator = node(d);
      if (declarator.b == kNoNode)
        continue;
      const auto path = resolve(declarator.b);
      if (!path || declarator.a == kNoNode)
        continue;
      const JsNode &target = node(declarator.a);
      if (target.kind == JsKind::Identifier) {
        enter(target.text, *path);
        // A declaration with further declarators stays, since its range covers them too.
        if (declarators.size() == 1)
          remove(decl);
      } else if (target.kind == JsKind::ObjectPattern) {
        bool any = false;
        // const { response: r } = pm enters r as "pm.response".
        for (Id p : list(declarator.a)) {
          const JsNode &prop = node(p);
          if (prop.kind != JsKind::Property || prop.has(js::flag::computed) || prop.a == kNoNode ||
              prop.b == kNoNode || node(prop.a).kind != JsKind::Identifier ||
              node(prop.b).kind != JsKind::Identifier)
            continue;
          enter(node(prop.b).text, *path + "." + node(prop.a).text);
          any = true;
        }
        if (any && declarators.size() == 1)
          remove(decl);
      }
    }
  }
  bool removed(const JsNode &n) const {
    return std::any_of(removals.begin(), removals.end(),
                       [&](const auto &r) { return n.start >= r.first && n.end <= r.second; });
  }
  void collect(std::span<const Id> body) {
    walk_tree(tree, body,
              {[&](Id id, Slot) {
                 if (node(id).kind == JsKind::VariableDeclaration)
                   declaration(id);
                 return true;
               },
               {}});
  }
  void rewrite(std::span<const Id> body) {
    walk_tree(tree, body,
              {[&](Id id, Slot slot) {
                 const JsNode &n = node(id);
                 // The declaration is deleted as a whole, and an edit inside it would overlap that
                 // deletion.
                 if (removed(n))
                   return false;
                 if (n.kind == JsKind::Property && n.has(js::flag::shorthand) &&
                     slot == Slot::value && n.b != kNoNode &&
                     node(n.b).kind == JsKind::Identifier) {
                   // `{ r }` keeps its key: `{ r: pm.response }`.
                   if (auto it = aliases.find(node(n.b).text); it != aliases.end())
                     edits.push_back({n.start, n.end, it->first + ": " + it->second});
                   // The value of a shorthand property is the same text as its key, so going
                   // further could edit one range twice.
                   return false;
                 }
                 if (n.kind == JsKind::Identifier && slot == Slot::value)
                   if (auto it = aliases.find(n.text); it != aliases.end())
                     edits.push_back({n.start, n.end, it->second});
                 return true;
               },
               {}});
  }
};

// Pass 3.
struct LegacyWalk : Walk {
  // Innermost scope last. Each set also holds the names of the scopes around it, so looking at the
  // last one is enough. The top-level set must be pushed before the walk starts, because back()
  // needs an element.
  std::vector<Names> scopes;

  bool shadowed(std::string_view name) const { return scopes.back().contains(name); }
  // The names a function or catch clause declares for its own body.
  Names scope_of(const JsNode &n) const {
    Names names = scopes.back();
    if (n.kind == JsKind::CatchClause) {
      binding_names(*this, n.a, names);
      return names;
    }
    if (n.kind != JsKind::ArrowFunctionExpression && n.a != kNoNode)
      names.insert(node(n.a).text);
    for (Id p : tree.list(n))
      binding_names(*this, p, names);
    // An expression body is not a statement list and declares nothing for the function.
    if (n.b != kNoNode && !n.has(js::flag::expression_body))
      declared_in_list(*this, list(n.b), names);
    return names;
  }
  static bool opens_scope(JsKind kind) {
    return kind == JsKind::FunctionDeclaration || kind == JsKind::FunctionExpression ||
           kind == JsKind::ArrowFunctionExpression || kind == JsKind::CatchClause;
  }
  bool enter(Id id, Slot slot) {
    const JsNode &n = node(id);
    // The push here is undone by leave, which uses the same opens_scope test, so the two must stay
    // in step.
    if (opens_scope(n.kind)) {
      scopes.push_back(scope_of(n));
      return true;
    }
    if (n.kind == JsKind::Identifier && slot == Slot::value && !shadowed(n.text)) {
      if (n.text == "responseBody")
        edits.push_back({n.start, n.end, "res.getBody()"});
      else if (n.text == "responseHeaders")
        edits.push_back({n.start, n.end, "res.getHeaders()"});
      else if (n.text == "responseTime")
        edits.push_back({n.start, n.end, "res.getResponseTime()"});
      return false;
    }
    if (n.kind == JsKind::CallExpression) {
      const auto args = list(id);
      // The whole call is replaced before its argument is reached. Otherwise the identifier case
      // would produce JSON.parse(res.getBody()), which parses a body that is already parsed.
      if (static_member_path(n.a) == std::optional<std::string>("JSON.parse") && args.size() == 1 &&
          node(args[0]).kind == JsKind::Identifier && node(args[0]).text == "responseBody" &&
          !shadowed("responseBody")) {
        edits.push_back({n.start, n.end, "res.getBody()"});
        return false;
      }
    }
    // responseCode.code becomes res.getStatus() and responseCode.name becomes res.statusText; a
    // bare responseCode stays as written.
    if (n.kind == JsKind::MemberExpression && !n.has(js::flag::computed) && n.a != kNoNode &&
        n.b != kNoNode && node(n.a).kind == JsKind::Identifier &&
        node(n.a).text == "responseCode" && !shadowed("responseCode") &&
        (node(n.b).text == "code" || node(n.b).text == "name")) {
      edits.push_back(
          {n.start, n.end, node(n.b).text == "code" ? "res.getStatus()" : "res.statusText"});
      return false;
    }
    return true;
  }
  void leave(Id id) {
    if (opens_scope(node(id).kind))
      scopes.pop_back();
  }
};

// Pass 4.
struct HeaderWalk : Walk {
  bool enter(Id id) {
    const JsNode &n = node(id);
    if (n.kind != JsKind::CallExpression)
      return true;
    const auto path = static_member_path(n.a);
    // The full path is compared, so a call through an alias is found only because
    // expand_postman_aliases ran earlier and turned h.add(...) into pm.request.headers.add(...).
    if (path && (*path == "pm.request.headers.add" || *path == "pm.request.headers.upsert")) {
      edits.push_back({n.start, n.end, header_call(id)});
      // The arguments are already copied into the replacement as text, so an edit within them
      // would overlap this one.
      return false;
    }
    return true;
  }
  std::string header_call(Id call) const {
    const auto args = list(call);
    // add({ key: "A", value: v }) gives req.setHeader("A", v). If a property is repeated, the last
    // one counts, as in JavaScript.
    if (args.size() == 1 && node(args[0]).kind == JsKind::ObjectExpression) {
      std::optional<std::string> key, value;
      for (Id p : list(args[0])) {
        const JsNode &prop = node(p);
        if (prop.kind != JsKind::Property || prop.a == kNoNode || prop.b == kNoNode)
          continue;
        const JsNode &k = node(prop.a);
        // Both key: and "key": are accepted, but [key]: takes its name from a variable and is not.
        const bool named = (k.kind == JsKind::Identifier && !prop.has(js::flag::computed)) ||
                           k.kind == JsKind::StringLiteral;
        if (!named)
          continue;
        if (k.text == "key")
          key = source(prop.b);
        else if (k.text == "value")
          value = source(prop.b);
      }
      if (key && value)
        return "req.setHeader(" + *key + ", " + *value + ")";
    }
    // Other argument lists pass through in order: add("A", v) gives req.setHeader("A", v).
    std::string joined;
    for (std::size_t i = 0; i < args.size(); ++i)
      joined += (i == 0 ? "" : ", ") + source(args[i]);
    return "req.setHeader(" + joined + ")";
  }
};

} // namespace

// Applies the edits in the order given, without sorting, so each range must still fit the text as
// changed so far; apply sorts them for that reason. An empty range is skipped, which means a pure
// insertion has no effect, and so is a range that ends past the current text.
std::string apply_source_edits(std::string_view text, const std::vector<SourceEdit> &edits) {
  std::string out(text);
  for (const SourceEdit &e : edits) {
    if (e.start >= e.end || e.end > out.size())
      continue;
    out.replace(e.start, e.end - e.start, e.replacement);
  }
  return out;
}

std::string expand_postman_aliases(std::string_view text) {
  const Parsed parsed = parse_for_rewrite(text);
  if (!parsed.ok)
    return std::string(text);
  AliasWalk w{{parsed.result.tree, text, {}}, {}, {}, false};
  // An alias can depend on one that is declared further down. With function f() { const h =
  // r.headers; } before const r = pm.response, the first sweep learns r, the second learns h, and
  // the third finds nothing new and stops. The bound for these two statements is three sweeps.
  for (std::size_t sweep = 0; sweep <= parsed.body.size(); ++sweep) {
    w.added = false;
    w.collect(parsed.body);
    if (!w.added)
      break;
  }
  if (w.aliases.empty())
    return std::string(text);
  w.rewrite(parsed.body);
  // The ranges join the edits only now, because rewrite needs them on their own to tell which
  // nodes to pass over.
  for (const auto &[start, end] : w.removals)
    w.edits.push_back({start, end, ""});
  if (w.edits.empty())
    return std::string(text);
  return apply(text, std::move(w.edits));
}

std::string rewrite_legacy_response_globals(std::string_view text) {
  const Parsed parsed = parse_for_rewrite(text);
  if (!parsed.ok)
    return std::string(text);
  LegacyWalk w{{parsed.result.tree, text, {}}, {}};
  // A script that declares its own responseBody at the top level means that variable, so the name
  // must be known before the walk meets a use of it.
  Names top;
  declared_in_list(w, parsed.body, top);
  w.scopes.push_back(std::move(top));
  walk_tree(w.tree, parsed.body,
            {[&](Id id, Slot slot) { return w.enter(id, slot); }, [&](Id id) { w.leave(id); }});
  if (w.edits.empty())
    return std::string(text);
  return apply(text, std::move(w.edits));
}

std::string rewrite_header_mutations(std::string_view text) {
  const Parsed parsed = parse_for_rewrite(text);
  if (!parsed.ok)
    return std::string(text);
  HeaderWalk w{{parsed.result.tree, text, {}}};
  walk_tree(w.tree, parsed.body, {[&](Id id, Slot) { return w.enter(id); }, {}});
  if (w.edits.empty())
    return std::string(text);
  return apply(text, std::move(w.edits));
}

} // namespace selvor::postman_script
