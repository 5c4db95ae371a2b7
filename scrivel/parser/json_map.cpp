/*
 * Parses a JSON text as a single expression, runs it as a small program of its own on the engine
 * and returns the value if it is a map.
 */
#include "scrivel/parser/json_map.h"

#include "base/try.h"
#include "scrivel/api/engine.h"
#include "scrivel/eval/lower.h"
#include "scrivel/parser/parser.h"
#include "scrivel/types/scope.h"

namespace scrivel {

std::expected<Dynamic, EvalErrorPtr> parse_json_map(Engine &engine, std::string_view text) {
  // The engine's options and limits are handed to the parser, so the text is held to the same
  // settings as the engine's scripts.
  ParseOptions options;
  options.language_options = engine.options;
  options.expr_depth_limit = engine.limits.expr_depth_limit;
  options.string_size_limit = engine.limits.string_size_limit;
  options.array_size_limit = engine.limits.array_size_limit;
  options.map_size_limit = engine.limits.map_size_limit;
  auto expr = parse_json_expression(text, options);
  if (!expr) {
    const ParseError &pe = expr.error();
    return std::unexpected(
        err_parsing(pe.message(), fmt_debug_parse_error_kind(pe.err()), pe.position));
  }
  StmtList statements;
  statements.push_back(Stmt::expr(std::move(*expr)));
  LoweredScript lowered = lower_script(statements, {});
  Program program;
  program.statements = std::move(lowered.statements);
  program.lib = std::move(lowered.lib);
  // A new, empty scope: evaluation gets no variables from a running script.
  Scope scope;
  Dynamic value = SELVOR_TRY(engine.eval_program(program, scope));
  Dynamic map = std::move(value).flatten();
  // Checked on the finished value, since an expression that parses and evaluates without error may
  // still give another type.
  if (map.kind() != Kind::map)
    return std::unexpected(err_output_type(engine.type_display_name("map"),
                                           engine.type_display_name(map.type_name())));
  return map;
}

} // namespace scrivel
