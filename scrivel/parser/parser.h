#pragma once

#include "scrivel/ast/script_fn_def.h"
#include "scrivel/ast/stmt.h"
#include "scrivel/parser/parse_error.h"
#include "scrivel/parser/parse_options.h"

#include <expected>
#include <string_view>
#include <vector>

namespace scrivel {

// A script as the parser leaves it, before the optimizer: top-level statements in order and
// every function the script defines.
struct ParsedScript {
  StmtList statements;
  std::vector<ScriptFnDefPtr> functions;
};

// Parses a whole script. The first error ends the parse.
std::expected<ParsedScript, ParseError> parse_script(std::string_view text,
                                                     const ParseOptions &options = {});

// Parses one expression (the whole text must be the expression).
std::expected<Expr, ParseError> parse_expression_text(std::string_view text,
                                                      const ParseOptions &options = {});

// A JSON text read as one expression: "{" opens an object map, null is unit, keys must be
// quoted, and the script-only forms (interpolated strings, "()", "#{") are refused. The
// evaluator turns the expression into its value.
std::expected<Expr, ParseError> parse_json_expression(std::string_view text,
                                                      const ParseOptions &options = {});

} // namespace scrivel
