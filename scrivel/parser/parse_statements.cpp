/*
 * Parses statements by recursive descent: parse_global loops over the top level, and parse_stmt
 * peeks at the next token to pick a method, which as a rule consumes its own keyword. They share
 * the CompileState, whose frame lists the visible variables with the newest last; an ordinary
 * block cuts the frame and the import list back to their old length when it ends. The
 * NestingContext is passed by value, so bits set for a body, such as LOOP, do not leak back to the
 * caller. Function definitions start a child state with a fresh context and finish in
 * parse_fn_rest.
 */
#include "scrivel/parser/parser_impl.h"
#include "scrivel/tokenizer/reserved_words.h"
#include "scrivel/types/keyed_hasher.h"

#include <algorithm>

namespace scrivel::parser {
namespace {

using K = TokenKind;

bool is_keyword_parameter(TokenKind k) {
  switch (k) {
  case K::True:
  case K::False:
  case K::Let:
  case K::Const:
  case K::If:
  case K::Else:
  case K::Do:
  case K::While:
  case K::Until:
  case K::Loop:
  case K::For:
  case K::In:
  case K::Fn:
  case K::Continue:
  case K::Break:
  case K::Return:
  case K::Throw:
  case K::Try:
  case K::Catch:
  case K::Private:
  case K::Import:
  case K::Export:
  case K::As:
    return true;
  default:
    return false;
  }
}

} // namespace

// Used by the parameter loops of named functions and closures. A true answer makes them report
// VariableExpected at the keyword; on false they go on to their tests for reserved words and
// lexing errors.
bool keyword_refused_as_parameter(TokenKind k) { return is_keyword_parameter(k); }

NestingContext Parser::global_context() const {
  NestingContext ctx;
  ctx.max_level = options().expr_depth_limit;
  ctx.pos = Position::start();
  ctx.switches = options().language_options;
  // This bit is what lets parse_fn_definition and parse_export accept a statement. parse_block
  // clears it, so both work at the top level only.
  ctx.context = ContextBit::GLOBAL;
  return ctx;
}

Result<StmtList> Parser::parse_global(CompileState &st) {
  StmtList statements;
  const NestingContext ctx = global_context();
  while (!tokens().peek().token.is(K::Eof)) {
    Stmt stmt = SELVOR_TRY(parse_stmt(st, ctx));
    // A function definition leaves a Noop and needs no ";".
    const bool self_terminated = stmt_is_self_terminated(stmt) || stmt.is(StmtKind::Noop);
    if (!stmt.is(StmtKind::Noop))
      statements.push_back(std::move(stmt));
    const TokenAt &t = tokens().peek();
    // After a self-terminated statement the semicolon is left in place. In fn f() {}; the
    // definition gives a Noop, the next round reads the semicolon as a statement of its own, and
    // that Noop is dropped as well.
    if (t.token.is(K::SemiColon)) {
      if (!self_terminated)
        tokens().next();
      continue;
    }
    if (t.token.is(K::Eof) || self_terminated)
      continue;
    if (t.token.is(K::LexError))
      return std::unexpected(lex_error_of(t));
    return std::unexpected(missing_token(";", "to terminate this statement", t.pos));
  }
  return statements;
}

Result<Stmt> Parser::parse_stmt(CompileState &st, NestingContext ctx) {
  const TokenAt &t = tokens().peek();
  if (t.token.is(K::Eof))
    return Stmt::noop(t.pos);
  ctx.pos = t.pos;
  // With looping switched off, the loop keywords, break and continue leave the switch and are
  // handed to the expression parser like any other token.
  const bool loops = options().language_options & LangOptions::LOOPING;
  switch (t.token.kind()) {
  case K::LeftBrace: {
    NestingContext inner = SELVOR_TRY(enter_nested(ctx));
    return parse_block(st, inner);
  }
  case K::SemiColon: {
    // Copied before next() moves the stream on, as t refers to the peeked token.
    const Position pos = t.pos;
    tokens().next();
    return Stmt::noop(pos);
  }
  case K::Let:
  case K::Const: {
    const bool constant = t.token.is(K::Const);
    NestingContext inner = SELVOR_TRY(enter_nested(ctx));
    return parse_variable_declaration(st, inner, constant, false);
  }
  case K::If: {
    NestingContext inner = SELVOR_TRY(enter_nested(ctx));
    return parse_if(st, inner);
  }
  case K::Switch: {
    NestingContext inner = SELVOR_TRY(enter_nested(ctx));
    return parse_switch(st, inner);
  }
  case K::Do:
    if (loops) {
      NestingContext inner = SELVOR_TRY(enter_nested(ctx));
      return parse_do_loop(st, inner);
    }
    break;
  case K::While:
  case K::Loop:
    if (loops) {
      NestingContext inner = SELVOR_TRY(enter_nested(ctx));
      return parse_while_loop(st, inner);
    }
    break;
  case K::For:
    if (loops) {
      NestingContext inner = SELVOR_TRY(enter_nested(ctx));
      return parse_for_loop(st, inner);
    }
    break;
  case K::Fn:
    return parse_fn_definition(st, ctx, true);
  case K::Private:
    // private is consumed here, unlike the other keywords, because parse_fn_definition expects to
    // read fn first. It reports the error if something else follows.
    tokens().next();
    return parse_fn_definition(st, ctx, false);
  case K::Continue:
  case K::Break:
    if (loops)
      return parse_jump(st, ctx);
    break;
  case K::Return:
  case K::Throw:
    return parse_jump(st, ctx);
  case K::Try:
    // try, import and export get ctx as it is and enter their nesting levels themselves, whereas
    // the branches above pass a context that is already one level down.
    return parse_try(st, ctx);
  case K::Import:
    return parse_import(st, ctx);
  case K::Export:
    return parse_export(st, ctx);
  default:
    break;
  }
  NestingContext inner = SELVOR_TRY(enter_nested(ctx));
  return parse_expression_statement(st, inner);
}

Result<Stmt> Parser::parse_jump(CompileState &st, NestingContext ctx) {
  const TokenKind kind = tokens().peek().token.kind();
  const Position pos = ctx.pos;
  // continue takes no value and is handled before the shared path. It yields the same BreakLoop
  // kind as break, but with flags of 0.
  if (kind == K::Continue) {
    if (!ctx.has(ContextBit::LOOP))
      return std::unexpected(error_at(ParseErrorKindTag::LoopBreak, pos));
    tokens().next();
    return Stmt::jump(StmtKind::BreakLoop, nullptr, 0, pos);
  }
  if (kind == K::Break && !ctx.has(ContextBit::LOOP))
    return std::unexpected(error_at(ParseErrorKindTag::LoopBreak, pos));
  tokens().next();
  const Position value_pos = tokens().peek().pos;
  NestingContext inner = SELVOR_TRY(enter_nested(ctx));
  std::unique_ptr<Expr> value;
  // The value is optional, and the only way to find out is to try. For "return;" the expression
  // parser fails with the stream still at the semicolon, so the error is dropped and value stays
  // null. For "return 1 +;" tokens have been consumed, the position differs and the error is
  // passed on.
  Result<Expr> parsed = parse_expression(st, inner);
  if (parsed) {
    value = std::make_unique<Expr>(std::move(*parsed));
  } else {
    // Nothing consumed: a jump without a value.
    const TokenAt &now = tokens().peek();
    if (now.pos != value_pos || now.token.is(K::LexError))
      return std::unexpected(std::move(parsed.error()));
  }
  const StmtKind stmt_kind = kind == K::Break ? StmtKind::BreakLoop : StmtKind::Return;
  // Two statement kinds cover four keywords, and BREAK tells them apart: BreakLoop with it is
  // break and without it continue, Return with it is throw and without it return. Anything that
  // handles these kinds has to look at the flag.
  const std::uint8_t flags = (kind == K::Break || kind == K::Throw) ? AstFlags::BREAK : 0;
  return Stmt::jump(stmt_kind, std::move(value), flags, pos);
}

Result<Stmt> Parser::parse_block(CompileState &st, NestingContext ctx, bool brace_read) {
  Position start = ctx.pos;
  // When the caller has already read the brace, the block starts at ctx.pos, so the caller must
  // have set that to the right place.
  if (!brace_read) {
    TokenAt t = tokens().next();
    if (t.token.is(K::LexError))
      return std::unexpected(lex_error_of(t));
    if (!t.token.is(K::LeftBrace))
      return std::unexpected(missing_token("{", "to start a statement block", t.pos));
    start = t.pos;
  }
  NestingContext inner = SELVOR_TRY(enter_nested(ctx));
  auto block = std::make_unique<StmtBlock>();

  // In this mode the braces hold exactly one expression, with no semicolon after it. Declarations
  // cannot occur, so the frame bookkeeping further down is skipped.
  if (ctx.has(ContextBit::ONE_EXPRESSION)) {
    Stmt stmt = SELVOR_TRY(parse_expression_statement(st, inner));
    block->statements.push_back(std::move(stmt));
    TokenAt t = tokens().next();
    if (t.token.is(K::LexError))
      return std::unexpected(lex_error_of(t));
    if (!t.token.is(K::RightBrace))
      return std::unexpected(missing_token("}", "to terminate this block", t.pos));
    block->span = Span{start, t.pos};
    return Stmt::block(std::move(block));
  }

  const std::size_t saved_block_start = st.block_start;
  const std::size_t saved_imports = st.imports.size();
  // block_start marks where the variables of this block begin in the frame.
  // parse_variable_declaration uses it to tell a repeated let in the same block, which may reuse
  // the slot, from one that hides a variable further out. The outer value is saved because blocks
  // nest.
  st.block_start = st.frame.size();
  NestingContext stmt_ctx = inner;
  // Without GLOBAL, a function definition or an export inside the block is refused.
  stmt_ctx.context &= static_cast<std::uint8_t>(~(ContextBit::GLOBAL | ContextBit::ONE_EXPRESSION));
  Position end;
  for (;;) {
    const TokenAt &t = tokens().peek();
    if (t.token.is(K::RightBrace)) {
      end = t.pos;
      tokens().next();
      break;
    }
    if (t.token.is(K::Eof))
      return std::unexpected(missing_token("}", "to terminate this block", t.pos));
    Stmt stmt = SELVOR_TRY(parse_stmt(st, stmt_ctx));
    const bool self_terminated = stmt_is_self_terminated(stmt);
    if (!stmt.is(StmtKind::Noop))
      block->statements.push_back(std::move(stmt));
    const TokenAt &after = tokens().peek();
    if (after.token.is(K::RightBrace)) {
      end = after.pos;
      tokens().next();
      break;
    }
    if (after.token.is(K::SemiColon)) {
      tokens().next();
      continue;
    }
    if (self_terminated)
      continue;
    if (after.token.is(K::LexError))
      return std::unexpected(lex_error_of(after));
    return std::unexpected(missing_token(";", "to terminate this statement", after.pos));
  }
  // Drops the variables declared in this block. This must come before block_start is restored,
  // since the cut is made at the start of this block and not of the outer one. Nested blocks have
  // put the value back by now.
  st.frame.resize(st.block_start);
  st.block_start = saved_block_start;
  st.imports.resize(saved_imports);
  block->span = Span{start, end};
  return Stmt::block(std::move(block));
}

// Takes the whole Result so that a parse call can be wrapped directly and its error passes
// through. Any statement is turned into a block, which lets the if after an else be stored in
// branch like a braced body.
static Result<StmtBlock> block_of(Result<Stmt> stmt) {
  Stmt s = SELVOR_TRY(std::move(stmt));
  return stmt_into_block(std::move(s));
}

Result<Stmt> Parser::parse_if(CompileState &st, NestingContext ctx) {
  const Position pos = tokens().next().pos;
  NestingContext inner = SELVOR_TRY(enter_nested(ctx));
  // A brace here means that the condition is missing. It is caught before the expression parser
  // sees it, which might take the body for the condition.
  if (const TokenAt &t = tokens().peek(); t.token.is(K::LeftBrace))
    return std::unexpected(error_at(ParseErrorKindTag::ExprExpected, t.pos, "a boolean"));
  Expr cond0 = SELVOR_TRY(parse_expression(st, inner));
  Expr cond = SELVOR_TRY(require_boolean_condition(std::move(cond0)));
  SELVOR_TRY(reject_assignment_typo());
  auto flow = std::make_unique<FlowControl>();
  flow->expr = std::move(cond);
  flow->body = SELVOR_TRY(block_of(parse_block(st, inner)));
  if (eat(K::Else)) {
    if (tokens().peek().token.is(K::If)) {
      NestingContext else_ctx = inner;
      else_ctx.pos = tokens().peek().pos;
      flow->branch = SELVOR_TRY(block_of(parse_if(st, else_ctx)));
    } else {
      flow->branch = SELVOR_TRY(block_of(parse_block(st, inner)));
    }
  }
  return Stmt::flow(StmtKind::If, std::move(flow), 0, pos);
}

Result<Stmt> Parser::parse_do_loop(CompileState &st, NestingContext ctx) {
  const Position pos = tokens().next().pos;
  NestingContext inner = SELVOR_TRY(enter_nested(ctx));
  NestingContext body_ctx = inner;
  body_ctx.context |= ContextBit::LOOP;
  auto flow = std::make_unique<FlowControl>();
  // The body has its own context with LOOP set, while the condition is parsed later with inner. By
  // then the block has dropped its variables from the frame, so the condition cannot see what the
  // body declared.
  flow->body = SELVOR_TRY(block_of(parse_block(st, body_ctx)));
  TokenAt t = tokens().next();
  std::uint8_t options = 0;
  if (t.token.is(K::Until))
    options = AstFlags::NEGATED;
  else if (!t.token.is(K::While))
    return std::unexpected(missing_token("while", "for the do statement", t.pos));
  if (const TokenAt &b = tokens().peek(); b.token.is(K::LeftBrace))
    return std::unexpected(error_at(ParseErrorKindTag::ExprExpected, b.pos, "a boolean"));
  Expr cond0 = SELVOR_TRY(parse_expression(st, inner));
  flow->expr = SELVOR_TRY(require_boolean_condition(std::move(cond0)));
  SELVOR_TRY(reject_assignment_typo());
  return Stmt::flow(StmtKind::Do, std::move(flow), options, pos);
}

Result<Stmt> Parser::parse_while_loop(CompileState &st, NestingContext ctx) {
  NestingContext inner = SELVOR_TRY(enter_nested(ctx));
  TokenAt keyword = tokens().next();
  const Position pos = keyword.pos;
  auto flow = std::make_unique<FlowControl>();
  if (keyword.token.is(K::While)) {
    if (const TokenAt &b = tokens().peek(); b.token.is(K::LeftBrace))
      return std::unexpected(error_at(ParseErrorKindTag::ExprExpected, b.pos, "a boolean"));
    Expr cond0 = SELVOR_TRY(parse_expression(st, inner));
    flow->expr = SELVOR_TRY(require_boolean_condition(std::move(cond0)));
    SELVOR_TRY(reject_assignment_typo());
  } else {
    // loop shares the While kind with while. A unit expression without a position stands in for
    // the condition that it does not have.
    flow->expr = Expr::unit(Position::none());
  }
  NestingContext body_ctx = inner;
  body_ctx.pos = pos;
  body_ctx.context |= ContextBit::LOOP;
  flow->body = SELVOR_TRY(block_of(parse_block(st, body_ctx)));
  return Stmt::flow(StmtKind::While, std::move(flow), 0, pos);
}

Result<Stmt> Parser::parse_for_loop(CompileState &st, NestingContext ctx) {
  const Position pos = tokens().next().pos;
  NestingContext inner = SELVOR_TRY(enter_nested(ctx));
  auto loop = std::make_unique<ForLoop>();
  if (!eat(K::LeftParen)) {
    loop->var = SELVOR_TRY(parse_variable_name());
  } else {
    loop->var = SELVOR_TRY(parse_variable_name());
    if (const auto [ok, at] = eat_token_if(K::Comma); !ok)
      return std::unexpected(missing_token(",", "after the iteration variable name", at));
    loop->counter = SELVOR_TRY(parse_variable_name());
    // Both names would live in the same frame at once, so for (x, x) is refused. The first name is
    // the item and the second the counter.
    if (loop->counter.name == loop->var.name)
      return std::unexpected(error_at(ParseErrorKindTag::DuplicatedVariable, loop->counter.pos,
                                      loop->counter.name.str()));
    if (const auto [ok, at] = eat_token_if(K::RightParen); !ok)
      return std::unexpected(missing_token(")", "to close the iteration variable", at));
  }
  TokenAt in = tokens().next();
  if (in.token.is(K::LexError))
    return std::unexpected(lex_error_of(in));
  if (!in.token.is(K::In))
    return std::unexpected(missing_token("in", "after the iteration variable", in.pos));
  if (const TokenAt &b = tokens().peek(); b.token.is(K::LeftBrace))
    return std::unexpected(error_at(ParseErrorKindTag::ExprExpected, b.pos, "an iterable value"));
  // Parsed before the loop variables enter the frame, so in "for x in x" the second x is an outer
  // variable.
  Expr iterated = SELVOR_TRY(parse_expression(st, inner));
  // Literals that can be seen here not to be iterable are refused at once. For other kinds, such
  // as variables and calls, the type is not known yet.
  switch (iterated.kind()) {
  case ExprKind::BooleanConstant:
  case ExprKind::IntegerConstant:
  case ExprKind::FloatConstant:
  case ExprKind::CharConstant:
  case ExprKind::Map:
  case ExprKind::Unit:
    return std::unexpected(error_at(ParseErrorKindTag::MismatchedType,
                                    expr_start_position(iterated), "an iterable value",
                                    literal_kind_text(iterated)));
  default:
    break;
  }
  loop->flow.expr = std::move(iterated);
  const std::size_t frame_len = st.frame.size();
  // The counter goes in before the item, so at the start of the body the item is at distance 1 and
  // the counter at distance 2. Both lie below the block_start of the body, so a let of the same
  // name there makes a new entry.
  if (!loop->counter.name.empty())
    st.frame.push_back(FrameEntry{loop->counter.name, false, {}});
  st.frame.push_back(FrameEntry{loop->var.name, false, {}});
  NestingContext body_ctx = inner;
  body_ctx.context |= ContextBit::LOOP;
  loop->flow.body = SELVOR_TRY(block_of(parse_block(st, body_ctx)));
  st.frame.resize(frame_len);
  return Stmt::for_(std::move(loop), pos);
}

Result<Stmt> Parser::parse_variable_declaration(CompileState &st, NestingContext ctx, bool constant,
                                                bool exported) {
  TokenAt keyword = tokens().next();
  ctx.pos = keyword.pos;
  Ident name = SELVOR_TRY(parse_variable_name());
  // Without shadowing, a name already present anywhere in this frame is refused, even if it
  // belongs to an outer block.
  if (!ctx.allows(LangOptions::SHADOWING) &&
      std::ranges::any_of(st.frame, [&](const FrameEntry &e) { return e.name == name.name; }))
    return std::unexpected(error_at(ParseErrorKindTag::VariableExists, name.pos, name.name.str()));
  // The filter is asked before the initial value is parsed and before the new entry exists, so
  // shadows speaks of an earlier variable of that name.
  if (options().variable_definition_filter) {
    const bool shadows = find_declared(st, name.name).distance != 0;
    const VariableDefinitionAnswer answer = options().variable_definition_filter(
        VariableDefinition{name.name.view(), ctx.level, constant, shadows});
    if (answer.error)
      return std::unexpected(box_parse_error_kind(*answer.error, name.pos));
    if (!answer.allowed)
      return std::unexpected(
          error_at(ParseErrorKindTag::ForbiddenVariable, name.pos, name.name.str()));
  }
  Expr init = Expr::unit(Position::none());
  if (eat(K::Equals)) {
    NestingContext inner = SELVOR_TRY(enter_nested(ctx));
    init = SELVOR_TRY(parse_expression(st, inner));
  }
  auto decl = std::make_unique<VarDecl>();
  // Looked up after the initial value, so "let x = x + 1" still reads the older x. A repeated
  // declaration in the same block reuses its slot: with a frame of 3 and distance 1, slot is 2,
  // which qualifies if block_start is 2 or less. Distance 0 means not found and would put slot
  // past the end, so that test must come first. An entry with aliases is exported and is not
  // reused.
  const FoundVariable found = find_declared(st, name.name);
  const std::size_t slot = st.frame.size() - found.distance;
  if (found.distance != 0 && !found.crossed && slot >= st.block_start &&
      st.frame[slot].aliases.empty()) {
    st.frame[slot].read_only = constant;
    decl->index = found.distance;
  } else {
    st.frame.push_back(FrameEntry{name.name, constant, {}});
  }
  if (exported)
    st.frame[decl->index ? slot : st.frame.size() - 1].aliases.push_back(name.name);
  decl->name = std::move(name);
  decl->init = std::move(init);
  std::uint8_t options = constant ? AstFlags::CONSTANT : 0;
  if (exported)
    options |= AstFlags::EXPORTED;
  return Stmt::var(std::move(decl), options, keyword.pos);
}

Result<Stmt> Parser::parse_try(CompileState &st, NestingContext ctx) {
  NestingContext stmt_ctx = SELVOR_TRY(enter_nested(ctx));
  const Position pos = tokens().next().pos;
  NestingContext inner = SELVOR_TRY(enter_nested(stmt_ctx));
  auto flow = std::make_unique<FlowControl>();
  flow->body = SELVOR_TRY(block_of(parse_block(st, inner)));
  if (const auto [ok, at] = eat_token_if(K::Catch); !ok)
    return std::unexpected(missing_token("catch", "for the 'try' statement", at));
  bool pushed = false;
  flow->expr = Expr::unit(Position::none());
  if (eat(K::LeftParen)) {
    Ident var = SELVOR_TRY(parse_variable_name());
    if (const auto [ok, at] = eat_token_if(K::RightParen); !ok)
      return std::unexpected(missing_token(")", "to enclose the catch variable", at));
    // Pushed after the try body has been parsed, so the error variable is visible in the catch
    // block only. The block cuts the frame back to this entry, and the pop below then removes it.
    st.frame.push_back(FrameEntry{var.name, false, {}});
    pushed = true;
    auto ref = std::make_unique<VariableRef>();
    ref->name = var.name;
    flow->expr = Expr::variable(std::move(ref), 0, var.pos);
  }
  flow->branch = SELVOR_TRY(block_of(parse_block(st, inner)));
  if (pushed)
    st.frame.pop_back();
  return Stmt::flow(StmtKind::TryCatch, std::move(flow), 0, pos);
}

Result<Stmt> Parser::parse_import(CompileState &st, NestingContext ctx) {
  NestingContext stmt_ctx = SELVOR_TRY(enter_nested(ctx));
  const Position pos = tokens().next().pos;
  NestingContext inner = SELVOR_TRY(enter_nested(stmt_ctx));
  auto import = std::make_unique<ImportStmt>();
  import->path = SELVOR_TRY(parse_expression(st, inner));
  if (eat(K::As)) {
    import->alias = SELVOR_TRY(parse_variable_name());
  }
  // Added after the path is parsed, so the path cannot refer to its own alias. One entry is made
  // per import, with or without an alias, and parse_block counts on the list only growing until it
  // cuts it back.
  st.imports.push_back(import->alias.name);
  return Stmt::import(std::move(import), pos);
}

Result<Stmt> Parser::parse_export(CompileState &st, NestingContext ctx) {
  if (!ctx.has(ContextBit::GLOBAL))
    return std::unexpected(error_at(ParseErrorKindTag::WrongExport, ctx.pos));
  NestingContext stmt_ctx = SELVOR_TRY(enter_nested(ctx));
  const Position pos = tokens().next().pos;
  const TokenAt &t = tokens().peek();
  if (t.token.is(K::Let) || t.token.is(K::Const)) {
    const bool constant = t.token.is(K::Const);
    NestingContext inner = SELVOR_TRY(enter_nested(stmt_ctx));
    return parse_variable_declaration(st, inner, constant, true);
  }
  auto exp = std::make_unique<ExportStmt>();
  exp->name = SELVOR_TRY(parse_variable_name());
  if (eat(K::As)) {
    exp->alias = SELVOR_TRY(parse_variable_name());
  }
  const FoundVariable found = find_declared(st, exp->name.name);
  // An alias is recorded even when no "as" was given, and it is the presence of an entry that
  // matters. After "let x = 1; export x; let x = 2;" the second let finds a nonempty list and
  // takes a new slot, so it does not touch the exported variable.
  if (found.distance != 0 && !found.crossed)
    st.frame[st.frame.size() - found.distance].aliases.push_back(exp->alias.name);
  return Stmt::export_(std::move(exp), pos);
}

Result<Stmt> Parser::parse_fn_definition(CompileState &st, NestingContext ctx, bool is_public) {
  TokenAt fn = tokens().next();
  if (!fn.token.is(K::Fn))
    return std::unexpected(missing_token("fn", "following 'private'", fn.pos));
  if (!ctx.has(ContextBit::GLOBAL))
    return std::unexpected(error_at(ParseErrorKindTag::WrongFnDefinition, ctx.pos));
  // library_order also holds the anonymous functions parsed so far, so they count towards the
  // limit. With a limit of 2 and two entries, the next definition is refused.
  if (s_.library_order.size() >= options().functions_limit)
    return std::unexpected(error_at(ParseErrorKindTag::TooManyFunctions, fn.pos));

  CompileState body_st = st.child();
  NestingContext body_ctx;
  // Depth starts afresh at 1 under the function limit, however deep the definition stands. LOOP
  // and GLOBAL are left out on purpose of the new context, so the body can neither break an outer
  // loop nor define functions.
  body_ctx.level = 1;
  body_ctx.max_level = options().function_expr_depth_limit;
  body_ctx.pos = fn.pos;
  body_ctx.switches = static_cast<std::uint16_t>(options().language_options |
                                                 (ctx.switches & LangOptions::STRICT_VARIABLES));
  body_ctx.context =
      static_cast<std::uint8_t>(ContextBit::FUNCTION | (ctx.context & ContextBit::QUOTED_KEYS));

  auto def = std::make_shared<ScriptFnDef>();
  def->access = is_public ? FnAccess::Public : FnAccess::Private;
  {
    const TokenAt &t = tokens().peek();
    if (t.token.is(K::Identifier)) {
      // "type.name": look one token further only when an identifier stands here.
      TokenAt type = tokens().next();
      // An identifier may be either the type or the name, and only the token after it decides. It
      // has been consumed by then, so in the second case it is handed on as the name.
      if (tokens().peek().token.is(K::Period)) {
        tokens().next();
        def->this_type = ImmutableString(type.token.text());
        def->has_this_type = true;
      } else {
        // Not a type: this identifier is the function name.
        return parse_fn_rest(st, body_st, body_ctx, def, std::move(type), fn.pos);
      }
    } else if (t.token.is(K::StringConstant)) {
      TokenAt type = tokens().next();
      if (const auto [ok, at] = eat_token_if(K::Period); !ok)
        return std::unexpected(missing_token(".", "after the type name for 'this'", at));
      def->this_type = ImmutableString(type.token.text());
      def->has_this_type = true;
    }
    if (def->has_this_type) {
      // The script names are mapped to one spelling before script_fn_key hashes the type. So
      // int.foo() and "i64".foo() have the same key and count as duplicates.
      if (def->this_type == "int")
        def->this_type = "i64";
      else if (def->this_type == "float")
        def->this_type = "f64";
    }
  }
  return parse_fn_rest(st, body_st, body_ctx, def, tokens().next(), fn.pos);
}

} // namespace scrivel::parser
