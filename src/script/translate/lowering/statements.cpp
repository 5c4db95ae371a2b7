/*
 * Turns JavaScript statement nodes into lines of Scrivel script, appended to an output string
 * while the shared LoweringContext tracks indent, loop depth and enclosing constructs.
 * lower_statement is the way in: it picks a helper by node kind, and the helpers call back into it
 * for nested statements. A switch, a labeled block and a try with a finally are written as
 * one-pass loops, so a jump inside one cannot simply be copied. Their records are pushed before
 * the nested statements are lowered and popped after, and emit_jump reads them to choose a plain
 * jump, a flag with a break, or a completion number.
 */
#include "script/translate/lowering/emitters.h"

#include "script/translate/lowering/chai.h"

#include <algorithm>
#include <ranges>
#include <utility>

namespace selvor::bruno_script {
namespace {

using js::kNoNode;

// A consequent or body: a block's statements in place, any other statement as itself.
void lower_nested(LoweringContext &ctx, NodeId id, std::string &out) {
  // The caller has already written the opening brace, so a block adds none of its own here. A
  // missing body still leaves a valid empty pair of braces.
  ++ctx.indent;
  if (id != kNoNode) {
    const JsNode &n = ctx.node(id);
    if (n.kind == JsKind::BlockStatement)
      lower_statement_list(ctx, ctx.list(n), out);
    else
      lower_statement(ctx, id, out);
  }
  --ctx.indent;
}

// Walks the else-if links in a loop instead of recursing, so a long chain stays flat in the output
// and its links do not pass through lower_statement. The chain ends at a missing alternate or at
// one that is not an if, which becomes the final else.
void lower_if(LoweringContext &ctx, const JsNode &first, std::string &out) {
  emit_line(ctx, out, "if " + lower_condition(ctx, first.a) + " {");
  lower_nested(ctx, first.b, out);
  NodeId alternate = first.c;
  while (alternate != kNoNode && ctx.node(alternate).kind == JsKind::IfStatement) {
    const JsNode &n = ctx.node(alternate);
    emit_line(ctx, out, "} else if " + lower_condition(ctx, n.a) + " {");
    lower_nested(ctx, n.b, out);
    alternate = n.c;
  }
  if (alternate != kNoNode) {
    emit_line(ctx, out, "} else {");
    lower_nested(ctx, alternate, out);
  }
  emit_line(ctx, out, "}");
}

// The innermost label of that name, by its place in ctx.labels.
std::optional<std::size_t> label_index(const LoweringContext &ctx, std::string_view name) {
  for (std::size_t i = ctx.labels.size(); i-- > 0;)
    if (ctx.labels[i].name == name)
      return i;
  return std::nullopt;
}

// Whether a jump written here leaves the innermost try that has a finally.
bool leaves_finally(const LoweringContext &ctx, JumpKind kind,
                    const std::optional<std::string> &label) {
  // Only the innermost frame is asked. A jump that also leaves an outer try is recorded here
  // first, and lower_try issues it again once this frame is popped, when the outer frame gets its
  // turn.
  if (ctx.finally_frames.empty())
    return false;
  const FinallyRecord &f = ctx.finally_frames.back();
  if (kind == JumpKind::return_value)
    return true;
  if (label) {
    const auto i = label_index(ctx, *label);
    return i && *i < f.labels;
  }
  // Equal depth means no further loop was opened inside the try, so the break would hit the try's
  // own one-pass loop.
  if (kind == JumpKind::break_loop)
    return ctx.loop_depth == f.loop_depth;
  // Continues are judged by JavaScript loops, not by loop_depth: a switch or labeled block raises
  // the depth but adds no continue prelude, and a continue passes straight through both.
  return ctx.continue_preludes.size() == f.loops;
}

void emit_break(LoweringContext &ctx, const std::optional<std::string> &name, Span at,
                std::string &out) {
  if (!name) {
    // Of the records pushed here, only a labeled block's has a break_flag. A switch leaves it
    // empty, since the plain break below already ends its one-pass loop. The depth test keeps a
    // break inside a nested loop from touching the flag.
    if (!ctx.switches.empty() && ctx.switches.back().break_flag &&
        ctx.switches.back().loop_depth == ctx.loop_depth)
      emit_line(ctx, out, *ctx.switches.back().break_flag + " = true;");
    emit_line(ctx, out, "break;");
    return;
  }
  const auto i = label_index(ctx, *name);
  if (!i) {
    emit_todo_marker(ctx, out, at, "labeled break");
    return;
  }
  const LabelRecord &label = ctx.labels[*i];
  // At the label's own depth a plain break already leaves the right loop, so the flag is needed
  // only from a deeper one.
  if (label.loop_depth != ctx.loop_depth)
    emit_line(ctx, out, label.break_flag + " = true;");
  emit_line(ctx, out, "break;");
}

void emit_continue(LoweringContext &ctx, const std::optional<std::string> &name, Span at,
                   std::string &out) {
  if (name) {
    const auto i = label_index(ctx, *name);
    if (!i) {
      emit_todo_marker(ctx, out, at, "labeled continue");
      return;
    }
    const LabelRecord &label = ctx.labels[*i];
    // From a deeper loop a continue would restart the wrong one, so the code sets the label's flag
    // and breaks instead. At the label's own depth the continue is written directly, after the
    // prelude that loop needs.
    if (label.loop_depth != ctx.loop_depth) {
      emit_line(ctx, out, label.continue_flag + " = true;");
      emit_line(ctx, out, "break;");
    } else {
      if (label.continue_prelude)
        emit_line(ctx, out, *label.continue_prelude + ";");
      emit_line(ctx, out, "continue;");
    }
    return;
  }
  // Directly inside the one-pass loop of a switch or labeled block, a plain continue would run
  // that loop again from the top. The flag is set and the loop left instead; the code written
  // after it tests the flag.
  if (!ctx.switches.empty() && ctx.switches.back().continue_flag &&
      ctx.switches.back().loop_depth == ctx.loop_depth) {
    emit_line(ctx, out, *ctx.switches.back().continue_flag + " = true;");
    emit_line(ctx, out, "break;");
    return;
  }
  if (!ctx.continue_preludes.empty() && ctx.continue_preludes.back())
    emit_line(ctx, out, *ctx.continue_preludes.back() + ";");
  emit_line(ctx, out, "continue;");
}

// A return, break or continue; one that leaves a try with a finally is recorded there and
// breaks out of its one-pass loop instead.
void emit_jump(LoweringContext &ctx, JumpKind kind, const std::optional<std::string> &label,
               const std::optional<std::string> &value, Span at, std::string &out) {
  if (leaves_finally(ctx, kind, label)) {
    FinallyRecord &f = ctx.finally_frames.back();
    // The value is computed inside the protected part, before the completion number is set. If
    // computing it throws, the catch sees the throw and completion is still 0, so no return is
    // replayed.
    if (value)
      emit_line(ctx, out, f.return_value + " = " + *value + ";");
    // The number is the jump's place in the list counted from 1, because 0 stands for normal
    // completion. The second jump recorded sits at index 1 and writes 2, which lower_try later
    // tests as k + 1. Entries must therefore not be reordered or removed.
    f.jumps.push_back({kind, label, value.has_value(), ctx.loop_depth});
    emit_line(ctx, out, f.completion + " = " + std::to_string(f.jumps.size()) + ";");
    emit_line(ctx, out, "break;");
    return;
  }
  switch (kind) {
  case JumpKind::return_value:
    emit_line(ctx, out, value ? "return " + *value + ";" : std::string("return;"));
    break;
  case JumpKind::break_loop:
    emit_break(ctx, label, at, out);
    break;
  case JumpKind::continue_loop:
    emit_continue(ctx, label, at, out);
    break;
  }
}

void lower_jump(LoweringContext &ctx, const JsNode &n, std::string &out) {
  if (n.kind == JsKind::ReturnStatement) {
    std::optional<std::string> value;
    if (n.a != kNoNode)
      value = lower_expression(ctx, n.a);
    emit_jump(ctx, JumpKind::return_value, std::nullopt, value, span_of(n), out);
    return;
  }
  std::optional<std::string> label;
  if (n.a != kNoNode)
    label = ctx.node(n.a).text;
  emit_jump(ctx, n.kind == JsKind::BreakStatement ? JumpKind::break_loop : JumpKind::continue_loop,
            label, std::nullopt, span_of(n), out);
}

// After a statement that holds a jump out of the enclosing finally's try from inside a loop:
// that jump's break left only the innermost loop, so this level breaks on.
void emit_finally_checks(LoweringContext &ctx, std::size_t jumps_before, std::string &out) {
  if (ctx.finally_frames.empty())
    return;
  const FinallyRecord &f = ctx.finally_frames.back();
  if (ctx.loop_depth < f.loop_depth)
    return;
  // Only jumps added by the statement just written count, and only those from a deeper loop. For a
  // frame at depth 1, a return inside a loop at depth 2 breaks to depth 1, where this check breaks
  // once more. A return recorded at depth 1 has already left and needs no check.
  for (std::size_t i = jumps_before; i < f.jumps.size(); ++i)
    if (f.jumps[i].loop_depth > ctx.loop_depth) {
      emit_line(ctx, out, "if " + f.completion + " != 0 { break; }");
      return;
    }
}

void lower_try_catch(LoweringContext &ctx, const JsNode &n, std::string &out) {
  emit_line(ctx, out, "try {");
  lower_nested(ctx, n.a, out);
  if (n.b == kNoNode) {
    emit_line(ctx, out, "}");
    return;
  }
  const JsNode &clause = ctx.node(n.b);
  // A catch without a parameter still gets a variable name in the output. A destructuring
  // parameter is caught under a temporary name and taken apart inside the handler.
  std::string variable = "err";
  bool pattern = false;
  if (clause.a != kNoNode) {
    const JsNode &param = ctx.node(clause.a);
    if (param.kind == JsKind::Identifier) {
      variable = script_identifier(param.text);
      declare_name(ctx, param.text);
    } else {
      variable = temp_name(ctx, "error");
      pattern = true;
    }
  }
  emit_line(ctx, out, "} catch(" + variable + ") {");
  ++ctx.indent;
  // The caught names are the handler's own, whatever const outside has them.
  auto &caught = ctx.bindings.emplace_back();
  // This scope is pushed after the protected part is lowered and popped after the handler, so the
  // names marked here hold for the handler alone.
  if (clause.a != kNoNode)
    for (const std::string &name : collect_pattern_bindings(ctx, clause.a))
      caught[name] = false;
  if (clause.a != kNoNode) {
    // The conversion comes before the pattern is unpacked, so destructuring reads the converted
    // value and not the raw one.
    emit_line(ctx, out, variable + " = js_caught(" + variable + ");");
    if (pattern) {
      const NameSet none;
      lower_binding_pattern(ctx, clause.a, variable, none, out);
    }
  }
  if (clause.b != kNoNode)
    lower_statement_list(ctx, ctx.list(ctx.node(clause.b)), out);
  ctx.bindings.pop_back();
  --ctx.indent;
  emit_line(ctx, out, "}");
}

// Scrivel has no finally. The protected part runs in a one-pass loop; the finaliser runs after
// it completes, after a throw, which is then thrown on, and after a return, break or continue
// that leaves it, which is then done (a jump in the finaliser itself wins, as in JavaScript).
void lower_try(LoweringContext &ctx, const JsNode &n, std::string &out) {
  if (n.c == kNoNode) {
    lower_try_catch(ctx, n, out);
    return;
  }
  const std::string error = temp_name(ctx, "error");
  const std::string thrown = temp_name(ctx, "thrown");
  const std::string caught = temp_name(ctx, "error");
  FinallyRecord frame;
  frame.completion = temp_name(ctx, "completion");
  frame.return_value = temp_name(ctx, "returned");
  emit_line(ctx, out, "{");
  ++ctx.indent;

  // The protected part is written on its own first: only then is it known which of the
  // completion variables it needs. Its line origins are moved to where it lands.
  std::string body;
  // Only statements written to the root output record line origins. While the body is built apart,
  // it stands in as the root with its line count at 0, so its origins are relative to its own
  // start.
  const bool at_root = &out == ctx.root_output;
  const std::size_t origins_mark = ctx.line_origins.size();
  const std::size_t lines_mark = ctx.root_lines;
  if (at_root) {
    ctx.root_output = &body;
    ctx.root_lines = 0;
  }
  ++ctx.indent;
  ++ctx.loop_depth;
  // Taken after the depth is raised, so it is the depth inside the one-pass loop. The label and
  // loop counts are taken before the body adds any, which is what leaves_finally compares against.
  frame.loop_depth = ctx.loop_depth;
  frame.labels = ctx.labels.size();
  frame.loops = ctx.continue_preludes.size();
  ctx.finally_frames.push_back(std::move(frame));
  emit_line(ctx, body, "try {");
  ++ctx.indent;
  if (n.b != kNoNode) {
    lower_try_catch(ctx, n, body);
  } else if (n.a != kNoNode) {
    lower_statement_list(ctx, ctx.list(ctx.node(n.a)), body);
  }
  --ctx.indent;
  emit_line(ctx, body, "} catch(" + caught + ") {");
  ++ctx.indent;
  emit_line(ctx, body, thrown + " = true;");
  emit_line(ctx, body, error + " = " + caught + ";");
  --ctx.indent;
  emit_line(ctx, body, "}");
  // Ends the one-pass loop after normal completion or a caught throw. Without it the protected
  // part would run again.
  emit_line(ctx, body, "break;");
  // The recorded jumps were added to the copy on the stack, so it is moved back before the pop.
  // With the frame gone, jumps in the finaliser and those replayed below are judged against the
  // try around this one.
  frame = std::move(ctx.finally_frames.back());
  ctx.finally_frames.pop_back();
  --ctx.loop_depth;
  --ctx.indent;
  if (at_root) {
    ctx.root_output = &out;
    ctx.root_lines = lines_mark;
  }

  // These variables are declared outside the loop because the code after it reads them. The
  // completion variable is written only if a jump was recorded, and the return variable only if
  // one of them carries a value.
  emit_line(ctx, out, "let " + error + " = ();");
  emit_line(ctx, out, "let " + thrown + " = false;");
  if (!frame.jumps.empty())
    emit_line(ctx, out, "let " + frame.completion + " = 0;");
  if (std::ranges::any_of(frame.jumps, [](const FinallyJump &j) { return j.has_value; }))
    emit_line(ctx, out, "let " + frame.return_value + " = ();");
  emit_line(ctx, out, "loop {");
  if (at_root) {
    for (std::size_t i = origins_mark; i < ctx.line_origins.size(); ++i)
      ctx.line_origins[i].first += ctx.root_lines;
    ctx.root_lines += static_cast<std::size_t>(std::ranges::count(body, '\n'));
  }
  out += body;
  emit_line(ctx, out, "}");
  lower_statement_list(ctx, ctx.list(ctx.node(n.c)), out);
  // Written after the finaliser, so a return or throw there takes effect first and the saved error
  // is dropped.
  emit_line(ctx, out, "if " + thrown + " { throw " + error + "; }");
  for (std::size_t k = 0; k < frame.jumps.size(); ++k) {
    const FinallyJump &jump = frame.jumps[k];
    emit_line(ctx, out, "if " + frame.completion + " == " + std::to_string(k + 1) + " {");
    ++ctx.indent;
    const std::optional<std::string> value =
        jump.has_value ? std::optional<std::string>(frame.return_value) : std::nullopt;
    // Goes through emit_jump again, at the depth outside the loop. The jump may now be a plain
    // one, need a flag, or be recorded in an outer finally, which gives it a new number there.
    emit_jump(ctx, jump.kind, jump.label, value, span_of(n), out);
    --ctx.indent;
    emit_line(ctx, out, "}");
  }
  --ctx.indent;
  emit_line(ctx, out, "}");
}

void lower_switch(LoweringContext &ctx, const JsNode &n, std::string &out) {
  const std::string discriminant = lower_expression(ctx, n.a);
  std::optional<std::string> flag;
  // Inside a try with a finally, a continue to a loop outside it goes through the try.
  const bool loop_inside_finally =
      ctx.finally_frames.empty() || ctx.continue_preludes.size() > ctx.finally_frames.back().loops;
  // Without a flag here, a continue that leaves an enclosing finally is handled by emit_jump,
  // which records it as a completion. The flag is declared before the switch's block opens so that
  // it can still be read after the block closes.
  if (ctx.loop_depth > 0 && loop_inside_finally) {
    flag = temp_name(ctx, "switch_continue");
    emit_line(ctx, out, "let " + *flag + " = false;");
  }
  const std::uint32_t level = ctx.indent;
  emit_line(ctx, out, "{");
  ++ctx.indent;
  emit_line(ctx, out, "let __sw = " + discriminant + ";");
  emit_line(ctx, out, "loop {");
  ++ctx.loop_depth;
  // The stored depth limits the flag to continues written directly in the switch; one in a loop
  // nested inside it sees a greater loop_depth and keeps its own meaning.
  ctx.switches.push_back({flag, ctx.loop_depth, std::nullopt});
  ++ctx.indent;
  emit_line(ctx, out, "let __switch_start = -1;");
  emit_line(ctx, out, "let __switch_active = false;");
  const auto cases = ctx.list(n);
  std::optional<std::size_t> default_index;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const JsNode &c = ctx.node(cases[i]);
    if (c.a == kNoNode) {
      default_index = i;
      continue;
    }
    // A case matches as === does: switch (1) never takes case "1".
    emit_line(ctx, out,
              "if __switch_start < 0 && (js_strict_eq(__sw, " + lower_expression(ctx, c.a) +
                  ")) { __switch_start = " + std::to_string(i) + "; }");
  }
  // The default is tried after every case test, wherever it stands in the source, but keeps its
  // own index so fall-through starts from its real position. With case 1, default, case 2, the
  // value 9 starts at 1 and runs on into index 2, while the value 2 starts at 2.
  if (default_index)
    emit_line(ctx, out,
              "if __switch_start < 0 { __switch_start = " + std::to_string(*default_index) + "; }");
  // Once __switch_active is set it stays true, so the bodies after the chosen one run as well
  // until a break leaves the loop. That gives JavaScript's fall-through.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    emit_line(ctx, out,
              "if __switch_start == " + std::to_string(i) + " { __switch_active = true; }");
    emit_line(ctx, out, "if __switch_active {");
    ++ctx.indent;
    for (NodeId s : ctx.list(ctx.node(cases[i])))
      lower_statement(ctx, s, out);
    --ctx.indent;
    emit_line(ctx, out, "}");
  }
  ctx.switches.pop_back();
  emit_line(ctx, out, "break;");
  --ctx.loop_depth;
  ctx.indent = level + 1;
  emit_line(ctx, out, "}");
  ctx.indent = level;
  emit_line(ctx, out, "}");
  // The record of this switch is already popped, so back() is the construct around it. Directly
  // inside a labeled block, a plain continue would repeat that block's one-pass loop, so the
  // branch below hands the jump to emit_jump, which sets the block's flag.
  const bool in_block = !ctx.switches.empty() && ctx.switches.back().break_flag &&
                        ctx.switches.back().loop_depth == ctx.loop_depth;
  if (flag && !in_block && !leaves_finally(ctx, JumpKind::continue_loop, std::nullopt)) {
    std::string prelude;
    if (!ctx.continue_preludes.empty() && ctx.continue_preludes.back())
      prelude = *ctx.continue_preludes.back() + "; ";
    emit_line(ctx, out, "if " + *flag + " { " + prelude + "continue; }");
  } else if (flag) {
    // The continue goes on to the loop around, through a labeled block between them.
    emit_line(ctx, out, "if " + *flag + " {");
    ++ctx.indent;
    emit_jump(ctx, JumpKind::continue_loop, std::nullopt, std::nullopt, span_of(n), out);
    --ctx.indent;
    emit_line(ctx, out, "}");
  }
}

