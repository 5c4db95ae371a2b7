#include "scrivel/api/engine.h"
#include "scrivel/eval/lower.h"
#include "scrivel/parser/parser.h"

namespace scrivel {

std::expected<std::shared_ptr<const Program>, EvalErrorPtr>
Engine::compile(std::string_view text, const Scope *scope, int optimization_level) {
  (void)optimization_level;
  ParseOptions options;
  options.language_options = this->options;
  options.expr_depth_limit = limits.expr_depth_limit;
  options.function_expr_depth_limit = limits.function_expr_depth_limit;
  options.functions_limit = limits.functions_limit;
  options.string_size_limit = limits.string_size_limit;
  options.array_size_limit = limits.array_size_limit;
  options.map_size_limit = limits.map_size_limit;
  if (scope)
    for (std::size_t i = 0; i < scope->size(); ++i)
      options.external_constants.push_back(scope->name(i));
  auto parsed = parse_script(text, options);
  if (!parsed) {
    const ParseError &pe = parsed.error();
    return std::unexpected(
        err_parsing(pe.message(), fmt_debug_parse_error_kind(pe.err()), pe.position));
  }
  LoweredScript lowered = lower_script(parsed->statements, parsed->functions);
  auto program = std::make_shared<Program>();
  program->statements = std::move(lowered.statements);
  program->lib = std::move(lowered.lib);
  return std::shared_ptr<const Program>(std::move(program));
}

} // namespace scrivel
