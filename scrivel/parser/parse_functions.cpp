/*
 * Parses a named function from its name onward, and anonymous functions, and enters both in one
 * function library. Parameters go into the frame of a child compile state before the body is
 * parsed, so the body can find them as variables. A finished definition gets a key from its name,
 * parameter count and optional type of this, which decides whether it clashes with an earlier one.
 * An anonymous function that uses outer variables turns into a block that shares them and then
 * curries them onto the function pointer.
 */
#include "scrivel/ast/debug.h"
#include "scrivel/parser/parser_impl.h"
#include "scrivel/tokenizer/reserved_words.h"
#include "scrivel/types/keyed_hasher.h"

#include <fmt/format.h>

#include <algorithm>

namespace scrivel::parser {
namespace {

using K = TokenKind;

} // namespace

// Overloads are told apart by parameter count and by this type, so foo(a), foo(a, b) and
// i64.foo(a) are keyed separately. Only the number of parameters counts, not their names, so the
// list must be complete before this is called.
std::uint64_t script_fn_key(const ScriptFnDef &def) {
  std::uint64_t hash = function_call_hash(def.name, def.params.size());
  if (def.has_this_type) {
    KeyedHasher h;
    h.update('T');
    h.write_text(def.this_type);
    hash ^= h.finish();
  }
  return hash;
}

Result<Stmt> Parser::parse_fn_rest(CompileState &st, CompileState &body_st, NestingContext body_ctx,
                                   const std::shared_ptr<ScriptFnDef> &def, TokenAt name,
                                   Position fn_pos) {
  (void)st;
  if (name.token.is(K::Identifier) || name.token.is(K::Custom)) {
    if (!is_valid_function_name(name.token.text()))
      return std::unexpected(error_at(ParseErrorKindTag::FnMissingName, name.pos));
  } else if (name.token.is(K::Reserved)) {
    return std::unexpected(error_at(ParseErrorKindTag::Reserved, name.pos, name.token.text()));
  } else {
    return std::unexpected(error_at(ParseErrorKindTag::FnMissingName, name.pos));
  }
  def->name = intern(name.token.text());
  const std::string fn_name = name.token.text();

  // Parameters.
  const TokenAt &open = tokens().peek();
  if (open.token.is(K::Unit)) {
    tokens().next();
  } else if (open.token.is(K::LeftParen)) {
    tokens().next();
    if (!eat(K::RightParen)) {
      for (;;) {
        TokenAt t = tokens().next();
        // An empty list was dealt with above, so this is met only after a comma: (a, b, ) is
        // accepted.
        if (t.token.is(K::RightParen))
          break;
        if (t.token.is(K::Identifier)) {
          if (name_list_contains(&def->params, t.token.text()))
            return std::unexpected(
                error_at(ParseErrorKindTag::FnDuplicatedParam, t.pos, fn_name, t.token.text()));
          ImmutableString param(t.token.text());
          // The frame entry takes its copy of param before the next statement moves the string
          // away, so these two pushes cannot be swapped.
          body_st.frame.push_back(FrameEntry{param, false, {}});
          def->params.push_back(std::move(param));
        } else if (keyword_refused_as_parameter(t.token.kind())) {
          return std::unexpected(error_at(ParseErrorKindTag::VariableExpected, t.pos));
        } else if (t.token.is(K::Reserved)) {
          return std::unexpected(error_at(ParseErrorKindTag::Reserved, t.pos, t.token.text()));
        } else if (t.token.is(K::LexError)) {
          return std::unexpected(lex_error_of(t));
        } else {
          return std::unexpected(missing_token(
              ")", "to close the parameters list of function '" + fn_name + "'", t.pos));
        }
        TokenAt sep = tokens().next();
        if (sep.token.is(K::RightParen))
          break;
        if (sep.token.is(K::Comma))
          continue;
        if (sep.token.is(K::LexError))
          return std::unexpected(lex_error_of(sep));
        return std::unexpected(missing_token(
            ",", "to separate the parameters of function '" + fn_name + "'", sep.pos));
      }
    }
  } else {
    return std::unexpected(error_at(ParseErrorKindTag::FnMissingParams, open.pos, fn_name));
  }

  // Body.
  if (const TokenAt &b = tokens().peek(); !b.token.is(K::LeftBrace))
    return std::unexpected(error_at(ParseErrorKindTag::FnMissingBody, b.pos, fn_name));
  Stmt body = SELVOR_TRY(parse_block(body_st, body_ctx));
  def->body = std::move(body.block());
  // The key needs the full parameter list, and registering waits until the body has parsed, so a
  // function with a broken body leaves no entry of its own. An equal key is an error here, whereas
  // parse_closure replaces the older entry.
  def->hash = script_fn_key(*def);
  if (s_.library.contains(def->hash))
    return std::unexpected(error_at(ParseErrorKindTag::FnDuplicatedDefinition, fn_pos, fn_name, {},
                                    def->params.size()));
  s_.library.emplace(def->hash, def);
  s_.library_order.push_back(def);
  s_.function_names.emplace(def->name.view());
  return Stmt::noop(fn_pos);
}

Result<Expr> Parser::parse_closure(CompileState &st, NestingContext ctx, bool skip_params) {
  CompileState body_st = st.child();
  std::vector<ImmutableString> params;
  if (!skip_params) {
    TokenAt open = tokens().next();
    if (open.token.is(K::Pipe) && eat(K::Pipe)) {
      // "| |": no parameters.
    } else if (open.token.is(K::Pipe)) {
      for (;;) {
        TokenAt t = tokens().next();
        if (t.token.is(K::Pipe))
          break;
        if (t.token.is(K::Identifier)) {
          if (name_list_contains(&params, t.token.text()))
            return std::unexpected(
                error_at(ParseErrorKindTag::FnDuplicatedParam, t.pos, "", t.token.text()));
          ImmutableString param = intern(t.token.text());
          body_st.frame.push_back(FrameEntry{param, false, {}});
          params.push_back(std::move(param));
          TokenAt sep = tokens().next();
          if (sep.token.is(K::Comma))
            continue;
          if (sep.token.is(K::Pipe))
            break;
          if (sep.token.is(K::LexError))
            return std::unexpected(lex_error_of(sep));
          return std::unexpected(
              missing_token(",", "to separate the parameters of anonymous function", sep.pos));
        }
        if (keyword_refused_as_parameter(t.token.kind()))
          return std::unexpected(error_at(ParseErrorKindTag::VariableExpected, t.pos));
        if (t.token.is(K::Reserved))
          return std::unexpected(error_at(ParseErrorKindTag::Reserved, t.pos, t.token.text()));
        if (t.token.is(K::LexError))
          return std::unexpected(lex_error_of(t));
        return std::unexpected(missing_token(
            "|", "to close the parameters list of anonymous function or closure", t.pos));
      }
    }
  }

  // Called for its depth check alone. The body context is filled in by hand, so GLOBAL and LOOP do
  // not carry over: a break in the body of an anonymous function cannot refer to a loop around
  // that function.
  NestingContext nested = SELVOR_TRY(enter_nested(ctx));
  (void)nested;
  NestingContext body_ctx;
  body_ctx.level = ctx.level + 1;
  body_ctx.max_level = ctx.max_level;
  body_ctx.pos = ctx.pos;
  // Strict variables is switched off inside the body because an unknown name there may be a
  // capture. The check is made up for below, when each captured name is looked up in the enclosing
  // state.
  body_ctx.switches = static_cast<std::uint16_t>(options().language_options &
                                                 ~LangOptions::STRICT_VARIABLES & 0x37f);
  body_ctx.context = static_cast<std::uint8_t>(
      ContextBit::FUNCTION | ContextBit::CLOSURE |
      (ctx.context & (ContextBit::ONE_EXPRESSION | ContextBit::QUOTED_KEYS)));
  Stmt body = SELVOR_TRY(parse_stmt(body_st, body_ctx));

  std::vector<Ident> captures = std::move(body_st.captured);
  auto def = std::make_shared<ScriptFnDef>();
  // Captures come before the written parameters because curry supplies the leading arguments. With
  // an outer x, |a| x + a becomes a function of (x, a); currying x leaves a function that is
  // called with a alone.
  for (const Ident &c : captures)
    def->params.push_back(c.name);
  for (ImmutableString &p : params)
    def->params.push_back(std::move(p));
  KeyedHasher h;
  for (const ImmutableString &p : def->params)
    h.write_text(p);
  // The body statement as written, with its kind and span: two empty bodies at different
  // places get different names.
  hash_stmt(body, h);
  def->body = stmt_into_block(std::move(body));
  def->name = intern(fmt::format("anon${:016x}", h.finish()));

  for (const Ident &c : captures) {
    const auto [distance, fn_name] = note_variable_access(st, c.name, c.pos);
    // Distance 0 means that st has no such variable. Inside another closure the test is left out,
    // since st is then itself the state of a closure body and the name may come from further out.
    if (!ctx.has(ContextBit::CLOSURE) && !fn_name && distance == 0 &&
        ctx.allows(LangOptions::STRICT_VARIABLES) && !is_external_constant(c.name))
      return std::unexpected(error_at(ParseErrorKindTag::VariableUndefined, c.pos, c.name.str()));
  }

  def->hash = script_fn_key(*def);
  // The name is built from a hash of parameters and body, so the same closure parsed again meets
  // its own key and replaces the old entry. library_order must be cleaned first, as it->second is
  // gone once the map entry is erased.
  if (auto it = s_.library.find(def->hash); it != s_.library.end()) {
    std::erase(s_.library_order, it->second);
    s_.library.erase(it);
  }
  s_.library.emplace(def->hash, def);
  s_.library_order.push_back(def);
  s_.function_names.emplace(def->name.view());

  Expr fn_ptr = Expr::fn_ptr_constant(def, ctx.pos);
  if (captures.empty())
    return fn_ptr;

  ExprList args;
  args.push_back(std::move(fn_ptr));
  auto share = std::make_unique<ShareList>();
  for (const Ident &c : captures) {
    const auto [distance, fn_name] = note_variable_access(st, c.name, c.pos);
    auto ref = std::make_unique<VariableRef>();
    ref->name = c.name;
    ref->index = distance;
    // The short form holds distances 1 to 255 only. A distance of 300 gives 0 here and is found
    // through ref->index instead.
    const std::uint8_t short_index =
        (distance >= 1 && distance <= 255 && !fn_name) ? static_cast<std::uint8_t>(distance) : 0;
    args.push_back(Expr::variable(std::move(ref), short_index, c.pos));
    share->push_back(ShareEntry{c, note_variable_access(st, c.name, c.pos).first});
  }
  auto curry = std::make_unique<FnCallExpr>();
  curry->name = ImmutableString("curry");
  // The count includes the function pointer, so one capture means curry with 2 arguments. It has
  // to be read before args is moved in the next line.
  curry->hash = CallHashes::from_native(function_call_hash("curry", args.size()));
  curry->args = std::move(args);
  auto block = std::make_unique<StmtBlock>();
  block->statements.push_back(Stmt::share(std::move(share)));
  block->statements.push_back(Stmt::expr(Expr::fn_call(std::move(curry), ctx.pos)));
  block->span = Span{ctx.pos, Position::none()};
  return Expr::stmt_block(std::move(block));
}

} // namespace scrivel::parser