void lower_labeled(LoweringContext &ctx, const JsNode &n, std::string &out) {
  const std::string label = n.a == kNoNode ? std::string() : ctx.node(n.a).text;
  if (n.b == kNoNode)
    return;
  const JsNode &body = ctx.node(n.b);
  // Loops receive the label themselves, so they can tie it to their own loop. Whatever reaches the
  // default, such as a labeled block, if or switch, is wrapped in a loop below that exists only to
  // be broken out of.
  switch (body.kind) {
  case JsKind::WhileStatement:
    lower_while(ctx, n.b, out, &label);
    return;
  case JsKind::DoWhileStatement:
    lower_do_while(ctx, n.b, out, &label);
    return;
  case JsKind::ForInStatement:
  case JsKind::ForOfStatement:
    lower_for_in_of(ctx, n.b, out, &label);
    return;
  case JsKind::ForStatement:
    lower_for_statement(ctx, n.b, out, &label);
    return;
  // No break can name a labelled expression: it is its statement alone, whose value an
  // evaluated text gives.
  case JsKind::ExpressionStatement:
  case JsKind::EmptyStatement:
    lower_statement(ctx, n.b, out);
    return;
  default:
    break;
  }
  // A labeled block is a one-pass loop; inside a JavaScript loop, its unlabeled break and
  // continue still go to that loop.
  std::optional<std::string> break_flag;
  std::optional<std::string> continue_flag;
  if (!ctx.continue_preludes.empty()) {
    break_flag = temp_name(ctx, "block_break");
    continue_flag = temp_name(ctx, "block_continue");
    emit_line(ctx, out, "let " + *break_flag + " = false;");
    emit_line(ctx, out, "let " + *continue_flag + " = false;");
  }
  emit_line(ctx, out, "loop {");
  ++ctx.indent;
  ++ctx.loop_depth;
  // Comes after the depth is raised, so a break to this label written directly in the block is at
  // the label's depth and needs no flag. The matching pop is the ctx.labels.pop_back below.
  declare_loop_label(ctx, label, std::nullopt, out);
  if (break_flag)
    ctx.switches.push_back({continue_flag, ctx.loop_depth, break_flag});
  lower_statement(ctx, n.b, out);
  if (break_flag)
    ctx.switches.pop_back();
  emit_label_checks(ctx, out);
  ctx.labels.pop_back();
  emit_line(ctx, out, "break;");
  --ctx.loop_depth;
  --ctx.indent;
  emit_line(ctx, out, "}");
  if (!break_flag)
    return;
  // Runs with depth and records restored, so the unlabeled break or continue is judged as if it
  // stood where the block stood. It may in turn set the flag of an outer block or be recorded in a
  // finally.
  for (const auto &[flag, kind] : {std::pair{*break_flag, JumpKind::break_loop},
                                   std::pair{*continue_flag, JumpKind::continue_loop}}) {
    emit_line(ctx, out, "if " + flag + " {");
    ++ctx.indent;
    emit_jump(ctx, kind, std::nullopt, std::nullopt, span_of(n), out);
    --ctx.indent;
    emit_line(ctx, out, "}");
  }
}

