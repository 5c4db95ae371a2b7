#pragma once

// Internal to the parser: the compile state, the nesting context and the parse routines.

#include "base/try.h"
#include "scrivel/ast/nodes.h"
#include "scrivel/ast/queries.h"
#include "scrivel/ast/script_fn_def.h"
#include "scrivel/parser/custom_syntax.h"
#include "scrivel/parser/parse_error.h"
#include "scrivel/parser/parse_options.h"
#include "scrivel/tokenizer/token_stream.h"
#include "scrivel/types/string_interner.h"

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace scrivel::parser {

template <class T> using Result = std::expected<T, ParseError>;

// Context bits of a nesting context.
namespace ContextBit {
inline constexpr std::uint8_t GLOBAL = 0x01;
inline constexpr std::uint8_t FUNCTION = 0x02;
inline constexpr std::uint8_t CLOSURE = 0x04;
inline constexpr std::uint8_t LOOP = 0x08;
inline constexpr std::uint8_t ONE_EXPRESSION = 0x10;
inline constexpr std::uint8_t QUOTED_KEYS = 0x20;
} // namespace ContextBit

// Ceiling on nesting when the engine sets no limit: parsing, evaluating and dropping a tree
// recurse once per level, and no script may exhaust the stack.
inline constexpr std::uint64_t hard_nesting_limit = 256;
// Operators of one flat chain (a + b + c ...) deepen the nesting by one per this many.
inline constexpr std::size_t flat_chain_operators_per_level = 8;

inline constexpr std::string_view barrier_name = "$ BARRIER $";

struct NestingContext {
  std::uint64_t level = 0;
  std::uint64_t max_level = 0;
  Position pos;
  std::uint16_t switches = 0;
  std::uint8_t context = 0;

  bool has(std::uint8_t bit) const { return context & bit; }
  bool allows(std::uint16_t sw) const { return switches & sw; }
};

struct FrameEntry {
  ImmutableString name;
  bool read_only = false;
  std::vector<ImmutableString> aliases;
};

struct FoundVariable {
  std::size_t distance = 0;
  bool crossed = false;
};

// What every compile state of one compilation shares.
struct Shared {
  TokenStream *tokens;
  const ParseOptions *options;
  std::unordered_map<std::uint64_t, std::shared_ptr<ScriptFnDef>> library;
  std::vector<std::shared_ptr<ScriptFnDef>> library_order;
  // Names of the functions defined so far, for the variable checks: every closure asks about
  // each name it reads, so a scan of the library would grow with the script squared. Owned
  // texts: a replaced definition takes its name's storage with it.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept {
      return std::hash<std::string_view>{}(s);
    }
  };
  std::unordered_set<std::string, NameHash, std::equal_to<>> function_names;
};

using TokenFilter = bool (*)(const Token &);
inline bool accept_all_tokens(const Token &) { return true; }

struct CompileState {
  Shared *shared;
  TokenFilter expression_filter = accept_all_tokens;
  std::vector<FrameEntry> frame;
  std::vector<Ident> captured;
  std::vector<ImmutableString> imports;
  std::vector<ImmutableString> outer_imports;
  std::size_t block_start = 0;
  bool capture_on = true;

  // A body's compile state: shares the stream and library, starts with an empty frame.
  CompileState child() const;
};

// Whether a name is on a list, byte for byte; no list contains nothing.
bool name_list_contains(const std::vector<ImmutableString> *names, std::string_view name);

class Parser {
public:
  explicit Parser(Shared &shared) : s_(shared) {}

  // Compile entries.
  Result<StmtList> parse_global(CompileState &st);
  Result<Expr> parse_single_expression(CompileState &st);
  NestingContext global_context() const;

