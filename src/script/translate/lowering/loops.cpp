/*
 * Writes while, do-while, for-in and for-of loops as Scrivel text appended to the output. Each
 * lower_* function emits its own header and hands the body to loop_frame, which keeps the loop's
 * depth, continue prelude and label in the shared context just while that body is lowered.
 */
#include "script/translate/lowering/emitters.h"

namespace selvor::bruno_script {

void loop_frame(LoweringContext &ctx, NodeId body, const std::optional<std::string> &prelude,
                std::string &out, const std::string *label) {
  // Raised before the label is declared, because declare_loop_label stores it: a labelled loop met
  // at depth 0 gets a record with depth 1.
  ++ctx.loop_depth;
  ctx.continue_preludes.push_back(prelude);
  if (label != nullptr) {
    // The callers here have already opened the loop, so both flags are declared inside it and
    // start as false on every pass.
    declare_loop_label(ctx, *label, prelude, out);
    lower_statement(ctx, body, out);
    emit_label_checks(ctx, out);
    ctx.labels.pop_back();
  } else {
    lower_statement(ctx, body, out);
  }
  ctx.continue_preludes.pop_back();
  --ctx.loop_depth;
}

void declare_loop_label(LoweringContext &ctx, const std::string &label,
                        std::optional<std::string> prelude, std::string &out) {
  const std::uint64_t n = ctx.temp_counter;
  // Two numbers are taken at once: from 4, the flags are __bruno_break_4 and __bruno_continue_5,
  // and 6 is free next.
  ctx.temp_counter += 2;
  LabelRecord record;
  record.name = label;
  record.break_flag = "__bruno_break_" + std::to_string(n);
  record.continue_flag = "__bruno_continue_" + std::to_string(n + 1);
  record.continue_prelude = std::move(prelude);
  record.loop_depth = ctx.loop_depth;
  emit_line(ctx, out, "let " + record.break_flag + " = false;");
  emit_line(ctx, out, "let " + record.continue_flag + " = false;");
  ctx.labels.push_back(std::move(record));
}

void lower_while(LoweringContext &ctx, NodeId id, std::string &out, const std::string *label) {
  const JsNode &n = ctx.node(id);
  emit_line(ctx, out, "while " + lower_condition(ctx, n.a) + " {");
  ++ctx.indent;
  loop_frame(ctx, n.b, std::nullopt, out, label);
  --ctx.indent;
  emit_line(ctx, out, "}");
}

void lower_do_while(LoweringContext &ctx, NodeId id, std::string &out, const std::string *label) {
  const JsNode &n = ctx.node(id);
  // Lowered once, used twice: at the end of the body, and as the continue prelude, since a bare
  // continue would skip that last line and loop without testing.
  const std::string check = "if !(" + lower_condition(ctx, n.a) + ") { break; }";
  emit_line(ctx, out, "{");
  ++ctx.indent;
  emit_line(ctx, out, "loop {");
  ++ctx.indent;
  loop_frame(ctx, n.b, check, out, label);
  emit_line(ctx, out, check);
  --ctx.indent;
  emit_line(ctx, out, "}");
  --ctx.indent;
  emit_line(ctx, out, "}");
}

void lower_for_in_of(LoweringContext &ctx, NodeId id, std::string &out, const std::string *label) {
  const JsNode &n = ctx.node(id);
  // Lowered before the loop's names are bound, so the iterated expression is resolved in the scope
  // outside.
  const std::string object = lower_expression(ctx, n.b);
  auto &item = ctx.bindings.emplace_back();
  if (n.a != js::kNoNode && ctx.node(n.a).kind == JsKind::VariableDeclaration &&
      ctx.node(n.a).text != "var")
    for (NodeId d : ctx.list(ctx.node(n.a)))
      for (const std::string &name : collect_pattern_bindings(ctx, ctx.node(d).a))
        item[name] = ctx.node(n.a).text == "const";
  const auto [variable, prologue] = bind_loop_item(ctx, n.a, n.has(js::flag::await));
  if (n.kind == JsKind::ForInStatement)
    emit_line(ctx, out, "for " + variable + " in js_for_in_keys(" + object + ") {");
  else
    emit_line(ctx, out,
              "for " + variable + " in js_iter(" + object + ", " +
                  quote_script_string(iterated_text(ctx, n.b)) + ") {");
  ++ctx.indent;
  for (const std::string &line : prologue)
    emit_line(ctx, out, line);
  loop_frame(ctx, n.d, std::nullopt, out, label);
  --ctx.indent;
  emit_line(ctx, out, "}");
  ctx.bindings.pop_back();
}

} // namespace selvor::bruno_script