// True for append, delete or set called by plain name, not through a computed member, on an object
// whose first path segment is an alias of URLSearchParams.
bool is_url_params_mutation(LoweringContext &ctx, const JsNode &call) {
  if (call.a == kNoNode)
    return false;
  const JsNode &callee = ctx.node(call.a);
  if (callee.kind != JsKind::MemberExpression || callee.has(js::flag::computed) ||
      callee.b == kNoNode)
    return false;
  const std::string &method = ctx.node(callee.b).text;
  if (method != "append" && method != "delete" && method != "set")
    return false;
  const std::vector<std::string> path = member_path(ctx, callee.a);
  if (path.empty())
    return false;
  const auto alias = ctx.aliases.find(path.front());
  return alias != ctx.aliases.end() && alias->second == "URLSearchParams";
}

// The forms are tried from the most specific to the general. Each special form writes its line and
// returns, an expression that is not an expect chain is written for its effect, and only expect
// chains reach the end.
void lower_expression_statement(LoweringContext &ctx, const JsNode &statement, std::string &out) {
  const NodeId id = statement.a;
  const JsNode &n = ctx.node(id);
  if (n.kind == JsKind::CallExpression) {
    if (is_url_params_mutation(ctx, n)) {
      // The parameter object is a value: the changed copy is stored back, to the variable's
      // Scrivel name (its source text is no name when it is a Scrivel word, as match is).
      const std::string target = lower_target_path(ctx, ctx.node(n.a).a);
      emit_line(ctx, out, target + " = " + lower_expression(ctx, id) + ";");
      return;
    }
    if (auto test = lower_test_call(ctx, id)) {
      emit_line(ctx, out, *test + ";");
      return;
    }
  }
  if (auto fail = lower_expect_fail(ctx, id)) {
    emit_line(ctx, out, *fail + ";");
    return;
  }
  if (!is_expect_chain(ctx, id)) {
    const std::string text = lower_discarded(ctx, id);
    if (n.kind == JsKind::CallExpression)
      if (auto target = lodash_write_back_target(ctx, id)) {
        // _.unset answers true; written back, the changed copy is what is wanted.
        std::string written = text;
        constexpr std::string_view unset = "lodash_call(\"unset\", [";
        // Only the first match is changed, and text without the call is written back as it stands.
        if (const auto at = written.find(unset); at != std::string::npos)
          written.replace(at, unset.size(), "lodash_call(\"unsetCopy\", [");
        emit_line(ctx, out, *target + " = " + written + ";");
        return;
      }
    emit_line(ctx, out, text + ";");
    return;
  }
  // The count is taken just before rendering, so diagnostics from this index on were added by the
  // chain.
  ctx.diagnostics_mark = ctx.diagnostics->size();
  if (auto text = render_chai_statement(ctx, id)) {
    emit_line(ctx, out, *text + ";");
    return;
  }
  // An assertion that cannot be rendered stays as a comment with its source text; it checks
  // nothing when the script runs.
  emit_line(ctx, out, "// TODO (script): " + source_snippet(ctx.source, span_of(n)));
}

