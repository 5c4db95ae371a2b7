/*
 * Parses expressions by precedence climbing, and the assignments built on them. parse_expression
 * reads one operand and gives it to parse_binary_chain, which folds in the binary operators;
 * operands come from parse_primary, which hands a finished term to parse_postfix for calls,
 * namespaces, indexes and dots. Chains are nested to the right, a.b.c being a dot of a and (b.c),
 * and the assignment check relies on that shape. The methods share one token stream: peek leaves a
 * token for whoever comes next, next consumes it. SELVOR_TRY passes a failure straight back to the
 * caller.
 */
#include "scrivel/parser/parser_impl.h"
#include "scrivel/support/internal_error.h"
#include "scrivel/tokenizer/reserved_words.h"
#include "scrivel/types/keyed_hasher.h"

#include <fmt/format.h>

namespace scrivel::parser {
namespace {

using K = TokenKind;

std::uint8_t precedence_of(TokenKind k) {
  switch (k) {
  case K::Or:
  case K::Pipe:
  case K::XOr:
    return 30;
  case K::And:
  case K::Ampersand:
    return 60;
  case K::EqualsTo:
  case K::NotEqualsTo:
    return 90;
  case K::In:
  case K::NotIn:
    return 110;
  case K::LessThan:
  case K::GreaterThan:
  case K::LessThanEqualsTo:
  case K::GreaterThanEqualsTo:
    return 130;
  case K::DoubleQuestion:
    return 135;
  case K::ExclusiveRange:
  case K::InclusiveRange:
    return 140;
  case K::Plus:
  case K::Minus:
    return 150;
  case K::Multiply:
  case K::Divide:
  case K::Modulo:
    return 180;
  case K::PowerOf:
    return 190;
  case K::LeftShift:
  case K::RightShift:
    return 210;
  default:
    return 0;
  }
}

// Expressions other than variables pass through unchanged. A variable becomes a property with both
// accessor names ready, because it is not yet known here whether the chain will be read or
// written.
Expr variable_to_property(Expr e, StringInterner *interner) {
  if (!e.is(ExprKind::Variable))
    return e;
  const VariableRef &v = e.variable();
  // parse_primary refuses :: after a dot, so a namespace here means that the tree was built
  // wrongly.
  if (!v.ns.empty())
    internal_error("qualified property");
  auto p = std::make_unique<PropertyAccess>();
  const std::string getter = "get$" + v.name.str();
  const std::string setter = "set$" + v.name.str();
  // Every access of a property makes these two names: share them across the script.
  auto make = [interner](const std::string &text) {
    // Without an interner each access gets its own copy of the text.
    return interner ? interner->intern(text) : ImmutableString(text);
  };
  // The getter is hashed with one argument, the object, and the setter with two, the object and
  // the new value. For a property x these are get$x with 1 and set$x with 2.
  p->getter = NameAndHash{make(getter), function_call_hash(getter, 1)};
  p->setter = NameAndHash{make(setter), function_call_hash(setter, 2)};
  p->name = v.name;
  p->pos = e.pos();
  const Position pos = e.pos();
  return Expr::property(std::move(p), pos);
}

// The position of the first part of a chain's right side that cannot be written, or none.
Position find_invalid_assignment_target(const Expr &e, bool after_dot) {
  if (e.is(ExprKind::Dot) || e.is(ExprKind::Index)) {
    const BinaryExpr &b = e.binary();
    // Between a dot and a further link only a property can be written through. In a.f().c = 1 the
    // link f() is a method call, so its position is returned.
    if (after_dot) {
      if (!b.lhs.is(ExprKind::Property))
        return expr_position(b.lhs);
    } else if (b.lhs.is(ExprKind::Property)) {
      internal_error("unexpected Expr::Property in indexing");
    }
    // BREAK marks the end of the chain: what lies to the right is an index value, not a further
    // link, and need not be writable.
    if (e.extra() & AstFlags::BREAK)
      return Position::none();
    // The next link is judged by the operator just passed. For the part b[0].c of a.b[0].c the
    // walk checks b after a dot, 0 after an index and c after a dot, and finds nothing wrong.
    return find_invalid_assignment_target(b.rhs, e.is(ExprKind::Dot));
  }
  if (e.is(ExprKind::Property)) {
    if (!after_dot)
      internal_error("unexpected Expr::Property in indexing");
    return Position::none();
  }
  // The last link may be any expression inside an index, but after a dot it has to be a property,
  // so a.f() = 1 is refused while a[f()] = 1 passes.
  return after_dot ? expr_position(e) : Position::none();
}

// A call after a dot becomes a method call on the object.
Result<Expr> to_method_call(Expr call) {
  FnCallExpr &c = call.call();
  const Position pos = call.pos();
  // After a dot the reserved words eval and Fn are refused before a call is read; this
  // guards calls that reach here by another path.
  if (c.name == "eval" || c.name == "Fn")
    return std::unexpected(bad_input(
        LexError::of(LexErrorKind::ImproperSymbol, c.name.str(),
                     fmt::format("'{}' should not be called in method style. Try {}(...);",
                                 c.name.view(), c.name.view())),
        pos));
  if (c.capture_parent_scope)
    return std::unexpected(
        error_at(ParseErrorKindTag::MalformedCapture, pos,
                 "method-call style does not support running within the caller's scope"));
  // The object counts as an argument for native functions but not for script functions. For x.f(1)
  // the native hash is made for f with 2 arguments and the script hash for f with 1. A name that
  // is not a valid function name gets no script hash.
  const std::size_t n = c.args.size();
  c.hash.native = function_call_hash(c.name, n + 1);
  c.hash.has_script = is_valid_function_name(c.name);
  c.hash.script = c.hash.has_script ? function_call_hash(c.name, n) : 0;
  auto owned = std::make_unique<FnCallExpr>(std::move(c));
  return Expr::method_call(std::move(owned), pos);
}

// A name or call after a dot, converted for use inside a chain.
Result<Expr> convert_chain_head(Expr e, StringInterner *interner) {
  if (e.is(ExprKind::Variable))
    return variable_to_property(std::move(e), interner);
  if (e.is(ExprKind::Property))
    return e;
  if (e.is(ExprKind::FnCall))
    return to_method_call(std::move(e));
  // Anything else, such as a literal, cannot stand after a dot.
  return std::unexpected(error_at(ParseErrorKindTag::PropertyExpected, expr_start_position(e)));
}

} // namespace

// The operand is read one nesting level deeper, but the chain continues at the level of ctx, so
// operators beside each other do not pay for the depth of the first operand. Parent precedence 1
// lets in each operator of the built-in table, whose lowest entry is 30.
Result<Expr> Parser::parse_expression(CompileState &st, NestingContext ctx) {
  const TokenAt &t = tokens().peek();
  ctx.pos = t.pos;
  NestingContext inner = SELVOR_TRY(enter_nested(ctx));
  Expr lhs = SELVOR_TRY(parse_unary_operand(st, inner));
  return parse_binary_chain(st, ctx, 1, std::move(lhs));
}

Result<Expr> Parser::parse_unary_operand(CompileState &st, NestingContext ctx) {
  const TokenAt &t = tokens().peek();
  // A token that the filter rejects is an error here, because an operand is required; in
  // parse_binary_chain the same rejection just ends the expression.
  if (!st.expression_filter(t.token))
    return std::unexpected(
        bad_input(LexError::of(LexErrorKind::UnexpectedInput, token_display_text(t.token)), t.pos));
  ctx.pos = t.pos;
  const TokenKind kind = t.token.kind();
  switch (kind) {
  case K::Plus:
  case K::UnaryPlus:
  case K::Minus:
  case K::UnaryMinus:
  case K::Bang: {
    TokenAt op = tokens().next();
    NestingContext inner = SELVOR_TRY(enter_nested(ctx));
    Expr operand = SELVOR_TRY(parse_unary_operand(st, inner));
    const bool plus = kind == K::Plus || kind == K::UnaryPlus;
    const bool minus = kind == K::Minus || kind == K::UnaryMinus;
    // Signs on number literals are folded at once, so no call is left for run time. As the operand
    // is parsed first, this also works through brackets and repeated signs: -(5) becomes the
    // constant -5.
    if (plus && (operand.is(ExprKind::IntegerConstant) || operand.is(ExprKind::FloatConstant)))
      return operand;
    if (minus && operand.is(ExprKind::IntegerConstant)) {
      const std::int64_t v = operand.int_value();
      // The negative of INT64_MIN does not fit in 64 bits and negating it would overflow, so the
      // result becomes the float 2^63.
      if (v == INT64_MIN)
        return Expr::floating(9223372036854775808.0, op.pos);
      return Expr::integer(-v, op.pos);
    }
    if (minus && operand.is(ExprKind::FloatConstant))
      return Expr::floating(-operand.float_value(), op.pos);
    ExprList args;
    args.push_back(std::move(operand));
    const char *name = plus ? "+" : minus ? "-" : "!";
    auto call = std::make_unique<FnCallExpr>();
    call->name = ImmutableString(name);
    // The argument count is part of the hash, which keeps the unary minus (1 argument) apart from
    // the binary one (2 arguments). The hash is native only.
    call->hash = CallHashes::from_native(function_call_hash(name, 1));
    call->op_token = Token(kind);
    call->args = std::move(args);
    return Expr::fn_call(std::move(call), op.pos);
  }
  case K::Eof:
    return std::unexpected(error_at(ParseErrorKindTag::UnexpectedEOF, t.pos));
  default:
    return parse_primary(st, ctx, 0);
  }
}

// Extends lhs with operators that bind tighter than parent and leaves the first one that does not
// for the caller. In a + b * c the call that read + sees * (180 above 150) and recurses with b, so
// b * c is built first; in a - b - c the second minus is equal, so the loop folds a - b and goes
// round again.
Result<Expr> Parser::parse_binary_chain(CompileState &st, NestingContext ctx, std::uint8_t parent,
                                        Expr lhs) {
  ctx.pos = expr_position(lhs);
  std::size_t applied = 0;
  for (;;) {
    const TokenAt &t = tokens().peek();
    // A rejected token, like one without precedence, stays unread so that the caller can deal with
    // it.
    if (!st.expression_filter(t.token))
      return lhs;
    auto precedence = [&](const TokenAt &tok) -> Result<std::uint8_t> {
      const TokenKind k = tok.token.kind();
      // A reserved word may rightly follow an expression, so it ends it; a reserved sign in
      // operator position can only be a mistaken operator.
      if (k == K::Reserved) {
        if (is_valid_identifier(tok.token.text()))
          return std::uint8_t{0};
        return std::unexpected(
            error_at(ParseErrorKindTag::UnknownOperator, tok.pos, tok.token.text()));
      }
      // Custom words bring their own precedence from the engine options. One that is not
      // registered there cannot act as an operator.
      if (k == K::Custom) {
        const auto &keywords = options().custom_keywords;
        const auto it = keywords.find(tok.token.text());
        if (it == keywords.end())
          return std::unexpected(error_at(ParseErrorKindTag::Reserved, tok.pos, tok.token.text()));
        return it->second;
      }
      return precedence_of(k);
    };
    const std::uint8_t p = SELVOR_TRY(precedence(t));
    if (p == 0)
      return lhs;
    // Power is the one operator that groups to the right: 2 ** 3 ** 2 is 2 ** (3 ** 2). Equal
    // precedence is therefore accepted both here and in the lookahead below, and the two tests
    // must stay in step.
    const bool right_assoc = t.token.is(K::PowerOf);
    if (!(p > parent || (p == parent && right_assoc)))
      return lhs;
    TokenAt op = tokens().next();
    const TokenKind op_kind = op.token.kind();

    Expr rhs;
    const TokenAt &next = tokens().peek();
    const TokenKind nk = next.token.kind();
    if (op_kind == K::DoubleQuestion &&
        (nk == K::Continue || nk == K::Break || nk == K::Return || nk == K::Throw)) {
      Stmt stmt = SELVOR_TRY(parse_stmt(st, ctx));
      rhs = Expr::stmt_block(std::make_unique<StmtBlock>(stmt_into_block(std::move(stmt))));
    } else if ((op_kind == K::ExclusiveRange || op_kind == K::InclusiveRange) &&
               (nk == K::RightBrace || nk == K::RightParen || nk == K::RightBracket ||
                nk == K::SemiColon || nk == K::DoubleArrow || nk == K::Comma)) {
      // A range without an end, such as the one in a[2..], gets the unit value as its right side.
      // The closing token is not consumed, since it belongs to the enclosing construct.
      rhs = Expr::unit(next.pos);
    } else {
      rhs = SELVOR_TRY(parse_unary_operand(st, ctx));
    }

    // Looks one operator ahead before folding: if it binds tighter, or is equal to a power
    // operator, the right operand has to grow first. The filter is asked again because precedence
    // would otherwise raise an error on a token that merely ends the expression.
    const TokenAt &following = tokens().peek();
    if (st.expression_filter(following.token)) {
      const std::uint8_t q = SELVOR_TRY(precedence(following));
      if (q > p || (q == p && right_assoc)) {
        NestingContext inner = SELVOR_TRY(enter_nested(ctx));
        rhs = SELVOR_TRY(parse_binary_chain(st, inner, p, std::move(rhs)));
      }
    }

    // A flat chain deepens the nesting only every few operators: the tree it builds is a
    // left spine, and long sums of plain terms are common in translated scripts.
    if (++applied % flat_chain_operators_per_level == 0) {
      ctx = SELVOR_TRY(enter_nested(ctx));
    }
    ctx.pos = op.pos;

    switch (op_kind) {
    case K::In:
    case K::NotIn: {
      // The operands are swapped, since the container is the first argument of contains: x in list
      // becomes contains(list, x).
      ExprList args;
      args.push_back(std::move(rhs));
      args.push_back(std::move(lhs));
      auto call = std::make_unique<FnCallExpr>();
      call->name = ImmutableString("contains");
      call->hash = CallHashes::from_all(function_call_hash("contains", 2));
      call->op_token = Token(op_kind);
      call->args = std::move(args);
      lhs = Expr::fn_call(std::move(call), op.pos);
      // The negated form is the same call wrapped in a ! call, so no separate function is needed
      // for it.
      if (op_kind == K::NotIn) {
        ExprList not_args;
        not_args.push_back(std::move(lhs));
        lhs = make_operator_call("!", K::Bang, std::move(not_args), op.pos, false);
      }
      break;
    }
    case K::Or:
    case K::And:
    case K::DoubleQuestion: {
      const ExprKind kind = op_kind == K::Or    ? ExprKind::Or
                            : op_kind == K::And ? ExprKind::And
                                                : ExprKind::Coalesce;
      if (kind != ExprKind::Coalesce) {
        lhs = SELVOR_TRY(require_boolean_condition(std::move(lhs)));
        rhs = SELVOR_TRY(require_boolean_condition(std::move(rhs)));
      }
      // Equal logical operators are merged into one flat list, so a && b && c is a single node
      // with three operands. Bracketed groups on the right are merged too.
      if (lhs.is(kind) && rhs.is(kind)) {
        for (Expr &e : rhs.list_mut())
          lhs.list_mut().push_back(std::move(e));
      } else if (lhs.is(kind)) {
        lhs.list_mut().push_back(std::move(rhs));
      } else if (rhs.is(kind)) {
        ExprList &ops = rhs.list_mut();
        // The left operand goes to the front, because a logical list must keep its operands in
        // source order.
        ops.insert(ops.begin(), std::move(lhs));
        lhs = std::move(rhs);
      } else {
        ExprList ops;
        ops.push_back(std::move(lhs));
        ops.push_back(std::move(rhs));
        lhs = Expr::logical(kind, std::move(ops), op.pos);
      }
      break;
    }
    default: {
      // A custom operator is called by the word in the script, the others by the fixed spelling of
      // their token.
      const std::string name =
          op_kind == K::Custom ? op.token.text() : std::string(token_literal_syntax(op_kind));
      ExprList args;
      args.push_back(std::move(lhs));
      args.push_back(std::move(rhs));
      lhs =
          make_operator_call(name, op_kind, std::move(args), op.pos, is_valid_function_name(name));
      break;
    }
    }
  }
}

// Parses one term and, through parse_postfix, all that hangs on it. Bit 0 of mode says that the
// term follows a dot, so a plain name is a property and is not looked up as a variable; the rest
// of mode is not read here.
Result<Expr> Parser::parse_primary(CompileState &st, NestingContext ctx, std::uint8_t mode) {
  const TokenAt &t = tokens().peek();
  ctx.pos = t.pos;
  const Position pos = t.pos;
  if (!st.expression_filter(t.token))
    return std::unexpected(
        bad_input(LexError::of(LexErrorKind::UnexpectedInput, token_display_text(t.token)), pos));
  const bool property_mode = mode & 1;
  const bool engine_loops = options().language_options & LangOptions::LOOPING;
  // Names the token that is next in the stream, so it has to be called before the refused token is
  // consumed.
  auto refuse = [&]() -> Result<Expr> {
    return std::unexpected(bad_input(
        LexError::of(LexErrorKind::UnexpectedInput, token_display_text(tokens().peek().token)),
        pos));
  };
  // Turns a parsed statement into a block expression; a failed statement passes its error through.
  auto statement_expr = [&](Result<Stmt> stmt) -> Result<Expr> {
    Stmt s = SELVOR_TRY(std::move(stmt));
    return Expr::stmt_block(std::make_unique<StmtBlock>(stmt_into_block(std::move(s))));
  };
  Expr term;
  switch (t.token.kind()) {
  case K::IntegerConstant:
    term = Expr::integer(tokens().next().token.int_value(), pos);
    break;
  case K::FloatConstant:
    term = Expr::floating(tokens().next().token.float_value(), pos);
    break;
  case K::CharConstant:
    term = Expr::character(tokens().next().token.char_value(), pos);
    break;
  case K::StringConstant:
    term = Expr::string(intern(tokens().next().token.text()), pos);
    break;
  case K::True:
  case K::False:
    term = Expr::boolean(tokens().next().token.is(K::True), pos);
    break;
  case K::Unit:
    tokens().next();
    term = Expr::unit(pos);
    break;
  case K::ExclusiveRange:
  case K::InclusiveRange:
    // A range without a start begins at 0. The operator is not consumed: parse_binary_chain finds
    // it next and builds the range as usual, so ..5 becomes 0..5.
    term = Expr::integer(0, pos);
    break;
  case K::LeftParen: {
    tokens().next();
    NestingContext inner = SELVOR_TRY(enter_nested(ctx));
    term = SELVOR_TRY(parse_expression(st, inner));
    const TokenAt &close = tokens().peek();
    if (!close.token.is(K::RightParen)) {
      // An unterminated string or a stray character is the fault, not the missing ")".
      if (close.token.is(K::LexError))
        return std::unexpected(lex_error_of(close));
      return std::unexpected(missing_token(")", "for a matching ( in this expression", close.pos));
    }
    tokens().next();
    break;
  }
  case K::LeftBracket: {
    term = SELVOR_TRY(parse_array_literal(st, ctx));
    break;
  }
  case K::InterpolatedString: {
    term = SELVOR_TRY(parse_interpolated(st, ctx));
    break;
  }
  case K::MapStart: {
    NestingContext inner = SELVOR_TRY(enter_nested(ctx));
    term = SELVOR_TRY(parse_map_literal(st, inner));
    break;
  }
  case K::LeftBrace: {
    // Statement-like expressions each depend on an option of the context. With the option off the
    // keyword is reported as unexpected input.
    if (!ctx.allows(LangOptions::STMT_EXPRESSION))
      return refuse();
    NestingContext inner = SELVOR_TRY(enter_nested(ctx));
    term = SELVOR_TRY(statement_expr(parse_block(st, inner)));
    break;
  }
  case K::If: {
    if (!ctx.allows(LangOptions::IF_EXPRESSION))
      return refuse();
    NestingContext inner = SELVOR_TRY(enter_nested(ctx));
    term = SELVOR_TRY(statement_expr(parse_if(st, inner)));
    break;
  }
  case K::Switch: {
    if (!ctx.allows(LangOptions::SWITCH_EXPRESSION))
      return refuse();
    NestingContext inner = SELVOR_TRY(enter_nested(ctx));
    term = SELVOR_TRY(statement_expr(parse_switch(st, inner)));
    break;
  }
  case K::While:
  case K::Loop:
  case K::Do:
  case K::For: {
    // Loops need two permissions: looping in the engine's language options and loop expressions in
    // the current context.
    if (!engine_loops || !ctx.allows(LangOptions::LOOP_EXPRESSION))
      return refuse();
    NestingContext inner = SELVOR_TRY(enter_nested(ctx));
    const TokenKind k = t.token.kind();
    Result<Stmt> loop = k == K::Do    ? parse_do_loop(st, inner)
                        : k == K::For ? parse_for_loop(st, inner)
                                      : parse_while_loop(st, inner);
    term = SELVOR_TRY(statement_expr(std::move(loop)));
    break;
  }
  case K::Pipe:
  case K::Or: {
    if (!ctx.allows(LangOptions::ANONYMOUS_FN))
      return refuse();
    // A closure adds a function to the script, so the limit is checked before its body is parsed.
    if (s_.library_order.size() >= options().functions_limit)
      return std::unexpected(error_at(ParseErrorKindTag::TooManyFunctions, pos));
    term = SELVOR_TRY(parse_closure(st, ctx, false));
    break;
  }
  case K::Identifier:
  case K::Reserved:
  case K::Custom: {
    // Custom syntax is tried before any other meaning of the word, so a registered keyword wins
    // over a variable or reserved word with the same text.
    const CustomSyntaxSet *custom = options().custom_syntax;
    if (custom && !custom->syntaxes.empty()) {
      if (const CustomSyntaxEntry *entry = custom->find(t.token.text())) {
        ImmutableString key = intern(tokens().next().token.text());
        NestingContext inner = SELVOR_TRY(enter_nested(ctx));
        term = SELVOR_TRY(parse_custom_syntax(st, inner, key, *entry));
        break;
      }
    }
    // Without a syntax entry a custom word can serve as an operator, but it cannot start a term.
    if (t.token.is(K::Custom))
      return refuse();
    TokenAt word = tokens().next();
    ImmutableString name(word.token.text());
    const TokenAt &next = tokens().peek();
    const TokenKind nk = next.token.kind();
    if (word.token.is(K::Identifier)) {
      if (nk == K::DoubleColon && property_mode)
        return std::unexpected(
            bad_input(LexError::of(LexErrorKind::ImproperSymbol, "::"), next.pos));
      auto ref = std::make_unique<VariableRef>();
      ref->name = name;
      // What follows shows that this is the name of a function or module. It is not recorded as a
      // variable access; the variable node just carries the name until parse_postfix turns it into
      // a call or a path.
      if (nk == K::LeftParen || nk == K::Unit || nk == K::Bang || nk == K::DoubleColon) {
        st.capture_on = true;
        term = Expr::variable(std::move(ref), 0, pos);
        break;
      }
      if (property_mode) {
        // A property name is never a variable reference.
        st.capture_on = true;
        term = Expr::variable(std::move(ref), 0, pos);
        break;
      }
      // A distance of 0 means no local variable was found. With strict variables that is an error,
      // unless the name is a function or a constant supplied from outside.
      const auto [distance, fn_name] = note_variable_access(st, name, pos);
      if (distance == 0 && !fn_name && ctx.allows(LangOptions::STRICT_VARIABLES) &&
          !is_external_constant(name))
        return std::unexpected(error_at(ParseErrorKindTag::VariableUndefined, pos, name.str()));
      // The distance is stored twice: in full in the reference, and in the node's single extra
      // byte when it lies within 1 to 255. A distance of 300 leaves the byte at 0, and readers
      // then have to use index, as parse_expression_statement does.
      ref->index = distance;
      term = Expr::variable(
          std::move(ref),
          distance >= 1 && distance <= 255 ? static_cast<std::uint8_t>(distance) : 0, pos);
      break;
    }
    // A reserved word.
    const ReservedWord rw = lookup_reserved_word(name);
    // Some reserved words may be called like functions. They become a variable node too, so
    // parse_postfix handles the call in the same way.
    if ((nk == K::LeftParen || nk == K::Unit || nk == K::Bang) && rw.keyword_function) {
      auto ref = std::make_unique<VariableRef>();
      ref->name = name;
      term = Expr::variable(std::move(ref), 0, pos);
      break;
    }
    if (name == "this") {
      if (ctx.has(ContextBit::FUNCTION)) {
        term = Expr::this_ptr(pos);
        break;
      }
      return std::unexpected(bad_input(LexError::of(LexErrorKind::ImproperSymbol, "this",
                                                    "'this' can only be used in functions"),
                                       pos));
    }
    return std::unexpected(error_at(ParseErrorKindTag::Reserved, pos, name.str()));
  }
  case K::LexError: {
    TokenAt e = tokens().next();
    return std::unexpected(lex_error_of(e));
  }
  case K::Eof:
    return std::unexpected(error_at(ParseErrorKindTag::UnexpectedEOF, pos));
  default:
    return refuse();
  }
  // Literals and bracketed expressions come through here as well, so they can be indexed or have
  // methods called on them.
  return parse_postfix(st, ctx, std::move(term));
}

// Joins the part after a dot to the chain on its left. If lhs is an index reached within the same
// chain, the dot goes into its right side: with Index(a, 0) and b the result is Index(a, Dot(0,
// b)), which keeps the nesting to the right. With BREAK in term_flags lhs is treated as a closed
// unit and simply wrapped.
Result<Expr> Parser::build_dot_chain(Expr lhs, Expr rhs, std::uint8_t term_flags,
                                     std::uint8_t op_flags, Position op_pos) {
  if (!(term_flags & AstFlags::BREAK) && lhs.is(ExprKind::Index)) {
    BinaryExpr &b = lhs.binary();
    // The index's own BREAK goes down with the call. If the index value is itself an Index, it is
    // then left whole instead of being entered as part of the chain.
    const std::uint8_t combined = static_cast<std::uint8_t>(term_flags | lhs.extra());
    Expr inner =
        SELVOR_TRY(build_dot_chain(std::move(b.rhs), std::move(rhs), combined, op_flags, op_pos));
    b.rhs = std::move(inner);
    lhs.set_extra(0);
    return lhs;
  }
  switch (rhs.kind()) {
  case ExprKind::Variable:
  case ExprKind::Property:
  case ExprKind::FnCall: {
    Expr head = SELVOR_TRY(convert_chain_head(std::move(rhs), options().interner));
    return Expr::dot(std::make_unique<BinaryExpr>(BinaryExpr{std::move(lhs), std::move(head)}),
                     op_flags, op_pos);
  }
  case ExprKind::Dot:
  case ExprKind::Index: {
    BinaryExpr &b = rhs.binary();
    // Just the head of the right side still needs converting. In a.b.c the inner call has made
    // Dot(b, c) with c as a property but b still a variable, because it did not know that a dot
    // came before b.
    b.lhs = SELVOR_TRY(convert_chain_head(std::move(b.lhs), options().interner));
    return Expr::dot(std::make_unique<BinaryExpr>(BinaryExpr{std::move(lhs), std::move(rhs)}),
                     op_flags, op_pos);
  }
  default:
    return std::unexpected(error_at(ParseErrorKindTag::PropertyExpected, expr_start_position(rhs)));
  }
}

Result<Expr> Parser::parse_postfix(CompileState &st, NestingContext ctx, Expr term) {
  if (!st.expression_filter(tokens().peek().token))
    return term;
  // The first round sees a term that parse_primary finished, perhaps from brackets, so it counts
  // as closed. After one link has been added the flag is cleared and later dots may go inside the
  // chain.
  std::uint8_t term_flags = AstFlags::BREAK;
  for (;;) {
    const TokenAt &t = tokens().peek();
    const TokenKind k = t.token.kind();
    // Only a bare name can be called or extended with ::, so in f(1)(2) the second bracket is not
    // taken here: the term is a call by then.
    const bool is_var = term.is(ExprKind::Variable);
    const bool chain =
        k == K::Period || k == K::Elvis || k == K::LeftBracket || k == K::QuestionBracket;
    const bool call =
        is_var && (k == K::LeftParen || k == K::Unit || k == K::DoubleColon || k == K::Bang);
    if (!chain && !call)
      break;
    TokenAt op = tokens().next();
    switch (k) {
    case K::LeftParen:
    case K::Unit: {
      VariableRef &v = term.variable();
      NestingContext call_ctx = ctx;
      call_ctx.pos = term.pos();
      // The name and namespace are taken out first, because v refers into term, which the result
      // replaces.
      ImmutableString name = v.name;
      Namespace ns = std::move(v.ns);
      term = SELVOR_TRY(
          parse_fn_call_args(st, call_ctx, std::move(name), k == K::Unit, false, std::move(ns)));
      break;
    }
    case K::Bang: {
      VariableRef &v = term.variable();
      const TokenAt &after = tokens().peek();
      const bool paren = after.token.is(K::LeftParen) || after.token.is(K::Unit);
      // The form f!(x), which runs in the caller's scope, exists for plain names only; a qualified
      // name is refused with or without arguments after it.
      if (!v.ns.empty()) {
        if (paren)
          return std::unexpected(
              bad_input(LexError::of(LexErrorKind::UnexpectedInput, "!"), op.pos));
        return std::unexpected(
            bad_input(LexError::of(LexErrorKind::ImproperSymbol, "!",
                                   "'!' cannot be used to call module functions"),
                      op.pos));
      }
      if (!paren)
        return std::unexpected(
            missing_token("(", "to start arguments list of function call", after.pos));
      const bool no_args = tokens().next().token.is(K::Unit);
      NestingContext call_ctx = ctx;
      call_ctx.pos = term.pos();
      term = SELVOR_TRY(parse_fn_call_args(st, call_ctx, v.name, no_args, true, Namespace{}));
      break;
    }
    case K::DoubleColon: {
      Ident next = SELVOR_TRY(parse_variable_name());
      VariableRef &v = term.variable();
      auto ref = std::make_unique<VariableRef>();
      ref->ns = std::move(v.ns);
      // Each :: turns the name read so far into a path step. For a::b::c the first round gives
      // path a with name b, the second gives path a, b with name c.
      ref->ns.path.push_back(Ident{v.name, term.pos()});
      ref->name = next.name;
      term = Expr::variable(std::move(ref), 0, next.pos);
      break;
    }
    case K::Period:
    case K::Elvis: {
      const TokenAt &name = tokens().peek();
      if (name.token.is(K::Identifier)) {
        // Cleared for the name after the dot; the identifier branch of parse_primary sets it again
        // once it has read that name.
        st.capture_on = false;
      } else if (name.token.is(K::Reserved)) {
        if (!lookup_reserved_word(name.token.text()).method_allowed)
          return std::unexpected(
              error_at(ParseErrorKindTag::Reserved, name.pos, name.token.text()));
      } else {
        return std::unexpected(error_at(ParseErrorKindTag::PropertyExpected, name.pos));
      }
      NestingContext dot_ctx = ctx;
      dot_ctx.pos = op.pos;
      NestingContext inner = SELVOR_TRY(enter_nested(dot_ctx));
      // This call also reads the links that follow the name, so the rest of a dotted chain comes
      // back as one right-nested expression. Bit 0 of the mode marks the name as a property.
      Expr rhs = SELVOR_TRY(parse_primary(st, inner, 3));
      term = SELVOR_TRY(build_dot_chain(std::move(term), std::move(rhs), term_flags,
                                        k == K::Elvis ? AstFlags::NEGATED : 0, op.pos));
      break;
    }
    default: { // [ or ?[
      NestingContext index_ctx = ctx;
      index_ctx.pos = op.pos;
      NestingContext inner = SELVOR_TRY(enter_nested(index_ctx));
      term = SELVOR_TRY(parse_index_chain(st, inner, std::move(term),
                                          k == K::QuestionBracket ? AstFlags::NEGATED : 0, true));
      break;
    }
    }
    term_flags = 0;
  }

  // Re-nest a chain whose left side arrived as one bracketed chain: (a.b).c is a.b.c.
  if ((term.is(ExprKind::Dot) || term.is(ExprKind::Index)) &&
      (term.binary().lhs.is(ExprKind::Dot) || term.binary().lhs.is(ExprKind::Index))) {
    // For (a.b).c the loop leaves Dot(Dot(a, b), c). The inner dot is taken out as y, its last
    // part b becomes the left side of the outer dot, and that dot becomes y's right side: Dot(a,
    // Dot(b, c)).
    Expr y = std::move(term.binary().lhs);
    Expr *receiving = &y;
    // Walks to the last link of the inner chain. It stops at BREAK, since anything below is an
    // index value and not a link.
    while (!(receiving->extra() & AstFlags::BREAK) && (receiving->binary().rhs.is(ExprKind::Dot) ||
                                                       receiving->binary().rhs.is(ExprKind::Index)))
      receiving = &receiving->binary().rhs;
    // The chain now goes on past this link, so it may no longer be marked as the end; otherwise a
    // later walk would stop too early.
    receiving->set_extra(receiving->extra() & static_cast<std::uint8_t>(~AstFlags::BREAK));
    term.binary().lhs = std::move(receiving->binary().rhs);
    receiving->binary().rhs = std::move(term);
    term = std::move(y);
  }

  // Resolve the namespace of the leftmost variable.
  Expr *leftmost = &term;
  // The namespace belongs to the start of the chain, which lies on the left side however long the
  // chain is. Qualified calls are not handled here, as parse_fn_call_args resolves their
  // namespace.
  while (leftmost->is(ExprKind::Dot) || leftmost->is(ExprKind::Index))
    leftmost = &leftmost->binary().lhs;
  if (leftmost->is(ExprKind::Variable) && !leftmost->variable().ns.empty()) {
    VariableRef &v = leftmost->variable();
    KeyedHasher h;
    h.update('V');
    // The first path step is left out of the hash but still counts in the length. For a::b::c the
    // hash takes b, then the length 2, then c.
    for (std::size_t i = 1; i < v.ns.path.size(); ++i)
      h.write_text(v.ns.path[i].name);
    h.update(v.ns.path.size());
    h.write_text(v.name);
    v.hash = h.finish();
    SELVOR_TRY(resolve_namespace(st, ctx, v.ns));
  }
  return term;
}

// Expects the opening bracket to be consumed already; no_args says that the closing one was too,
// because () arrives as a single token. The position of the call is that of ctx, which the caller
// sets to the function's name.
Result<Expr> Parser::parse_fn_call_args(CompileState &st, NestingContext ctx, ImmutableString name,
                                        bool no_args, bool capture, Namespace ns) {
  ExprList args;
  const std::string closing =
      "to close the arguments list of this function call '" + name.str() + "'";
  if (!no_args) {
    const TokenAt &first = tokens().peek();
    if (first.token.is(K::Eof))
      return std::unexpected(missing_token(")", closing, first.pos));
    if (first.token.is(K::LexError))
      return std::unexpected(lex_error_of(first));
    if (first.token.is(K::RightParen)) {
      tokens().next();
    } else {
      NestingContext inner = SELVOR_TRY(enter_nested(ctx));
      for (;;) {
        // The test at the top of each round allows a comma before the closing bracket: in f(1, 2,)
        // the last round adds no argument and just closes the list.
        if (!tokens().peek().token.is(K::RightParen)) {
          Expr arg = SELVOR_TRY(parse_expression(st, inner));
          args.push_back(std::move(arg));
        }
        const TokenAt &t = tokens().peek();
        if (t.token.is(K::RightParen)) {
          tokens().next();
          break;
        }
        if (t.token.is(K::Comma)) {
          tokens().next();
          continue;
        }
        if (t.token.is(K::Eof))
          return std::unexpected(missing_token(")", closing, t.pos));
        // A broken token is reported as itself, not as a missing comma.
        if (t.token.is(K::LexError))
          return std::unexpected(lex_error_of(t));
        return std::unexpected(missing_token(
            ",", "to separate the arguments to function call '" + name.str() + "'", t.pos));
      }
    }
  }
  if (!ns.empty()) {
    SELVOR_TRY(resolve_namespace(st, ctx, ns));
  }
  // The hash needs the final argument count, the name and the namespace, so it is computed before
  // these are moved into the call.
  const std::uint64_t hash = function_call_hash(ns, name, args.size());
  auto call = std::make_unique<FnCallExpr>();
  // A name that cannot belong to a script function, such as an operator sign, gets a native hash
  // only.
  call->hash =
      is_valid_function_name(name) ? CallHashes::from_all(hash) : CallHashes::from_native(hash);
  call->name = intern_immutable(std::move(name));
  call->ns = std::move(ns);
  call->args = std::move(args);
  call->capture_parent_scope = capture;
  return Expr::fn_call(std::move(call), ctx.pos);
}

// Parses an expression and, if an assignment operator follows, the assignment to it. As the left
// side is read as an ordinary expression, whether it can be written to is checked afterwards.
Result<Stmt> Parser::parse_expression_statement(CompileState &st, NestingContext ctx) {
  ctx.pos = tokens().peek().pos;
  Expr lhs = SELVOR_TRY(parse_expression(st, ctx));
  const TokenAt &t = tokens().peek();
  OpAssignment op;
  if (t.token.is(K::Equals)) {
    op = OpAssignment::plain(t.pos);
  } else if (op_of_compound_assignment(t.token.kind()) != K::NoToken) {
    op = op_assignment_from_token(t.token.kind(), t.pos);
  } else {
    // The token after the expression stays unread for the caller.
    return Stmt::expr(std::move(lhs));
  }
  tokens().next();
  ctx.pos = op.pos;
  // The right side is parsed before the target is checked, so a syntax error there is reported
  // ahead of an invalid target.
  Expr rhs = SELVOR_TRY(parse_expression(st, ctx));

  switch (lhs.kind()) {
  case ExprKind::Dot:
  case ExprKind::Index: {
    // With BREAK on the first link the right side is a plain index value, as in a[f()] = 1, and
    // has no links to check.
    if (!(lhs.extra() & AstFlags::BREAK)) {
      const Position bad = find_invalid_assignment_target(lhs.binary().rhs, lhs.is(ExprKind::Dot));
      if (!bad.is_none())
        return std::unexpected(error_at(ParseErrorKindTag::AssignmentToInvalidLHS, bad));
    }
    // The chain must start at something that can hold the change: a variable or this. In f().a = 1
    // the start is a temporary result, so it is refused.
    const Expr &root = lhs.binary().lhs;
    if (!root.is(ExprKind::Variable) && !root.is(ExprKind::ThisPtr))
      return std::unexpected(
          error_at(ParseErrorKindTag::AssignmentToInvalidLHS, expr_position(root)));
    break;
  }
  case ExprKind::Variable: {
    // The distance counts back from the newest variable, so 1 is the last entry of the frame.
    // Names that were not found (0) or that lie beyond this frame cannot be checked for read-only
    // here.
    const std::size_t index = lhs.extra() ? lhs.extra() : lhs.variable().index;
    if (index != 0 && index <= st.frame.size() && st.frame[st.frame.size() - index].read_only)
      return std::unexpected(
          error_at(ParseErrorKindTag::AssignmentToConstant, lhs.pos(), lhs.variable().name.str()));
    break;
  }
  case ExprKind::ThisPtr:
    break;
  default:
    if (expr_is_constant(lhs))
      return std::unexpected(
          error_at(ParseErrorKindTag::AssignmentToConstant, expr_start_position(lhs)));
    // In a && b = c the whole of a && b is the left side, which suggests that == was meant. The
    // hint is given for a plain = only; a compound operator falls through to the general error.
    if ((lhs.is(ExprKind::And) || lhs.is(ExprKind::Or) || lhs.is(ExprKind::Coalesce)) &&
        op.is_plain())
      return std::unexpected(bad_input(
          LexError::of(LexErrorKind::ImproperSymbol, "=", "Possibly a typo of '=='?"), op.pos));
    return std::unexpected(error_at(ParseErrorKindTag::AssignmentToInvalidLHS, expr_position(lhs)));
  }
  auto assign = std::make_unique<AssignmentStmt>();
  assign->op = std::move(op);
  assign->bin.lhs = std::move(lhs);
  assign->bin.rhs = std::move(rhs);
  return Stmt::assignment(std::move(assign));
}

} // namespace scrivel::parser
