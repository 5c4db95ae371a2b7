/*
 * Builds parse errors and turns them into text. A refusal is described by a ParseErrorKind, which
 * box_parse_error_kind joins to a position; a lexer error first passes through
 * parse_error_from_lex_error, which picks the kind that carries it. Two functions then read the
 * same tag and fields: one writes the sentence users see, the other a compact form for debugging,
 * and parse_error_kind_into_eval_error hands both on to the run-time error. Which fields count
 * depends on the tag, so a new kind has to be handled in both functions and in the name table.
 */
#include "scrivel/parser/parse_error.h"

#include "scrivel/tokenizer/token.h"

#include "scrivel/types/display.h"

#include <fmt/format.h>

namespace scrivel {
namespace {

// fmt_debug_text writes into the string it is given; this wrapper returns the result, so it can
// stand directly as an argument of fmt::format.
std::string quoted(std::string_view text) {
  std::string out;
  fmt_debug_text(out, text);
  return out;
}

using T = ParseErrorKindTag;

// Indexed by the integer value of ParseErrorKindTag, so the names must stay in the order of the
// enum: UnexpectedEOF is 0, BadInput is 1. A kind added to the enum but not here shifts the names
// after it or leads to a read past the end, and the compiler does not check this.
const char *const error_kind_names[] = {"UnexpectedEOF",
                                        "BadInput",
                                        "UnknownOperator",
                                        "MissingToken",
                                        "MissingSymbol",
                                        "MalformedCallExpr",
                                        "MalformedIndexExpr",
                                        "MalformedInExpr",
                                        "MalformedCapture",
                                        "DuplicatedProperty",
                                        "DuplicatedSwitchCase",
                                        "DuplicatedVariable",
                                        "WrongSwitchIntegerCase",
                                        "WrongSwitchDefaultCase",
                                        "WrongSwitchCaseCondition",
                                        "PropertyExpected",
                                        "VariableExpected",
                                        "ForbiddenVariable",
                                        "Reserved",
                                        "MismatchedType",
                                        "ExprExpected",
                                        "WrongDocComment",
                                        "WrongFnDefinition",
                                        "FnDuplicatedDefinition",
                                        "FnMissingName",
                                        "FnMissingParams",
                                        "FnDuplicatedParam",
                                        "FnMissingBody",
                                        "WrongExport",
                                        "AssignmentToConstant",
                                        "AssignmentToInvalidLHS",
                                        "VariableExists",
                                        "VariableUndefined",
                                        "ModuleUndefined",
                                        "ExprTooDeep",
                                        "TooManyFunctions",
                                        "LiteralTooLarge",
                                        "LoopBreak"};

// For kinds whose text, when given, replaces the whole message instead of being inserted into it.
std::string or_default(const std::string &text, const char *fallback) {
  return text.empty() ? std::string(fallback) : text;
}

} // namespace

// There is no default branch on purpose of coverage: each tag has its own case, so a compiler that
// warns about unhandled enum values can point at a missing one.
std::string fmt_parse_error_kind(const ParseErrorKind &k) {
  switch (k.tag) {
  case T::UnexpectedEOF:
    return "Script is incomplete";
  case T::BadInput:
    return fmt_lex_error(k.lex);
  case T::UnknownOperator:
    return fmt::format("Unknown operator: '{}'", k.text);
  case T::MissingToken:
    // With text ")" and text2 "for a matching ( in this expression" this reads: Expecting ')' for
    // a matching ( in this expression.
    return fmt::format("Expecting '{}' {}", k.text, k.text2);
  case T::MissingSymbol:
    return or_default(k.text, "Expecting a symbol");
  case T::MalformedCallExpr:
    return or_default(k.text, "Invalid expression in function call arguments");
  case T::MalformedIndexExpr:
    return or_default(k.text, "Invalid index in indexing expression");
  case T::MalformedInExpr:
    return or_default(k.text, "Invalid 'in' expression");
  case T::MalformedCapture:
    return or_default(k.text, "Invalid capturing");
  case T::DuplicatedProperty:
    return fmt::format("Duplicated property for object map literal: {}", k.text);
  case T::DuplicatedSwitchCase:
    return "Duplicated switch case";
  case T::DuplicatedVariable:
    return fmt::format("Duplicated variable name: {}", k.text);
  case T::WrongSwitchIntegerCase:
    return "Numeric switch case cannot follow a range case";
  case T::WrongSwitchDefaultCase:
    return "Default switch case must be the last";
  case T::WrongSwitchCaseCondition:
    return "This switch case cannot have a condition";
  case T::PropertyExpected:
    return "Expecting name of a property";
  case T::VariableExpected:
    return "Expecting name of a variable";
  case T::ForbiddenVariable:
    return fmt::format("Forbidden variable name: {}", k.text);
  case T::Reserved:
    // A reserved text can be a word or an operator sign; the identifier test picks the noun that
    // fits.
    if (is_valid_identifier(k.text))
      return fmt::format("'{}' is a reserved keyword", k.text);
    return fmt::format("'{}' is a reserved symbol", k.text);
  case T::MismatchedType:
    return fmt::format("Expecting {}, not {}", k.text, k.text2);
  case T::ExprExpected:
    return fmt::format("Expecting {} expression", k.text);
  case T::WrongDocComment:
    return "Doc-comment must be followed immediately by a function definition";
  case T::WrongFnDefinition:
    return "Function definitions must be at global level and cannot be inside a block or "
           "another function";
  case T::FnDuplicatedDefinition:
    // The count is the number of parameters. 0 and 1 need their own wording; 3 gives "Function f
    // with 3 parameters already exists".
    if (k.count == 0)
      return fmt::format("Function {} with no parameters already exists", k.text);
    if (k.count == 1)
      return fmt::format("Function {} with 1 parameter already exists", k.text);
    return fmt::format("Function {} with {} parameters already exists", k.text, k.count);
  case T::FnMissingName:
    return "Expecting function name in function declaration";
  case T::FnMissingParams:
    return fmt::format("Expecting parameters for function {}", k.text);
  case T::FnDuplicatedParam:
    // The order is swapped here: text holds the function and text2 the parameter, while the
    // message names the parameter first.
    return fmt::format("Duplicated parameter {} for function {}", k.text2, k.text);
  case T::FnMissingBody:
    // An empty text means that the function has no name to show.
    if (k.text.empty())
      return "Expecting body statement block for anonymous function";
    return fmt::format("Expecting body statement block for function {}", k.text);
  case T::WrongExport:
    return "Export statement can only appear at global level";
  case T::AssignmentToConstant:
    if (k.text.empty())
      return "Cannot assign to a constant value";
    return fmt::format("Cannot assign to constant {}", k.text);
  case T::AssignmentToInvalidLHS:
    return or_default(k.text, "Expression cannot be assigned to");
  case T::VariableExists:
    return fmt::format("Variable already defined: {}", k.text);
  case T::VariableUndefined:
    return fmt::format("Undefined variable: {}", k.text);
  case T::ModuleUndefined:
    return fmt::format("Undefined module: {}", k.text);
  case T::ExprTooDeep:
    return "Expression exceeds maximum complexity";
  case T::TooManyFunctions:
    return "Number of functions defined exceeds maximum limit";
  case T::LiteralTooLarge:
    // The text is the subject of the sentence and count the limit: "Length of string" with 100
    // gives "Length of string exceeds the maximum limit (100)".
    return fmt::format("{} exceeds the maximum limit ({})", k.text, k.count);
  case T::LoopBreak:
    return "Break statement should only be used inside a loop";
  }
  // Reached only when the tag holds a value outside the enum.
  return {};
}

// Groups the kinds by the fields they carry: the bare name, the lexer error, two texts, a text and
// a count, or by default one text. A new kind that uses text2 or count must be listed in its
// group, since the default branch would drop those fields silently.
std::string fmt_debug_parse_error_kind(const ParseErrorKind &k) {
  // The table is read before the switch, so the tag must be a valid enum value even for kinds that
  // print nothing else.
  const char *name = error_kind_names[static_cast<int>(k.tag)];
  switch (k.tag) {
  case T::UnexpectedEOF:
  case T::DuplicatedSwitchCase:
  case T::WrongSwitchIntegerCase:
  case T::WrongSwitchDefaultCase:
  case T::WrongSwitchCaseCondition:
  case T::PropertyExpected:
  case T::VariableExpected:
  case T::WrongDocComment:
  case T::WrongFnDefinition:
  case T::FnMissingName:
  case T::WrongExport:
  case T::ExprTooDeep:
  case T::TooManyFunctions:
  case T::LoopBreak:
    return name;
  case T::BadInput:
    return fmt::format("{}({})", name, fmt_debug_lex_error(k.lex));
  case T::MissingToken:
  case T::MismatchedType:
  case T::FnDuplicatedParam:
    return fmt::format("{}({}, {})", name, quoted(k.text), quoted(k.text2));
  case T::FnDuplicatedDefinition:
  case T::LiteralTooLarge:
    return fmt::format("{}({}, {})", name, quoted(k.text), k.count);
  default:
    return fmt::format("{}({})", name, quoted(k.text));
  }
}

// The kind is moved into shared, constant storage, so copies of a ParseError share one kind and
// none of them can change it.
ParseError box_parse_error_kind(ParseErrorKind kind, Position pos) {
  return ParseError{std::make_shared<const ParseErrorKind>(std::move(kind)), pos};
}

// A string that is too long is reported as an exceeded limit, with the lexer's limit as the count.
// Other lexer errors are kept whole inside BadInput, so their own formatter still writes the text.
ParseError parse_error_from_lex_error(const LexError &error, Position pos) {
  ParseErrorKind kind;
  if (error.kind == LexErrorKind::StringTooLong) {
    kind.tag = T::LiteralTooLarge;
    kind.text = "Length of string";
    kind.count = error.limit;
  } else {
    kind.tag = T::BadInput;
    kind.lex = error;
  }
  return box_parse_error_kind(std::move(kind), pos);
}

// Both texts are made here, so the run-time error does not depend on the kind staying alive.
EvalErrorPtr parse_error_kind_into_eval_error(const ParseErrorKind &kind, Position pos) {
  return err_parsing(fmt_parse_error_kind(kind), fmt_debug_parse_error_kind(kind), pos);
}

std::string ParseError::message() const { return fmt_parse_error_kind(*kind); }

// Without a position the suffix is left out, so no empty brackets appear after the message.
std::string ParseError::message_with_position() const {
  if (position.is_none())
    return message();
  return message() + " (" + fmt_position(position) + ")";
}

} // namespace scrivel