void lower_class_declaration(LoweringContext &ctx, NodeId id, std::string &out) {
  const JsNode &n = ctx.node(id);
  if (n.a == kNoNode) {
    emit_todo_marker(ctx, out, span_of(n), "class");
    return;
  }
  const std::string &js_name = ctx.node(n.a).text;
  declare_name(ctx, js_name);
  const std::string name = script_identifier(js_name);
  // A name already declared at the start of the enclosing scope is only assigned here. Another let
  // would create a second variable of that name and leave the first one empty.
  const bool predeclared =
      (!ctx.predeclared_names.empty() && ctx.predeclared_names.back().contains(js_name)) ||
      (!ctx.block_scopes.empty() && ctx.block_scopes.back().contains(js_name));
  if (!predeclared)
    emit_line(ctx, out, "let " + name + " = ();");
  // Entered before lower_class runs, so the class is already known by name while its own body is
  // lowered.
  ctx.class_names.insert(js_name);
  emit_line(ctx, out, name + " = " + lower_class(ctx, id, name) + ";");
}

} // namespace

void lower_statement(LoweringContext &ctx, NodeId id, std::string &out) {
  if (id == kNoNode)
    return;
  const NestingGuard guard(ctx);
  const JsNode &n = ctx.node(id);
  // Restores the outer statement's start on every way out, including the early return for nesting
  // that is too deep.
  struct StatementMark {
    LoweringContext &ctx;
    std::uint32_t saved;
    ~StatementMark() { ctx.statement_start = saved; }
  } const mark{ctx, std::exchange(ctx.statement_start, n.start)};
  // The number of jumps before this statement lets emit_finally_checks tell which ones it added. A
  // nested try pops its own frame, so back() is the same frame again at the end.
  const std::size_t jumps_before =
      ctx.finally_frames.empty() ? 0 : ctx.finally_frames.back().jumps.size();
  if (&out == ctx.root_output)
    ctx.line_origins.emplace_back(ctx.root_lines, n.start);
  // The whole statement is replaced by a marker, which stops the recursion before it goes deeper.
  if (guard.too_deep()) {
    emit_todo_marker(ctx, out, span_of(n), "statement");
    return;
  }
  switch (n.kind) {
  case JsKind::BlockStatement: {
    // A block of its own keeps its let, const and class names inside it.
    const auto statements = ctx.list(n);
    // A var does not count, since it belongs to the function and not the block. A block holding
    // only var and calls is written without braces, into the scope around it, while a single let
    // gives it braces.
    const bool scoped = std::any_of(statements.begin(), statements.end(), [&](NodeId s) {
      const JsNode &d = ctx.node(s);
      return (d.kind == JsKind::VariableDeclaration && d.text != "var") ||
             d.kind == JsKind::ClassDeclaration || d.kind == JsKind::FunctionDeclaration;
    });
    if (!scoped) {
      lower_statement_list(ctx, statements, out);
      break;
    }
    emit_line(ctx, out, "{");
    ++ctx.indent;
    lower_statement_list(ctx, statements, out);
    --ctx.indent;
    emit_line(ctx, out, "}");
    break;
  }
  case JsKind::EmptyStatement:
    break;
  case JsKind::ExpressionStatement:
    lower_expression_statement(ctx, n, out);
    break;
  case JsKind::VariableDeclaration:
    lower_variable_declaration(ctx, id, out);
    break;
  case JsKind::FunctionDeclaration:
    lower_function_declaration(ctx, id, out);
    break;
  case JsKind::ClassDeclaration:
    lower_class_declaration(ctx, id, out);
    break;
  case JsKind::IfStatement:
    lower_if(ctx, n, out);
    break;
  case JsKind::ReturnStatement:
  case JsKind::BreakStatement:
  case JsKind::ContinueStatement:
    lower_jump(ctx, n, out);
    break;
  case JsKind::ThrowStatement:
    emit_line(ctx, out, "throw " + lower_expression(ctx, n.a) + ";");
    break;
  case JsKind::TryStatement:
    lower_try(ctx, n, out);
    break;
  case JsKind::SwitchStatement:
    lower_switch(ctx, n, out);
    break;
  case JsKind::LabeledStatement:
    lower_labeled(ctx, n, out);
    break;
  case JsKind::WhileStatement:
    lower_while(ctx, id, out, nullptr);
    break;
  case JsKind::DoWhileStatement:
    lower_do_while(ctx, id, out, nullptr);
    break;
  case JsKind::ForInStatement:
  case JsKind::ForOfStatement:
    lower_for_in_of(ctx, id, out, nullptr);
    break;
  case JsKind::ForStatement:
    lower_for_statement(ctx, id, out, nullptr);
    break;
  default:
    emit_todo_marker(ctx, out, span_of(n), "statement");
    break;
  }
  emit_finally_checks(ctx, jumps_before, out);
  emit_label_checks(ctx, out);
}