  // Statements.
  Result<Stmt> parse_stmt(CompileState &st, NestingContext ctx);
  Result<Stmt> parse_block(CompileState &st, NestingContext ctx, bool brace_read = false);
  Result<Stmt> parse_if(CompileState &st, NestingContext ctx);
  Result<Stmt> parse_do_loop(CompileState &st, NestingContext ctx);
  Result<Stmt> parse_for_loop(CompileState &st, NestingContext ctx);
  Result<Stmt> parse_while_loop(CompileState &st, NestingContext ctx);
  Result<Stmt> parse_variable_declaration(CompileState &st, NestingContext ctx, bool constant,
                                          bool exported);
  Result<Stmt> parse_fn_definition(CompileState &st, NestingContext ctx, bool is_public);
  Result<Stmt> parse_fn_rest(CompileState &st, CompileState &body_st, NestingContext body_ctx,
                             const std::shared_ptr<ScriptFnDef> &def, TokenAt name,
                             Position fn_pos);
  Result<Stmt> parse_expression_statement(CompileState &st, NestingContext ctx);
  Result<Stmt> parse_switch(CompileState &st, NestingContext ctx);
  Result<Stmt> parse_try(CompileState &st, NestingContext ctx);
  Result<Stmt> parse_import(CompileState &st, NestingContext ctx);
  Result<Stmt> parse_export(CompileState &st, NestingContext ctx);
  Result<Stmt> parse_jump(CompileState &st, NestingContext ctx);

  // Expressions.
  Result<Expr> parse_expression(CompileState &st, NestingContext ctx);
  Result<Expr> parse_unary_operand(CompileState &st, NestingContext ctx);
  Result<Expr> parse_primary(CompileState &st, NestingContext ctx, std::uint8_t mode);
  Result<Expr> parse_postfix(CompileState &st, NestingContext ctx, Expr term);
  Result<Expr> parse_binary_chain(CompileState &st, NestingContext ctx, std::uint8_t parent,
                                  Expr lhs);
  Result<Expr> parse_fn_call_args(CompileState &st, NestingContext ctx, ImmutableString name,
                                  bool no_args, bool capture, Namespace ns);
  Result<Expr> parse_index_chain(CompileState &st, NestingContext ctx, Expr lhs, std::uint8_t flags,
                                 bool check);
  Result<Expr> parse_map_literal(CompileState &st, NestingContext ctx);
  Result<Expr> parse_array_literal(CompileState &st, NestingContext ctx);
  Result<Expr> parse_interpolated(CompileState &st, NestingContext ctx);
  Result<Expr> parse_closure(CompileState &st, NestingContext ctx, bool skip_params);
  Result<Expr> parse_custom_syntax(CompileState &st, NestingContext ctx, const ImmutableString &key,
                                   const CustomSyntaxEntry &syntax);

  // Services.
  Result<NestingContext> enter_nested(const NestingContext &ctx) const;
  static FoundVariable find_declared(const CompileState &st, std::string_view name);
  // (index, is_function_name)
  std::pair<std::size_t, bool> note_variable_access(CompileState &st, const ImmutableString &name,
                                                    Position pos);
  bool is_function_name(std::string_view name) const;
  bool eat(TokenKind kind);
  std::pair<bool, Position> eat_token_if(TokenKind kind);
  Result<Ident> parse_variable_name();
  Result<void> reject_assignment_typo();
  Result<Expr> require_boolean_condition(Expr expr);
  Result<Expr> build_dot_chain(Expr lhs, Expr rhs, std::uint8_t term_flags, std::uint8_t op_flags,
                               Position op_pos);
  Result<void> resolve_namespace(const CompileState &st, const NestingContext &ctx,
                                 Namespace &ns) const;
  bool is_external_constant(std::string_view name) const;

  TokenStream &tokens() { return *s_.tokens; }
  const ParseOptions &options() const { return *s_.options; }
  ImmutableString intern(std::string_view text) const {
    return options().interner ? options().interner->intern(text) : ImmutableString(text);
  }
  ImmutableString intern_immutable(ImmutableString text) const {
    return options().interner ? options().interner->intern_immutable(std::move(text)) : text;
  }
  Shared &shared() { return s_; }

private:
  Shared &s_;
};

// Errors.
ParseError error_at(ParseErrorKindTag tag, Position pos, std::string text = {},
                    std::string text2 = {}, std::uint64_t count = 0);
ParseError missing_token(std::string_view token, std::string description, Position pos);
ParseError bad_input(LexError error, Position pos);
// The error a LexError token stands for.
ParseError lex_error_of(const TokenAt &t);
bool is_valid_function_name(std::string_view name);
// Keywords that stand where a parameter name is expected: "Expecting name of a variable".
bool keyword_refused_as_parameter(TokenKind kind);
// The library key of a script function.
std::uint64_t script_fn_key(const ScriptFnDef &def);
// "a number", "a string", ... for a literal kind; empty for a non-literal.
std::string literal_kind_text(const Expr &expr);
Expr make_operator_call(std::string_view name, TokenKind op, ExprList args, Position pos,
                        bool script_callable);

} // namespace scrivel::parser
