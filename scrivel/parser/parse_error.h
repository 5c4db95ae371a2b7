#pragma once

#include "scrivel/ast/position.h"
#include "scrivel/tokenizer/lex_error.h"
#include "scrivel/types/eval_error.h"

#include <cstdint>
#include <memory>
#include <string>

namespace scrivel {

enum class ParseErrorKindTag : std::uint8_t {
  UnexpectedEOF,
  BadInput,
  UnknownOperator,
  MissingToken,
  MissingSymbol,
  MalformedCallExpr,
  MalformedIndexExpr,
  MalformedInExpr,
  MalformedCapture,
  DuplicatedProperty,
  DuplicatedSwitchCase,
  DuplicatedVariable,
  WrongSwitchIntegerCase,
  WrongSwitchDefaultCase,
  WrongSwitchCaseCondition,
  PropertyExpected,
  VariableExpected,
  ForbiddenVariable,
  Reserved,
  MismatchedType,
  ExprExpected,
  WrongDocComment,
  WrongFnDefinition,
  FnDuplicatedDefinition,
  FnMissingName,
  FnMissingParams,
  FnDuplicatedParam,
  FnMissingBody,
  WrongExport,
  AssignmentToConstant,
  AssignmentToInvalidLHS,
  VariableExists,
  VariableUndefined,
  ModuleUndefined,
  ExprTooDeep,
  TooManyFunctions,
  LiteralTooLarge,
  LoopBreak,
};

// What the parser refuses. `text` and `text2` are the kind's texts in the order of its
// message; `count` is a parameter count or a limit; `lex` the lexer error of BadInput.
struct ParseErrorKind {
  ParseErrorKindTag tag = ParseErrorKindTag::UnexpectedEOF;
  std::string text;
  std::string text2;
  std::uint64_t count = 0;
  LexError lex;

  static ParseErrorKind of(ParseErrorKindTag tag, std::string text = {}, std::string text2 = {},
                           std::uint64_t count = 0) {
    ParseErrorKind k;
    k.tag = tag;
    k.text = std::move(text);
    k.text2 = std::move(text2);
    k.count = count;
    return k;
  }

  friend bool operator==(const ParseErrorKind &, const ParseErrorKind &) = default;
};

// The one error a compile ends with.
struct ParseError {
  std::shared_ptr<const ParseErrorKind> kind;
  Position position;

  const ParseErrorKind &err() const { return *kind; }
  // The message without its position.
  std::string message() const;
  // "message (line 3, position 7)" as users read it; the bare message when there is no position.
  std::string message_with_position() const;
};

ParseError box_parse_error_kind(ParseErrorKind kind, Position pos);
ParseError parse_error_from_lex_error(const LexError &error, Position pos);
std::string fmt_parse_error_kind(const ParseErrorKind &kind);
std::string fmt_debug_parse_error_kind(const ParseErrorKind &kind);
// The syntax error that a run reports for a kind (its display and debug texts).
EvalErrorPtr parse_error_kind_into_eval_error(const ParseErrorKind &kind, Position pos);

} // namespace scrivel