// Declares the collected var names up front with an empty value, so code may use them before their
// declaration is reached. A name found twice is declared once: a, b, a gives two lines. The
// returned set tells later declarations to assign instead of declaring again.
NameSet declare_block_vars(LoweringContext &ctx, std::span<const NodeId> statements,
                           std::string &out) {
  std::vector<std::string> names;
  for (NodeId s : statements)
    collect_var_names(ctx, s, names);
  NameSet declared;
  for (const std::string &name : names) {
    if (!declared.insert(name).second)
      continue;
    declare_name(ctx, name);
    emit_line(ctx, out, "let " + script_identifier(name) + " = ();");
  }
  return declared;
}

void lower_block_scope(LoweringContext &ctx, std::span<const NodeId> statements, std::string &out) {
  // The declarations are written before the set is pushed, and the set must stay on the stack
  // while the statements are lowered, because class and function declarations look only at the
  // innermost one.
  ctx.block_scopes.push_back(declare_block_vars(ctx, statements, out));
  lower_statement_list(ctx, statements, out);
  ctx.block_scopes.pop_back();
}

void emit_label_checks(LoweringContext &ctx, std::string &out) {
  for (auto it = ctx.labels.rbegin(); it != ctx.labels.rend(); ++it) {
    emit_line(ctx, out, "if " + it->break_flag + " { " + it->break_flag + " = false; break; }");
    if (it->loop_depth < ctx.loop_depth) {
      emit_line(ctx, out,
                "if " + it->continue_flag + " { " + it->continue_flag + " = false; break; }");
    } else {
      // At the label's own depth the continue is written out, with the loop's prelude before it,
      // since a continue would otherwise skip that step.
      const std::string action =
          it->continue_prelude ? *it->continue_prelude + "; continue;" : std::string("continue;");
      emit_line(ctx, out,
                "if " + it->continue_flag + " { " + it->continue_flag + " = false; " + action +
                    " }");
    }
  }
}

