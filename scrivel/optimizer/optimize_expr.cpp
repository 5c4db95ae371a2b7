#include "scrivel/optimizer/optimizer_impl.h"
#include "scrivel/tokenizer/lexer.h"
#include "scrivel/tokenizer/reserved_words.h"
#include "scrivel/types/dynamic.h"
#include "scrivel/types/script_map.h"

#include <algorithm>

namespace scrivel::optimizer {
namespace {

bool is_literal(const Expr &e) {
  switch (e.kind()) {
  case ExprKind::BooleanConstant:
  case ExprKind::IntegerConstant:
  case ExprKind::FloatConstant:
  case ExprKind::CharConstant:
  case ExprKind::StringConstant:
  case ExprKind::Unit:
    return true;
  default:
    return false;
  }
}

// The type name of a literal's value.
std::optional<std::string> type_name_of(const Expr &e) {
  switch (e.kind()) {
  case ExprKind::Unit:
    return "()";
  case ExprKind::BooleanConstant:
    return "bool";
  case ExprKind::IntegerConstant:
    return "i64";
  case ExprKind::FloatConstant:
    return "f64";
  case ExprKind::CharConstant:
    return "char";
  case ExprKind::StringConstant:
  case ExprKind::InterpolatedString:
    return "string";
  case ExprKind::Array:
    return "array";
  case ExprKind::Map:
    return "map";
  case ExprKind::ValueConstant:
    if (e.constant_fn_def())
      return "Fn";
    return std::nullopt;
  default:
    return std::nullopt;
  }
}

std::string display_name(const Context &ctx, const std::string &type) {
  return ctx.hooks.type_display_name ? ctx.hooks.type_display_name(type) : type;
}

std::vector<char32_t> chars_of(std::string_view text) {
  std::vector<char32_t> out;
  LexerInput in(text);
  while (std::optional<char32_t> c = in.next_char())
    out.push_back(*c);
  return out;
}

// A constant to put in place of a variable: closures keep their definition, so a function
// pointer constant survives substitution as itself.
Expr substitute(Expr value, Position pos) { return constant_at(std::move(value), pos); }

const Expr *map_entry(const MapLiteral &map, std::string_view key) {
  const Expr *found = nullptr;
  for (const auto &[k, v] : map.entries)
    if (k.name == key)
      found = &v;
  return found;
}

bool all_values_pure(const MapLiteral &map) {
  return std::ranges::all_of(map.entries, [](const auto &e) { return expr_is_pure(e.second); });
}

// A part written as ${...} reports a text too long, and calls to_string, at its brace at every
// level: its expression is optimized inside the block, and only a value that cannot fail
// itself takes the block's place, at that brace.
void optimize_interpolated_part(Expr &part, Context &ctx) {
  if (!part.is(ExprKind::Stmt) || part.block().empty()) {
    optimize_expr(part, ctx);
    return;
  }
  StmtBlock &b = part.block();
  const Position brace = b.span.start;
  if (b.size() != 1 || !b.statements[0].is(StmtKind::Expr)) {
    optimize_stmt_block(b.statements, ctx, true, true, false);
    if (b.empty()) {
      part = Expr::unit(brace);
      ctx.changed = true;
    }
    return;
  }
  Expr &inner = b.statements[0].expr();
  optimize_expr(inner, ctx);
  if (is_literal(inner) || inner.is(ExprKind::ValueConstant)) {
    Expr value = std::move(inner);
    part = constant_at(std::move(value), brace);
    ctx.changed = true;
  }
}

void optimize_interpolated(Expr &e, Context &ctx) {
  if (e.list().empty()) {
    e = Expr::string(ImmutableString(), e.pos());
    ctx.changed = true;
    return;
  }
  // A script's own to_string writes every part that is not a string, unit included, when the
  // script runs; only the parts that are strings can then be joined here. An array or map part
  // is left to the run, whose display of the value it builds is the text.
  const bool script_texts = ctx.lib_has_script_fn("to_string", 1);
  if (std::ranges::all_of(e.list(), [&](const Expr &p) {
        return script_texts ? p.is(ExprKind::StringConstant) : literal_display_text(p).has_value();
      })) {
    std::string text;
    for (const Expr &p : e.list())
      text += *literal_display_text(p);
    const std::uint64_t limit = ctx.hooks.string_size_limit;
    if (!limit || text.size() <= limit) {
      e = Expr::string(ImmutableString(text), e.pos());
      ctx.changed = true;
      return;
    }
  }
  ExprList &parts = e.list_mut();
  for (Expr &p : parts)
    optimize_interpolated_part(p, ctx);
  // Under a limit, two texts are joined only when every part up to them is a known text and
  // the whole stays within the limit; otherwise the run may stop between them.
  auto may_join = [&](std::size_t i) {
    const std::uint64_t limit = ctx.hooks.string_size_limit;
    if (!limit)
      return true;
    std::uint64_t size = 0;
    for (std::size_t j = 0; j <= i + 1; ++j) {
      if (!parts[j].is(ExprKind::StringConstant))
        return false;
      size += parts[j].string_value().size();
    }
    return size <= limit;
  };
  std::size_t i = 0;
  while (i + 1 < parts.size()) {
    Expr &c = parts[i];
    Expr &n = parts[i + 1];
    auto is_empty_string = [](const Expr &x) {
      return x.is(ExprKind::StringConstant) && x.string_value().empty();
    };
    if (c.is(ExprKind::StringConstant) && n.is(ExprKind::StringConstant) && may_join(i)) {
      c = Expr::string(ImmutableString(c.string_value().str() + n.string_value().str()), c.pos());
      parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    } else if ((n.is(ExprKind::Unit) && !script_texts) || is_empty_string(n)) {
      parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    } else if ((c.is(ExprKind::Unit) && !script_texts) || is_empty_string(c)) {
      parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
      continue;
    }
    ctx.changed = true;
  }
}

void optimize_block_expr(Expr &e, Context &ctx) {
  StmtBlock &b = e.block();
  if (b.empty()) {
    e = Expr::unit(b.span.start);
    ctx.changed = true;
    return;
  }
  if (b.size() == 1 && b.statements[0].is(StmtKind::Expr)) {
    Expr inner = std::move(b.statements[0].expr());
    optimize_expr(inner, ctx);
    e = std::move(inner);
    ctx.changed = true;
    return;
  }
  optimize_stmt_block(b.statements, ctx, true, true, false);
  if (b.size() == 1 && b.statements[0].is(StmtKind::Expr)) {
    Expr inner = std::move(b.statements[0].expr());
    e = std::move(inner);
    ctx.changed = true;
  } else if (b.empty()) {
    e = Expr::unit(b.span.start);
    ctx.changed = true;
  }
}

// The entry under key of a value constant that holds a map, or unit for a missing key, at pos;
// none for another constant. A shared entry is read at run time, as the caller's are.
std::optional<Expr> value_map_entry(const Expr &constant, std::string_view key, Position pos) {
  if (!constant.is(ExprKind::ValueConstant) || !constant.constant_value())
    return std::nullopt;
  const Dynamic &value = *constant.constant_value();
  const Dynamic *map = value.is(Kind::map) ? &value : value.peek_shared();
  if (!map || !map->is(Kind::map))
    return std::nullopt;
  const Dynamic *entry = map->as_map().find(key);
  if (entry && entry->is(Kind::shared))
    return std::nullopt;
  return optional_value_to_expr(entry ? std::optional<Dynamic>(entry->clone()) : std::nullopt, pos,
                                pos);
}

// A property of a read-only map the caller passed in: its entry, or unit when it has none, at
// the variable's place, as a known map's entry is.
bool fold_outer_map_entry(Expr &e, const Context &ctx, std::string_view key) {
  const Expr &lhs = e.binary().lhs;
  if (!lhs.is(ExprKind::Variable) || !lhs.variable().ns.empty() || !ctx.substitute)
    return false;
  const Dynamic *map = ctx.outer_value(lhs.variable().name);
  if (!map || !map->is(Kind::map))
    return false;
  const Dynamic *entry = map->as_map().find(key);
  if (entry && entry->is(Kind::shared))
    return false;
  const Position at = lhs.pos();
  e = optional_value_to_expr(entry ? std::optional<Dynamic>(entry->clone()) : std::nullopt, at, at);
  return true;
}

// Returns true when the node was replaced.
bool fold_dot(Expr &e, Context &ctx) {
  BinaryExpr &b = e.binary();
  Expr &lhs = b.lhs;
  Expr &rhs = b.rhs;
  if (lhs.is(ExprKind::Map) && rhs.is(ExprKind::Property) && all_values_pure(lhs.map())) {
    const Position pos = lhs.pos();
    const Expr *v = map_entry(lhs.map(), rhs.property().name);
    Expr value = v ? v->clone() : Expr::unit(pos);
    e = constant_at(std::move(value), pos);
    return true;
  }
  if (lhs.is(ExprKind::Variable) && lhs.variable().ns.empty() && rhs.is(ExprKind::Property) &&
      ctx.substitute) {
    std::optional<Expr> known = ctx.find_constant(lhs.variable().name);
    if (known && known->is(ExprKind::Map) && expr_is_constant(*known)) {
      const Position pos = lhs.pos();
      const Expr *v = map_entry(known->map(), rhs.property().name);
      Expr value = v ? v->clone() : Expr::unit(pos);
      e = constant_at(std::move(value), pos);
      return true;
    }
    if (known) {
      if (std::optional<Expr> entry = value_map_entry(*known, rhs.property().name, lhs.pos())) {
        e = std::move(*entry);
        return true;
      }
    }
    return fold_outer_map_entry(e, ctx, rhs.property().name);
  }
  if (expr_is_constant(lhs) && rhs.is(ExprKind::MethodCall) && rhs.call().args.empty()) {
    const Position pos = rhs.pos();
    if (rhs.call().name == "type_of") {
      if (const std::optional<std::string> type = type_name_of(lhs)) {
        e = Expr::string(ImmutableString(display_name(ctx, *type)), pos);
        return true;
      }
    } else if (rhs.call().name == "is_shared") {
      e = Expr::boolean(false, pos);
      return true;
    }
  }
  return false;
}

bool fold_index(Expr &e, Context &ctx) {
  BinaryExpr &b = e.binary();
  Expr &lhs = b.lhs;
  Expr &rhs = b.rhs;
  const Position pos = lhs.pos();
  if (rhs.is(ExprKind::StringConstant)) {
    if (std::optional<Expr> entry = value_map_entry(lhs, rhs.string_value().view(), pos)) {
      e = std::move(*entry);
      return true;
    }
  }
  if (lhs.is(ExprKind::IntegerConstant) && rhs.is(ExprKind::IntegerConstant)) {
    const std::int64_t i = rhs.int_value();
    if (i >= -64 && i <= 63) {
      const int bit = static_cast<int>(i < 0 ? 64 + i : i);
      e = Expr::boolean((static_cast<std::uint64_t>(lhs.int_value()) >> bit) & 1, pos);
      return true;
    }
    return false;
  }
  if (lhs.is(ExprKind::StringConstant) && rhs.is(ExprKind::IntegerConstant)) {
    const std::vector<char32_t> chars = chars_of(lhs.string_value());
    const auto n = static_cast<std::int64_t>(chars.size());
    const std::int64_t i = rhs.int_value();
    if (i >= -n && i < n) {
      e = Expr::character(chars[static_cast<std::size_t>(i < 0 ? n + i : i)], pos);
      return true;
    }
    return false;
  }
  if (lhs.is(ExprKind::Array) && rhs.is(ExprKind::IntegerConstant) &&
      std::ranges::all_of(lhs.list(), expr_is_pure)) {
    const auto n = static_cast<std::int64_t>(lhs.list().size());
    const std::int64_t i = rhs.int_value();
    if (i >= -n && i < n) {
      Expr item = std::move(lhs.list_mut()[static_cast<std::size_t>(i < 0 ? n + i : i)]);
      e = constant_at(std::move(item), pos);
      return true;
    }
    return false;
  }
  if (lhs.is(ExprKind::Map) && rhs.is(ExprKind::StringConstant) && all_values_pure(lhs.map())) {
    const Expr *v = map_entry(lhs.map(), rhs.string_value());
    Expr value = v ? v->clone() : Expr::unit(pos);
    e = constant_at(std::move(value), pos);
    return true;
  }
  if (lhs.is(ExprKind::Variable) && lhs.variable().ns.empty() && rhs.is(ExprKind::StringConstant) &&
      ctx.substitute) {
    std::optional<Expr> known = ctx.find_constant(lhs.variable().name);
    if (known && known->is(ExprKind::Map) && expr_is_constant(*known)) {
      const Expr *v = map_entry(known->map(), rhs.string_value());
      Expr value = v ? v->clone() : Expr::unit(pos);
      e = constant_at(std::move(value), pos);
      return true;
    }
    if (known) {
      if (std::optional<Expr> entry = value_map_entry(*known, rhs.string_value().view(), pos)) {
        e = std::move(*entry);
        return true;
      }
    }
    return fold_outer_map_entry(e, ctx, rhs.string_value().view());
  }
  return false;
}

// `fold` is off for the place an assignment writes to: folded into the constant it reads, it
// would no longer name the variable that the refusal to write it names.
void optimize_chain(Expr &top, Context &ctx, bool fold) {
  Expr *e = &top;
  bool inside = !fold;
  for (;;) {
    if (!e->is(ExprKind::Dot) && !e->is(ExprKind::Index)) {
      if (inside && !e->is(ExprKind::Property))
        optimize_expr(*e, ctx);
      return;
    }
    BinaryExpr &b = e->binary();
    if ((e->extra() & AstFlags::NEGATED) && b.lhs.is(ExprKind::Unit)) {
      Expr unit = std::move(b.lhs);
      *e = std::move(unit);
      ctx.changed = true;
      return;
    }
    if (!inside) {
      if ((e->is(ExprKind::Dot) ? fold_dot(*e, ctx) : fold_index(*e, ctx))) {
        ctx.changed = true;
        return;
      }
    }
    if (!b.lhs.is(ExprKind::Variable) && !b.lhs.is(ExprKind::ThisPtr) &&
        !b.lhs.is(ExprKind::Property))
      optimize_expr(b.lhs, ctx);
    inside = true;
    e = &b.rhs;
  }
}

void optimize_logical(Expr &e, Context &ctx) {
  const ExprKind kind = e.kind();
  ExprList &ops = e.list_mut();
  const Position pos = e.pos();
  if (kind == ExprKind::Coalesce) {
    for (std::size_t i = 0; i < ops.size();) {
      if (ops[i].is(ExprKind::Unit)) {
        ops.erase(ops.begin() + static_cast<std::ptrdiff_t>(i));
        ctx.changed = true;
        continue;
      }
      if (expr_is_constant(ops[i])) {
        if (i + 1 < ops.size()) {
          ops.erase(ops.begin() + static_cast<std::ptrdiff_t>(i) + 1, ops.end());
          ctx.changed = true;
        }
        break;
      }
      optimize_expr(ops[i], ctx);
      ++i;
    }
    if (ops.empty()) {
      e = Expr::unit(pos);
      ctx.changed = true;
    } else if (ops.size() == 1) {
      Expr only = std::move(ops[0]);
      e = std::move(only);
      ctx.changed = true;
    }
    return;
  }
  // And drops true and stops at false; Or mirrors it.
  const bool neutral = kind == ExprKind::And;
  for (std::size_t i = 0; i < ops.size();) {
    Expr &op = ops[i];
    if (op.is(ExprKind::BooleanConstant) && op.bool_value() == neutral) {
      ops.erase(ops.begin() + static_cast<std::ptrdiff_t>(i));
      ctx.changed = true;
      continue;
    }
    if (op.is(ExprKind::BooleanConstant)) {
      if (i + 1 < ops.size()) {
        ops.erase(ops.begin() + static_cast<std::ptrdiff_t>(i) + 1, ops.end());
        ctx.changed = true;
      }
      if (std::all_of(ops.begin(), ops.begin() + static_cast<std::ptrdiff_t>(i), expr_is_pure)) {
        e = Expr::boolean(!neutral, op.pos());
        ctx.changed = true;
        return;
      }
      break;
    }
    optimize_expr(op, ctx);
    ++i;
  }
  if (ops.empty()) {
    e = Expr::boolean(neutral, pos);
    ctx.changed = true;
  } else if (ops.size() == 1) {
    Expr only = std::move(ops[0]);
    e = std::move(only);
    ctx.changed = true;
  }
}

void optimize_args(FnCallExpr &call, Context &ctx) {
  for (Expr &a : call.args)
    optimize_expr(a, ctx);
}

void optimize_call(Expr &e, Context &ctx) {
  FnCallExpr &call = e.call();
  const Position pos = e.pos();
  const std::string_view name = call.name;
  if (name == "!" && call.args.size() == 1 && call.args[0].is(ExprKind::BooleanConstant)) {
    const Position at = call.args[0].pos();
    e = Expr::boolean(!call.args[0].bool_value(), at);
    ctx.changed = true;
    return;
  }
  if (!call.ns.empty()) {
    optimize_args(call, ctx);
    return;
  }
  if (name == "eval") {
    ctx.substitute = false;
    return;
  }
  if (name == "Fn" && call.args.size() == 1) {
    // A pointer to a function named by a literal needs the evaluator's value; the call stays.
    optimize_args(call, ctx);
    return;
  }
  // A "curry" call stays too: a closure's pointer constant carries only its definition (the
  // evaluator makes the pointer), so there is no pointer value here to copy the values into.
  if (name == "print" || name == "debug") {
    optimize_args(call, ctx);
    return;
  }
  if (!call_args_are_constant(call) || !std::ranges::all_of(call.args, [](const Expr &a) {
        return is_literal(a) || a.is(ExprKind::ValueConstant) || expr_is_constant(a);
      })) {
    optimize_args(call, ctx);
    return;
  }
  if (call.args.size() == 1 && (name == "type_of" || name == "is_shared")) {
    if (name == "is_shared") {
      e = Expr::boolean(false, pos);
      ctx.changed = true;
      return;
    }
    if (const std::optional<std::string> type = type_name_of(call.args[0])) {
      e = Expr::string(ImmutableString(display_name(ctx, *type)), pos);
      ctx.changed = true;
      return;
    }
  }
  if (ctx.level == 1) {
    if (call.args.size() == 2 && call.is_operator() && ctx.hooks.fold_operator &&
        is_literal(call.args[0]) && is_literal(call.args[1])) {
      if (std::optional<Expr> folded =
              ctx.hooks.fold_operator(name, call.op_token.kind(), call.args[0], call.args[1])) {
        e = constant_at(std::move(*folded), pos);
        ctx.changed = true;
        return;
      }
    }
    optimize_args(call, ctx);
    return;
  }
  // Level 2: the engine's pure native functions, unless a script function shadows the name.
  if (call.hash.has_script && ctx.lib_has_script_fn(name, call.args.size())) {
    optimize_args(call, ctx);
    return;
  }
  if (std::ranges::all_of(call.args, is_literal)) {
    std::optional<Expr> folded;
    if (call.args.size() == 2 && call.is_operator() && ctx.hooks.fold_operator)
      folded = ctx.hooks.fold_operator(name, call.op_token.kind(), call.args[0], call.args[1]);
    if (!folded && ctx.hooks.call_pure_fn)
      folded = ctx.hooks.call_pure_fn(name, call.args);
    if (folded) {
      e = constant_at(std::move(*folded), pos);
      ctx.changed = true;
      return;
    }
  }
  optimize_args(call, ctx);
}

} // namespace

void optimize_expr(Expr &e, Context &ctx) {
  switch (e.kind()) {
  case ExprKind::ValueConstant:
  case ExprKind::BooleanConstant:
  case ExprKind::IntegerConstant:
  case ExprKind::FloatConstant:
  case ExprKind::CharConstant:
  case ExprKind::StringConstant:
  case ExprKind::Unit:
  case ExprKind::ThisPtr:
  case ExprKind::Property:
    return;
  case ExprKind::InterpolatedString:
    optimize_interpolated(e, ctx);
    return;
  // Constant array and map literals stay literals rather than value constants: the index and
  // property folds read their items, and the run builds the same value from them.
  case ExprKind::Array:
    for (Expr &item : e.list_mut())
      optimize_expr(item, ctx);
    return;
  case ExprKind::Map:
    for (auto &entry : e.map().entries)
      optimize_expr(entry.second, ctx);
    return;
  case ExprKind::Variable:
    if (e.variable().ns.empty() && ctx.substitute) {
      if (std::optional<Expr> value = ctx.find_constant(e.variable().name)) {
        e = substitute(std::move(*value), e.pos());
        ctx.changed = true;
      }
    }
    return;
  case ExprKind::Stmt:
    optimize_block_expr(e, ctx);
    return;
  case ExprKind::Dot:
  case ExprKind::Index:
    optimize_chain(e, ctx, true);
    return;
  case ExprKind::And:
  case ExprKind::Or:
  case ExprKind::Coalesce:
    optimize_logical(e, ctx);
    return;
  case ExprKind::MethodCall:
    for (Expr &a : e.call().args)
      optimize_expr(a, ctx);
    return;
  case ExprKind::Custom:
    if (e.custom_expr().scope_may_be_changed)
      ctx.substitute = false;
    return;
  case ExprKind::FnCall:
    optimize_call(e, ctx);
    return;
  }
}

void optimize_assign_target(Expr &target, Context &ctx) {
  if (target.is(ExprKind::Dot) || target.is(ExprKind::Index))
    optimize_chain(target, ctx, false);
  else if (!target.is(ExprKind::Variable))
    optimize_expr(target, ctx);
}

} // namespace scrivel::optimizer

