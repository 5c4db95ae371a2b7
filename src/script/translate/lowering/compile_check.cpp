/*
 * Compiles the translated text with the engine's parser and, on failure, maps the failing line
 * back to a byte offset and line of the source script.
 */
#include "script/translate/lowering/compile_check.h"

#include "scrivel/parser/parser.h"

#include <algorithm>

namespace selvor::bruno_script {

std::optional<ScriptDiagnostic> compile_check(std::string_view source,
                                              const LoweredScript &lowered) {
  scrivel::ParseOptions options;
  options.expr_depth_limit = kTranslationExprDepth;
  options.function_expr_depth_limit = kTranslationExprDepth;
  const auto parsed = scrivel::parse_script(lowered.text, options);
  if (parsed)
    return std::nullopt;
  ScriptDiagnostic d;
  // The engine's position is in the translation; the diagnostic's own is the script's.
  d.message = std::string(kTranslationFails) + parsed.error().message();
  const std::size_t line = parsed.error().position.line == 0 ? 0 : parsed.error().position.line - 1;
  std::uint32_t offset = 0;
  for (const auto &[first_line, at] : lowered.line_origins) {
    if (first_line > line)
      break;
    offset = at;
  }
  d.offset = offset;
  d.line = static_cast<std::size_t>(std::count(
      source.begin(), source.begin() + std::min<std::size_t>(offset, source.size()), '\n'));
  return d;
}

std::string source_position(std::string_view source, std::size_t offset) {
  offset = std::min(offset, source.size());
  std::size_t line = 1, line_start = 0;
  for (std::size_t i = 0; i < offset; ++i)
    if (source[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  std::size_t column = 1;
  // UTF-8 continuation bytes (10xxxxxx) add no column, so a two-byte letter counts once.
  for (std::size_t i = line_start; i < offset; ++i)
    if ((static_cast<unsigned char>(source[i]) & 0xC0) != 0x80)
      ++column;
  return std::to_string(line) + ":" + std::to_string(column);
}

} // namespace selvor::bruno_script