void lower_function_declaration(LoweringContext &ctx, NodeId id, std::string &out) {
  const JsNode &n = ctx.node(id);
  if (n.a == kNoNode) {
    emit_todo_marker(ctx, out, span_of(n), "statement");
    return;
  }
  const std::string &js_name = ctx.node(n.a).text;
  declare_name(ctx, js_name);
  std::string value = lower_function_value(ctx, id);
  // A function known to be used as a constructor is wrapped as a class value with no parent and an
  // empty prototype map, and the function itself becomes the constructor.
  if (ctx.constructor_functions.contains(js_name))
    value = "js_class(#{ \"__js_name\": " + quote_script_string(js_name) +
            ", \"__js_parent\": (), \"__js_ctor\": " + value +
            ", \"__js_fields\": (), \"__js_proto\": #{} })";
  const std::string name = script_identifier(js_name);
  const bool predeclared =
      (!ctx.predeclared_names.empty() && ctx.predeclared_names.back().contains(js_name)) ||
      (!ctx.block_scopes.empty() && ctx.block_scopes.back().contains(js_name));
  emit_line(ctx, out, (predeclared ? "" : "let ") + name + " = " + value + ";");
}

// Returns the block as text to be placed inside a larger expression, so the opening brace has no
// indentation and only the closing one is indented. The text is a separate string, not the root
// output, so its statements record no line origins.
std::string lower_body_block(LoweringContext &ctx, std::span<const NodeId> statements) {
  std::string text;
  ++ctx.indent;
  lower_block_scope(ctx, statements, text);
  // A final empty value keeps the last statement from becoming the block's result, so a body
  // without a return yields nothing, as in JavaScript.
  emit_line(ctx, text, "()");
  --ctx.indent;
  return "{\n" + text + indentation(ctx.indent) + "}";
}