namespace scrivel {

std::optional<Expr> literal_expr(const Dynamic &value, Position pos) {
  switch (value.kind()) {
  case Kind::unit:
    return Expr::unit(pos);
  case Kind::boolean:
    return Expr::boolean(value.as_bool(), pos);
  case Kind::integer:
    return Expr::integer(value.as_int(), pos);
  case Kind::floating:
    return Expr::floating(value.as_float(), pos);
  case Kind::character:
    return Expr::character(value.as_char(), pos);
  case Kind::string:
    return Expr::string(value.as_string(), pos);
  default:
    return std::nullopt;
  }
}

// A function pointer stays a value constant too, not a call of "Fn" by its name: a closure's
// "anon$" name is no name "Fn" accepts, and its definition and environment would be lost.
Expr expr_from_dynamic(const Dynamic &value, Position pos) {
  if (std::optional<Expr> literal = literal_expr(value, pos))
    return std::move(*literal);
  return Expr::value(std::make_shared<const Dynamic>(value.clone()), pos);
}

Expr optional_value_to_expr(const std::optional<Dynamic> &value, Position value_pos,
                            Position unit_pos) {
  return value ? expr_from_dynamic(*value, value_pos) : Expr::unit(unit_pos);
}

void optimize_script(ParsedScript &script, unsigned level, const OptimizerHooks &hooks) {
  if (level == 0)
    return;
  // Bodies are rewritten in place, so closures that hold their definition run the optimized
  // body too. The parser made every definition and nothing else holds them yet.
  // A body sees its parameters and the modules, never the caller's scope: a run gives each
  // call a fresh one, so folding the scope's constants into a body would compute what the
  // run cannot.
  for (const ScriptFnDefPtr &fn : script.functions) {
    optimizer::Context ctx{hooks, script.functions, level, {}, false, true, false};
    // Parameters (captured names too) hide the caller's values of the same name.
    for (const auto &param : fn->params)
      ctx.known.push_back(optimizer::Known{param, std::nullopt});
    optimizer::optimize_stmt_block(const_cast<ScriptFnDef &>(*fn).body.statements, ctx, true, false,
                                   true);
  }
  optimizer::Context ctx{hooks, script.functions, level, {}, false, true};
  optimizer::optimize_stmt_block(script.statements, ctx, true, false, true);
}

} // namespace scrivel
