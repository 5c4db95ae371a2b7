/*
 * Hashes a literal straight from its parsed expression, without evaluating it. hash_literal feeds
 * a kind number and then the content to the hasher, calling itself for the items of arrays and
 * maps, and uses literal_range to recognize ranges, which are parsed as calls. The sequence fed
 * has to stay the same as the one the value hash feeds for the equal value, or the two hashes no
 * longer match.
 */
#include "scrivel/parser/literal_hash.h"

#include "scrivel/parser/parser_impl.h"
#include "scrivel/tokenizer/reserved_words.h"
#include "scrivel/types/keyed_hasher.h"

#include <cstring>

namespace scrivel::parser {
namespace {

// Value kind numbers as the value hash feeds them.
enum : std::uint64_t {
  // Not a free numbering: changing a number here alone makes literals of that kind hash
  // differently from the equal values. The gaps are kinds that hash_literal does not produce.
  unit_kind = 0,
  bool_kind = 1,
  string_kind = 2,
  char_kind = 3,
  int_kind = 4,
  float_kind = 5,
  array_kind = 6,
  map_kind = 8,
  fn_ptr_kind = 9,
  host_kind = 11
};

// Feeds the length and then the eight bytes, lowest first, whatever the machine's byte order. The
// bits are hashed and not the number, so 0.0 and -0.0 give different input.
void hash_float_value(double v, KeyedHasher &h) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, 8);
  char bytes[8];
  for (int i = 0; i < 8; ++i)
    bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xff);
  h.update(8);
  h.write_bytes(std::string_view(bytes, 8));
}

} // namespace

std::optional<RangeValue> literal_range(const Expr &e) {
  if (!e.is(ExprKind::FnCall))
    return std::nullopt;
  const FnCallExpr &c = e.call();
  if (!c.ns.empty() || c.args.size() != 2 || (c.name != ".." && c.name != "..="))
    return std::nullopt;
  const Expr &a = c.args[0];
  const Expr &b = c.args[1];
  const bool ai = a.is(ExprKind::IntegerConstant), bi = b.is(ExprKind::IntegerConstant);
  // At least one bound must be an integer constant, and the other may be a unit, which stands for
  // a bound left out. Two units or a computed bound do not qualify.
  if (!((ai && bi) || (ai && b.is(ExprKind::Unit)) || (a.is(ExprKind::Unit) && bi)))
    return std::nullopt;
  // A missing start counts as 0 and a missing end as the greatest integer: 5.. gives 5, INT64_MAX
  // and false.
  return RangeValue{ai ? a.int_value() : 0, bi ? b.int_value() : INT64_MAX, c.name == "..="};
}

// When this returns false, the hasher may already have taken in part of the expression, as when a
// later array item fails, so its state must not be used as a hash.
bool hash_literal(const Expr &e, KeyedHasher &h) {
  switch (e.kind()) {
  case ExprKind::Unit:
    h.update(unit_kind);
    return true;
  case ExprKind::BooleanConstant:
    h.update(bool_kind);
    h.update(e.bool_value());
    return true;
  case ExprKind::StringConstant:
    h.update(string_kind);
    h.write_text(e.string_value());
    return true;
  case ExprKind::CharConstant:
    h.update(char_kind);
    h.update(e.char_value());
    return true;
  case ExprKind::IntegerConstant:
    h.update(int_kind);
    h.update(static_cast<std::uint64_t>(e.int_value()));
    return true;
  case ExprKind::FloatConstant:
    h.update(float_kind);
    hash_float_value(e.float_value(), h);
    return true;
  // Hashed as the finished string, so the parts "a" and 1 give the same input as "a1". The text is
  // gathered first because a part without a constant display text ends the attempt.
  case ExprKind::InterpolatedString: {
    std::string text;
    for (const Expr &part : e.list()) {
      const std::optional<std::string> d = literal_display_text(part);
      if (!d)
        return false;
      text += *d;
    }
    h.update(string_kind);
    h.write_text(text);
    return true;
  }
  case ExprKind::Array:
    if (!expr_is_constant(e))
      return false;
    h.update(array_kind);
    // Feeding the count marks where a nested array ends; without it [[1], 2] and [[1, 2]] could
    // not be told apart by their lengths.
    h.update(e.list().size());
    for (const Expr &item : e.list())
      if (!hash_literal(item, h))
        return false;
    return true;
  case ExprKind::Map:
    if (!expr_is_constant(e))
      return false;
    h.update(map_kind);
    h.update(e.map().entries.size());
    for (const auto &[key, value] : e.map().entries) {
      h.write_text(key.name);
      if (!hash_literal(value, h))
        return false;
    }
    return true;
  case ExprKind::FnCall: {
    // Fn("name") stands for a pointer to that name with nothing curried, hashed as one.
    if (const FnCallExpr &c = e.call(); c.ns.empty() && c.name == "Fn" && c.args.size() == 1) {
      // A name that is computed is not known at this point, so only a string constant is accepted.
      const Expr &a = c.args[0];
      if (!a.is(ExprKind::StringConstant))
        return false;
      const std::string_view text = a.string_value().view();
      // Reserved words and texts that are tokens of the language are turned down, as is anything
      // that is not an identifier.
      if (!is_valid_identifier(text) || lookup_reserved_word(text).reserved ||
          token_from_syntax(text) != TokenKind::NoToken)
        return false;
      h.update(fn_ptr_kind);
      h.write_text(text);
      h.update(0);
      return true;
    }
    const std::optional<RangeValue> r = literal_range(e);
    if (!r)
      return false;
    h.update(host_kind);
    h.update(static_cast<std::uint64_t>(r->start));
    h.update(static_cast<std::uint64_t>(r->end));
    // Only an inclusive range feeds this extra 0, which tells 1..=5 from 1..5.
    if (r->inclusive)
      h.update(0);
    return true;
  }
  default:
    return false;
  }
}

} // namespace scrivel::parser
