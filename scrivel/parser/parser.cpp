#include "scrivel/parser/parser.h"

namespace scrivel {

std::expected<ParsedScript, ParseError> parse_script(std::string_view, const ParseOptions &) {
  return std::unexpected(box_parse_error_kind({}, Position::start()));
}

std::expected<Expr, ParseError> parse_expression_text(std::string_view, const ParseOptions &) {
  return std::unexpected(box_parse_error_kind({}, Position::start()));
}

} // namespace scrivel
