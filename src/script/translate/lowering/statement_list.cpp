/*
 * Lowers statement lists and `for` loops, together with object properties, assignments to
 * undeclared globals and the targets of lodash calls that change their argument. A list is read
 * twice: first to collect names and predeclare those that closures need, then to emit function
 * declarations ahead of the other statements. The loop code chooses among three output shapes,
 * depending on whether the body may capture or write the loop variables. Those choices come from
 * scanning source text for words and operators, not from the tree. Bindings, predeclared names and
 * indentation live in the shared context, so each push or indent has to be undone on every way
 * out.
 */
#include "script/translate/lowering/emitters.h"

#include <algorithm>

namespace selvor::bruno_script {

using js::kNoNode;

namespace {

bool is_function_value(JsKind kind) {
  return kind == JsKind::FunctionExpression || kind == JsKind::ArrowFunctionExpression ||
         kind == JsKind::ClassExpression;
}

// Bytes from 0x80 up belong to UTF-8 sequences and count as name characters, so `i` is not found
// inside a name that goes on with a non-ASCII letter. The cast matters because plain `char` may be
// signed.
bool name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

// Whether the text may write `name`: an assignment, ++ or -- beside it (a loose reading; a
// false yes only costs the carried copy).
bool writes(std::string_view text, std::string_view name) {
  for (std::size_t at = text.find(name); at != std::string_view::npos;
       at = text.find(name, at + 1)) {
    const std::size_t end = at + name.size();
    // Skips hits inside longer names: for `i`, neither `index` nor `hi` counts.
    if ((at > 0 && name_char(text[at - 1])) || (end < text.size() && name_char(text[end])))
      continue;
    std::size_t before = at;
    while (before > 0 && text[before - 1] == ' ')
      --before;
    if (before >= 2 && (text.substr(before - 2, 2) == "++" || text.substr(before - 2, 2) == "--"))
      return true;
    std::size_t after = end;
    while (after < text.size() && text[after] == ' ')
      ++after;
    // Three characters are enough to tell the operators apart. After `i`, the text `+= 2` and `=
    // 2` count as writes, while `== 2`, `=> x` and `<= 2` do not.
    const std::string_view rest = text.substr(after, 3);
    if (rest.starts_with("++") || rest.starts_with("--"))
      return true;
    if (rest.starts_with("=") && !rest.starts_with("==") && !rest.starts_with("=>"))
      return true;
    if (rest.size() >= 2 && rest[1] == '=' &&
        std::string_view("+-*/%&|^").find(rest[0]) != std::string_view::npos)
      return true;
  }
  return false;
}

// Whether the text names `name` as a word of its own.
bool mentions(std::string_view text, std::string_view name) {
  for (std::size_t at = text.find(name); at != std::string_view::npos;
       at = text.find(name, at + 1)) {
    const std::size_t end = at + name.size();
    if ((at == 0 || !name_char(text[at - 1])) && (end >= text.size() || !name_char(text[end])))
      return true;
  }
  return false;
}

// The counter of for (let i = 0; ...; i++) when neither the condition nor the body may write it
// (a loose reading: a false yes only costs a conversion).
std::string number_counter(const LoweringContext &ctx, const JsNode &loop) {
  // An empty result means that the loop has no such counter, and each failed test below returns
  // it.
  if (loop.a == kNoNode)
    return {};
  const JsNode &init = ctx.node(loop.a);
  // `loop.c` is read without a check, so the loop must have an update; lower_for_statement calls
  // this only when it has one.
  const JsNode &update = ctx.node(loop.c);
  if (init.kind != JsKind::VariableDeclaration || init.text != "let" ||
      update.kind != JsKind::UpdateExpression || update.a == kNoNode)
    return {};
  const auto declarators = ctx.list(init);
  // `let i = 0, n = 5` has two declarators and gives no counter.
  if (declarators.size() != 1)
    return {};
  const JsNode &d = ctx.node(declarators[0]);
  const JsNode &counter = ctx.node(update.a);
  // The declared name must be a plain identifier that starts from a number literal, and the update
  // must step that same name: `let i = 0; ...; j++` is refused.
  if (d.a == kNoNode || d.b == kNoNode || ctx.node(d.a).kind != JsKind::Identifier ||
      ctx.node(d.b).kind != JsKind::NumberLiteral || counter.kind != JsKind::Identifier ||
      counter.text != ctx.node(d.a).text)
    return {};
  // The update itself is left out of this scan, as it is the one permitted write.
  for (NodeId part : {loop.b, loop.d}) {
    if (part == kNoNode)
      continue;
    const JsNode &p = ctx.node(part);
    if (writes(ctx.source.substr(p.start, p.end - p.start), counter.text))
      return {};
  }
  return counter.text;
}

} // namespace

// Emits a whole list in its own binding level. A name that a closure may need before its
// declaration runs first gets a `let name = ();` line, and its declaration then assigns to that
// variable.
void lower_statement_list(LoweringContext &ctx, std::span<const NodeId> statements,
                          std::string &out) {
  // Functions are emitted first and may use names declared further down, so a single function
  // declaration makes the names of the whole list candidates for predeclaring.
  const bool has_function = std::any_of(statements.begin(), statements.end(), [&](NodeId s) {
    return ctx.node(s).kind == JsKind::FunctionDeclaration;
  });
  NameSet predeclared;
  // The map tells for each name whether it is `const`. The reference is used only while names are
  // collected; lowering a nested list adds further levels to ctx.bindings.
  auto &bound_here = ctx.bindings.emplace_back();
  for (NodeId s : statements) {
    const JsNode &n = ctx.node(s);
    std::vector<std::string> names;
    // const f = (n) => ... f(n - 1): the function's closure must find the name it is bound to.
    bool holds_function = has_function;
    // `var` declarations are passed over here: they get neither a binding entry nor a predeclared
    // line.
    if (n.kind == JsKind::VariableDeclaration && n.text != "var") {
      for (NodeId d : ctx.list(n)) {
        const auto bound = collect_pattern_bindings(ctx, ctx.node(d).a);
        names.insert(names.end(), bound.begin(), bound.end());
        for (const std::string &name : bound)
          bound_here[name] = n.text == "const";
        const NodeId init = ctx.node(d).b;
        if (init != kNoNode) {
          // const id = setInterval(() => clearInterval(id)) alike.
          const JsNode &f = ctx.node(init);
          const std::string_view value = ctx.source.substr(f.start, f.end - f.start);
          // An initializer counts as a closure when it is a function or class, or when its text
          // contains `=>`, `function` or `class` anywhere, which covers callbacks inside a call.
          const bool closure = is_function_value(f.kind) ||
                               value.find("=>") != std::string_view::npos ||
                               mentions(value, "function") || mentions(value, "class");
          // One self-referring name is enough for the whole declaration: in `const a = 1, f = ()
          // => f()`, `a` is predeclared along with `f`.
          for (const std::string &name : bound)
            holds_function = holds_function || (closure && mentions(value, name));
        }
      }
    } else if ((n.kind == JsKind::FunctionDeclaration || n.kind == JsKind::ClassDeclaration) &&
               n.a != kNoNode) {
      names.push_back(ctx.node(n.a).text);
      bound_here[ctx.node(n.a).text] = false;
    }
    for (const std::string &name : names) {
      declare_name(ctx, name);
      if (!ctx.block_scopes.empty() && ctx.block_scopes.back().contains(name))
        continue;
      // The test order matters: a name enters the set only when its line is emitted, and a
      // repeated name fails the insert and gets no second line.
      if (holds_function && predeclared.insert(name).second)
        emit_line(ctx, out, "let " + script_identifier(name) + " = ();");
    }
  }
  // Must be in place before any statement is lowered, since the set tells a declaration whether to
  // assign or to write `let`.
  ctx.predeclared_names.push_back(std::move(predeclared));
  // Function declarations come first because JavaScript hoists them: a call written above the
  // function must find it defined. The remaining statements keep their order.
  for (NodeId s : statements)
    if (ctx.node(s).kind == JsKind::FunctionDeclaration)
      lower_statement(ctx, s, out);
  for (NodeId s : statements)
    if (ctx.node(s).kind != JsKind::FunctionDeclaration)
      lower_statement(ctx, s, out);
  ctx.predeclared_names.pop_back();
  ctx.bindings.pop_back();
}

// Writes the loop inside an outer block, so that variables declared with `let` in its head end
// with it. Each of the three exits restores the indentation to `level` and pops the binding level
// pushed here.
void lower_for_statement(LoweringContext &ctx, NodeId id, std::string &out,
                         const std::string *label) {
  const JsNode &n = ctx.node(id);
  const std::uint32_t level = ctx.indent;
  emit_line(ctx, out, "{");
  ctx.indent = level + 1;
  auto &head = ctx.bindings.emplace_back();
  if (n.a != kNoNode) {
    if (ctx.node(n.a).kind == JsKind::VariableDeclaration) {
      const JsNode &declaration = ctx.node(n.a);
      if (declaration.text != "var")
        for (NodeId d : ctx.list(declaration))
          for (const std::string &name : collect_pattern_bindings(ctx, ctx.node(d).a))
            head[name] = declaration.text == "const";
      lower_variable_declaration(ctx, n.a, out);
    } else
      emit_line(ctx, out, lower_expression(ctx, n.a) + ";");
  }
  // A loop without a condition runs until something in its body leaves it.
  const std::string condition = n.b == kNoNode ? std::string("true") : lower_condition(ctx, n.b);
  std::optional<std::string> update;
  if (n.c != kNoNode) {
    // The counter is set only while the update is lowered and cleared straight after, so it has no
    // effect on the lowering of the body.
    ctx.number_counter = number_counter(ctx, n);
    update = lower_discarded(ctx, n.c);
    ctx.number_counter.clear();
  }
  // A closure in the body of for (let i ...) keeps the i of its own iteration: each iteration
  // runs with its own copy, carried over to the next before the update.
  std::vector<std::string> own, own_names;
  std::string_view body_text;
  if (n.a != kNoNode && n.d != kNoNode && ctx.node(n.a).kind == JsKind::VariableDeclaration &&
      ctx.node(n.a).text == "let") {
    const JsNode &body = ctx.node(n.d);
    const std::string_view text = ctx.source.substr(body.start, body.end - body.start);
    body_text = text;
    // Without a function in the body nothing can capture the variables, so `own` stays empty and
    // the plain `while` form at the end is used.
    if (text.find("=>") != std::string_view::npos || mentions(text, "function"))
      for (NodeId d : ctx.list(ctx.node(n.a))) {
        const NodeId target = ctx.node(d).a;
        // One destructured loop variable gives up the copies for the whole loop, which also leads
        // to the `while` form.
        if (target == kNoNode || ctx.node(target).kind != JsKind::Identifier) {
          own.clear();
          break;
        }
        // The two lists differ in spelling: `own` holds names as the generated script writes them,
        // `own_names` as the source does, which the text scan needs.
        own.push_back(script_identifier(ctx.node(target).text));
        own_names.push_back(ctx.node(target).text);
      }
  }
  // A body that never writes them reads each iteration's copy and leaves the loop's own.
  // [a, b] = ... may write them too.
  auto destructures = [&] {
    // Looks for a closing bracket followed by a single `=`. `[a, b] = [b, a]` matches, and so does
    // `arr[0] = 1`; such a false match only selects the carrying form.
    for (std::string_view close : {"]", "}"})
      for (std::size_t at = body_text.find(close); at != std::string_view::npos;
           at = body_text.find(close, at + 1)) {
        std::size_t k = at + 1;
        while (k < body_text.size() && body_text[k] == ' ')
          ++k;
        if (k < body_text.size() && body_text[k] == '=' &&
            (k + 1 >= body_text.size() || (body_text[k + 1] != '=' && body_text[k + 1] != '>')))
          return true;
      }
    return false;
  };
  const bool read_only =
      !own.empty() && !destructures() &&
      std::none_of(own_names.begin(), own_names.end(),
                   [&](const std::string &name) { return writes(body_text, name); });
  if (read_only) {
    // The update runs at the top of the next round, on the loop's own variables: a continue
    // (also a labelled one from a loop inside) goes there.
    const std::string first = temp_name(ctx, "first");
    emit_line(ctx, out, "let " + first + " = true;");
    emit_line(ctx, out, "loop {");
    ctx.indent = level + 2;
    // For `for (let i = 0; i < 2; i++)`, round one only clears the flag and runs with 0, round two
    // updates to 1, and round three updates to 2 and breaks at the condition.
    emit_line(ctx, out,
              "if " + first + " { " + first + " = false; }" +
                  (update ? " else { " + *update + "; }" : std::string()));
    emit_line(ctx, out, "if !(" + condition + ") { break; }");
    std::vector<std::string> copies;
    for (const std::string &name : own) {
      // The copy is taken after the update and the condition. The inner block then declares the
      // original name again from it, so closures capture that inner variable while the update goes
      // on changing the outer one.
      copies.push_back(temp_name(ctx, "iteration"));
      emit_line(ctx, out, "let " + copies.back() + " = " + name + ";");
    }
    emit_line(ctx, out, "{");
    ctx.indent = level + 3;
    for (std::size_t i = 0; i < own.size(); ++i)
      emit_line(ctx, out, "let " + own[i] + " = " + copies[i] + ";");
    // No update is handed over here, because the top of the loop already runs it on each way into
    // the next round.
    loop_frame(ctx, n.d, std::nullopt, out, label);
    ctx.indent = level + 2;
    emit_line(ctx, out, "}");
    ctx.indent = level + 1;
    emit_line(ctx, out, "}");
    ctx.indent = level;
    emit_line(ctx, out, "}");
    ctx.bindings.pop_back();
    return;
  }
  // The body may write the variables, so its final values have to reach the next round. The
  // carries are declared outside the loop in order to outlive the inner block.
  if (!own.empty()) {
    std::vector<std::string> carries;
    for (std::size_t i = 0; i < own.size(); ++i) {
      carries.push_back(temp_name(ctx, "carry"));
      emit_line(ctx, out, "let " + carries.back() + " = ();");
    }
    const std::string first = temp_name(ctx, "first");
    emit_line(ctx, out, "let " + first + " = true;");
    std::string restore, keep;
    for (std::size_t i = 0; i < own.size(); ++i) {
      // At the top of later rounds the loop variables take back the carried values before the
      // update runs. With body `i += 1` and `for (let i = 0; i < 4; i++)`, round one ends with 1,
      // round two starts at 2 and ends with 3, and the next update gives 4 and stops.
      restore += own[i] + " = " + carries[i] + "; ";
      keep += (i == 0 ? "" : " ") + carries[i] + " = " + own[i] + ";";
    }
    emit_line(ctx, out, "loop {");
    ctx.indent = level + 2;
    emit_line(ctx, out,
              "if " + first + " { " + first + " = false; } else { " + restore +
                  (update ? *update + "; " : std::string()) + "}");
    emit_line(ctx, out, "if !(" + condition + ") { break; }");
    // Stores the updated values in the carries, from which the inner variables are initialised
    // just below.
    emit_line(ctx, out, keep);
    emit_line(ctx, out, "{");
    ctx.indent = level + 3;
    for (std::size_t i = 0; i < own.size(); ++i)
      emit_line(ctx, out, "let " + own[i] + " = " + carries[i] + ";");
    // The last `;` is cut off so that the text has the same form as the bare update passed in the
    // `while` case. `own` is not empty here, so `keep` has a character to lose.
    loop_frame(ctx, n.d, keep.substr(0, keep.size() - 1), out, label);
    // Has to stay inside the inner block: there the names mean the body's own variables, whose
    // final values are wanted.
    emit_line(ctx, out, keep);
    ctx.indent = level + 2;
    emit_line(ctx, out, "}");
    ctx.indent = level + 1;
    emit_line(ctx, out, "}");
    ctx.indent = level;
    emit_line(ctx, out, "}");
    ctx.bindings.pop_back();
    return;
  }
  emit_line(ctx, out, "while " + condition + " {");
  ctx.indent = level + 2;
  // The update is passed along as well as written after the body, because a `continue` would skip
  // the line at the end.
  loop_frame(ctx, n.d, update, out, label);
  if (update)
    emit_line(ctx, out, *update + ";");
  ctx.indent = level + 1;
  emit_line(ctx, out, "}");
  ctx.indent = level;
  emit_line(ctx, out, "}");
  ctx.bindings.pop_back();
}

// Returns the key as script text together with the lowered value. Accessors get prefixed keys, so
// `get x` and `set x` become `__js_get_x` and `__js_set_x` and can sit beside each other in one
// object.
std::pair<std::string, std::string> lower_object_property(LoweringContext &ctx, NodeId id) {
  const JsNode &p = ctx.node(id);
  const auto name = static_key_name(ctx, p);
  const std::string value = name && p.text2 != "get" && p.text2 != "set"
                                ? lower_named_value(ctx, p.b, *name)
                                : lower_expression(ctx, p.b);
  if (!name)
    return {unsupported_expression(ctx, span_of(p)), value};
  std::string key = *name;
  if (p.text2 == "get")
    key = "__js_get_" + key;
  else if (p.text2 == "set")
    key = "__js_set_" + key;
  return {quote_script_string(key), value};
}

// Builds a pm_global_set call whose value may read the old one through pm_global_get. `op` is the
// whole assignment operator, equals sign included, and `value` is text that is already lowered.
std::string lower_global_assignment(LoweringContext &ctx, std::string_view name,
                                    std::string_view op, const std::string &value) {
  ctx.implicit_globals.emplace(name);
  const std::string q = quote_script_string(name);
  const std::string c = "pm_global_get(" + q + ")";
  std::string next;
  // For the logical operators `value` stands inside a branch, so the right side is evaluated only
  // when needed, and `__t` keeps the old value from being read twice. The final case cuts the
  // operator at `=`: `-=` with 2 gives `(old - 2)`. The backslash in `?\?=` avoids the trigraph
  // for `#`.
  if (op == "=")
    next = value;
  else if (op == "+=")
    next = "js_add(" + c + ", " + value + ")";
  else if (op == "/=")
    next = "js_div(" + c + ", " + value + ")";
  else if (op == "%=")
    next = "js_mod(" + c + ", " + value + ")";
  else if (op == "||=")
    next = "({ let __t = " + c + "; if truthy(__t) { __t } else { " + value + " } })";
  else if (op == "&&=")
    next = "({ let __t = " + c + "; if truthy(__t) { " + value + " } else { __t } })";
  else if (op == "?\?=")
    next = "({ let __t = " + c + "; if !js_nullish(__t) { __t } else { " + value + " } })";
  else
    next = "(" + c + " " + std::string(op.substr(0, op.find('='))) + " " + value + ")";
  return "pm_global_set(" + q + ", " + next + ")";
}

// Gives the place that a lodash call such as `_.set(data.user, "x", 1)` changes, so that the
// result can be assigned back to it, or nothing when no write-back applies.
std::optional<std::string> lodash_write_back_target(LoweringContext &ctx, NodeId call) {
  const JsNode &n = ctx.node(call);
  if (n.kind != JsKind::CallExpression)
    return std::nullopt;
  const std::vector<std::string> path = member_path(ctx, n.a);
  if (path.size() != 2)
    return std::nullopt;
  const auto alias = ctx.aliases.find(path[0]);
  // The object must be `_` itself or a name that ctx.aliases maps to `_`.
  if (path[0] != "_" && (alias == ctx.aliases.end() || alias->second != "_"))
    return std::nullopt;
  // These lodash functions change their first argument in place.
  static constexpr std::string_view mutators[] = {"set",    "unset",    "merge",       "assign",
                                                  "extend", "defaults", "defaultsDeep"};
  if (std::find(std::begin(mutators), std::end(mutators), path[1]) == std::end(mutators))
    return std::nullopt;
  const auto args = ctx.list(n);
  if (args.empty())
    return std::nullopt;
  // Only a plain name or a member reached without brackets qualifies; `_.set(list[0], ...)` yields
  // nothing.
  const JsNode &first = ctx.node(args[0]);
  if (first.kind != JsKind::Identifier &&
      !(first.kind == JsKind::MemberExpression && !first.has(js::flag::computed)))
    return std::nullopt;
  const std::vector<std::string> target_path = member_path(ctx, args[0]);
  if (target_path.empty())
    return std::nullopt;
  // Targets that start at one of these names are left out, so no assignment to `_`, `pm`, `res` or
  // the like is produced.
  static constexpr std::string_view roots[] = {"_", "pm", "bru", "req", "res", "undefined"};
  if (std::find(std::begin(roots), std::end(roots), target_path[0]) != std::end(roots))
    return std::nullopt;
  // The place, not the value: a member lowered as an expression is a js_read(...) call, which
  // cannot stand left of the "=" the statement writes.
  return lower_target_path(ctx, args[0]);
}

} // namespace selvor::bruno_script
