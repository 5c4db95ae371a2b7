/*
 * Holds the helpers that the grammar methods share: building errors with a position, building
 * operator calls, limiting nesting, looking up variables and modules, and small token checks.
 * Failures travel back as std::unexpected values, so a caller must test or forward each Result.
 * Lookups count backwards from the newest entry, starting at 1, and use 0 for "not found". Token
 * helpers either peek, which leaves the token for the next reader, or call next(), which consumes
 * it.
 */
#include "scrivel/parser/parser_impl.h"
#include "scrivel/tokenizer/reserved_words.h"
#include "scrivel/types/keyed_hasher.h"

#include <algorithm>
#include <ranges>

namespace scrivel::parser {

ParseError error_at(ParseErrorKindTag tag, Position pos, std::string text, std::string text2,
                    std::uint64_t count) {
  return box_parse_error_kind(ParseErrorKind::of(tag, std::move(text), std::move(text2), count),
                              pos);
}

ParseError missing_token(std::string_view token, std::string description, Position pos) {
  return error_at(ParseErrorKindTag::MissingToken, pos, std::string(token), std::move(description));
}

ParseError bad_input(LexError error, Position pos) {
  ParseErrorKind k = ParseErrorKind::of(ParseErrorKindTag::BadInput);
  k.lex = std::move(error);
  return box_parse_error_kind(std::move(k), pos);
}

ParseError lex_error_of(const TokenAt &t) {
  return parse_error_from_lex_error(t.token.error(), t.pos);
}

// A name must pass all three tests: it has identifier form, it is not a reserved word, and it does
// not spell a token of the language.
bool is_valid_function_name(std::string_view name) {
  return is_valid_identifier(name) && !lookup_reserved_word(name).reserved &&
         token_from_syntax(name) == TokenKind::NoToken;
}

// An empty result means the expression is not a literal with a known type.
// require_boolean_condition relies on that to let such expressions through.
std::string literal_kind_text(const Expr &e) {
  switch (e.kind()) {
  case ExprKind::BooleanConstant:
    return "a boolean";
  case ExprKind::IntegerConstant:
    return "a number";
  case ExprKind::FloatConstant:
    return "a floating-point number";
  case ExprKind::CharConstant:
    return "a character";
  case ExprKind::StringConstant:
  case ExprKind::InterpolatedString:
    return "a string";
  case ExprKind::Array:
    return "an array";
  case ExprKind::Map:
    return "an object map";
  case ExprKind::Unit:
    return "()";
  default:
    return {};
  }
}

Expr make_operator_call(std::string_view name, TokenKind op, ExprList args, Position pos,
                        bool script_callable) {
  auto call = std::make_unique<FnCallExpr>();
  call->name = ImmutableString(name);
  // The hash depends on the argument count, so it has to be computed before args is moved into the
  // call below.
  const std::uint64_t hash = function_call_hash(name, args.size());
  // A script-callable operator gets hashes built with from_all. Otherwise the hash is native only
  // and the call also keeps its operator token.
  call->hash = script_callable ? CallHashes::from_all(hash) : CallHashes::from_native(hash);
  if (!script_callable)
    call->op_token = Token(op);
  call->args = std::move(args);
  return Expr::fn_call(std::move(call), pos);
}

// The parent's own imports are appended to its outer ones, so resolve_namespace still recognises
// their names in the child but gives them no index. Apart from the shared pointer, the rest of the
// child starts at its defaults.
CompileState CompileState::child() const {
  CompileState c;
  c.shared = shared;
  c.outer_imports = outer_imports;
  c.outer_imports.insert(c.outer_imports.end(), imports.begin(), imports.end());
  return c;
}

// Returns a deeper copy and leaves the caller's context alone, so nothing has to be undone when
// the nested construct ends. A max_level of 0 selects the hard limit. With max_level 3, a context
// at level 2 yields level 3, and entering again from there fails.
Result<NestingContext> Parser::enter_nested(const NestingContext &ctx) const {
  const std::uint64_t limit = ctx.max_level == 0 ? hard_nesting_limit : ctx.max_level;
  if (ctx.level >= limit)
    return std::unexpected(error_at(ParseErrorKindTag::ExprTooDeep, ctx.pos));
  NestingContext deeper = ctx;
  ++deeper.level;
  return deeper;
}

// Scans from the newest declaration, so a later one shadows an earlier one of the same name. For a
// frame of x, barrier, y, looking up y gives distance 1, while x gives distance 3 with crossed
// set.
FoundVariable Parser::find_declared(const CompileState &st, std::string_view name) {
  FoundVariable found;
  std::size_t step = 0;
  for (const auto &declared : std::views::reverse(st.frame)) {
    ++step;
    if (declared.name == barrier_name) {
      // The barrier has already been counted in step, so distances stay true offsets into the
      // frame.
      found.crossed = true;
      continue;
    }
    if (declared.name == name) {
      found.distance = step;
      return found;
    }
  }
  return found;
}

bool Parser::is_function_name(std::string_view name) const {
  return s_.function_names.contains(name);
}

// Looks the name up and, when it is neither declared in the frame nor a function name, records it
// once in captured with the position of its first recorded use.
std::pair<std::size_t, bool>
Parser::note_variable_access(CompileState &st, const ImmutableString &name, Position pos) {
  const FoundVariable found = find_declared(st, name);
  const bool fn_name = is_function_name(name);
  // A cleared capture_on suppresses recording for a single access: this call sets it again, so the
  // next unknown name is recorded as usual.
  if (!st.capture_on) {
    st.capture_on = true;
  } else if (found.distance == 0 && !fn_name &&
             std::ranges::none_of(st.captured, [&](const Ident &i) { return i.name == name; })) {
    st.captured.push_back(Ident{name, pos});
  }
  // A variable behind a barrier is reported as distance 0, the same as an undeclared one, so
  // callers never get an offset that reaches across the barrier.
  return {found.crossed ? 0 : found.distance, fn_name};
}

// A null list counts as an empty one.
bool name_list_contains(const std::vector<ImmutableString> *names, std::string_view name) {
  return names && std::ranges::any_of(*names, [&](const ImmutableString &n) { return n == name; });
}

bool Parser::is_external_constant(std::string_view name) const {
  return name_list_contains(&options().external_constants, name);
}

bool Parser::eat(TokenKind kind) { return eat_token_if(kind).first; }

std::pair<bool, Position> Parser::eat_token_if(TokenKind kind) {
  const TokenAt &t = tokens().peek();
  if (t.token.is(kind)) {
    // The position is copied before next() because t refers to the peeked token.
    const Position pos = t.pos;
    tokens().next();
    return {true, pos};
  }
  // On a mismatch nothing is consumed, and the position is that of the waiting token, ready for an
  // error message.
  return {false, t.pos};
}

// Consumes one token whatever the outcome. A reserved word shaped like an identifier gets its own
// error, while a reserved symbol falls through to the general "variable expected" one.
Result<Ident> Parser::parse_variable_name() {
  TokenAt t = tokens().next();
  switch (t.token.kind()) {
  case TokenKind::Identifier:
    return Ident{intern(t.token.text()), t.pos};
  case TokenKind::LexError:
    return std::unexpected(lex_error_of(t));
  case TokenKind::Reserved:
    if (is_valid_identifier(t.token.text()))
      return std::unexpected(error_at(ParseErrorKindTag::Reserved, t.pos, t.token.text()));
    [[fallthrough]];
  default:
    return std::unexpected(error_at(ParseErrorKindTag::VariableExpected, t.pos));
  }
}

// Meant to run just after a condition has been parsed, when a single "=" is still waiting. It only
// peeks, so other tokens stay for the caller.
Result<void> Parser::reject_assignment_typo() {
  const TokenAt &t = tokens().peek();
  if (t.token.is(TokenKind::Equals))
    return std::unexpected(bad_input(
        LexError::of(LexErrorKind::ImproperSymbol, "=", "Possibly a typo of '=='?"), t.pos));
  return {};
}

// Rejects only what is visibly not a boolean. A condition of 42 fails as "a number", whereas a
// call or a variable has no literal kind and passes unchanged.
Result<Expr> Parser::require_boolean_condition(Expr expr) {
  if (expr.is(ExprKind::BooleanConstant))
    return expr;
  // A closure is a function pointer, never a boolean.
  if (expr.is(ExprKind::ValueConstant) && expr.constant_fn_def())
    return std::unexpected(error_at(ParseErrorKindTag::MismatchedType, expr_start_position(expr),
                                    "a boolean expression", "Fn"));
  if (expr.is(ExprKind::ValueConstant))
    return expr;
  const std::string kind = literal_kind_text(expr);
  if (kind.empty())
    return expr;
  return std::unexpected(error_at(ParseErrorKindTag::MismatchedType, expr_start_position(expr),
                                  "a boolean expression", kind));
}

Result<void> Parser::resolve_namespace(const CompileState &st, const NestingContext &ctx,
                                       Namespace &ns) const {
  const Ident &root = ns.path.front();
  std::size_t index = 0;
  for (std::size_t p = 0; p < st.imports.size(); ++p) {
    if (st.imports[p] == root.name) {
      // The index counts back from the end of imports: with a, b, c imported, b sits at p = 1 and
      // gets 3 - 1 = 2.
      index = st.imports.size() - p;
      break;
    }
  }
  if (index == 0 && ctx.allows(LangOptions::STRICT_VARIABLES) && root.name != "global" &&
      std::ranges::none_of(st.outer_imports,
                           [&](const ImmutableString &n) { return n == root.name; }) &&
      std::ranges::none_of(options().global_sub_modules,
                           [&](const ImmutableString &n) { return n == root.name; }))
    return std::unexpected(error_at(ParseErrorKindTag::ModuleUndefined, root.pos, root.name.str()));
  // Index 0 tells later users that the root is not among this state's own imports. Under strict
  // variables, only "global", outer imports and global sub-modules may reach this point with 0.
  ns.index = index;
  return {};
}

} // namespace scrivel::parser