// Returns nullopt for any other expression, so the caller can go on to its next form. The
// pm.expect.fail spelling counts only in postman_mode.
std::optional<std::string> lower_expect_fail(LoweringContext &ctx, NodeId id) {
  const JsNode &n = ctx.node(id);
  if (n.kind != JsKind::CallExpression)
    return std::nullopt;
  const std::vector<std::string> path = member_path(ctx, n.a);
  const bool plain = path.size() == 2 && path[0] == "expect" && path[1] == "fail";
  const bool postman = ctx.postman_mode && path.size() == 3 && path[0] == "pm" &&
                       path[1] == "expect" && path[2] == "fail";
  if (!plain && !postman)
    return std::nullopt;
  // Only a direct call of expect.fail: expect(x).fail is a chain.
  if (n.a == kNoNode || ctx.node(n.a).kind != JsKind::MemberExpression)
    return std::nullopt;
  std::string args;
  for (NodeId a : ctx.list(n)) {
    if (ctx.node(a).kind == JsKind::SpreadElement)
      continue;
    args += (args.empty() ? "" : ", ") + lower_expression(ctx, a);
  }
  return "chai_fail(" + args + ")";
}

// Returns the name for the loop header and the lines that must open the loop body. A plain
// declared name goes straight into the header and needs no such lines. Patterns, awaited items and
// assignments to existing targets take the item under a temporary name and are filled from it in
// the body.
std::pair<std::string, std::vector<std::string>> bind_loop_item(LoweringContext &ctx, NodeId left,
                                                                bool await) {
  const std::string item = temp_name(ctx, "item");
  const std::string source = await ? "js_await(" + item + ")" : item;
  std::vector<std::string> prologue;
  if (left == kNoNode)
    return {item, prologue};
  const JsNode &n = ctx.node(left);
  auto split_lines = [&](const std::string &text) {
    std::size_t at = 0;
    // Cuts the text into lines without their newline. A final newline adds no empty entry, because
    // the scan then stands at the end of the text.
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos)
        end = text.size();
      prologue.push_back(text.substr(at, end - at));
      at = end + 1;
    }
  };
  if (n.kind == JsKind::VariableDeclaration) {
    const auto declarators = ctx.list(n);
    if (declarators.empty())
      return {item, prologue};
    const NodeId target = ctx.node(declarators[0]).a;
    // With await the item must pass through js_await first, so even a plain name takes the longer
    // way.
    if (target != kNoNode && ctx.node(target).kind == JsKind::Identifier && !await) {
      declare_name(ctx, ctx.node(target).text);
      return {script_identifier(ctx.node(target).text), prologue};
    }
    std::string text;
    const NameSet none;
    const std::uint32_t saved = ctx.indent;
    // The lines are returned for the caller to place, so they are built without indentation and
    // the real level is put back afterwards.
    ctx.indent = 0;
    lower_binding_pattern(ctx, target, source, none, text);
    ctx.indent = saved;
    split_lines(text);
    return {item, prologue};
  }
  std::vector<std::string> statements;
  lower_assignment_pattern(ctx, left, source, statements);
  prologue = std::move(statements);
  return {item, prologue};
}

} // namespace selvor::bruno_script
