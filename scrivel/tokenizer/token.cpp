/*
 * Builds, compares, hashes and prints tokens, and maps operator and keyword text to token kinds
 * and back. Kinds with a fixed spelling take it from one array indexed by kind, and the reverse
 * search uses a perfect hash built from that same array. The remaining kinds carry a value, a text
 * or an error, and equality, hashing and both printers each switch on the kind to pick the right
 * one. A new kind therefore has to be placed in the arrays and considered in each of those
 * switches.
 */
#include "scrivel/tokenizer/token.h"

#include "scrivel/support/internal_error.h"
#include "scrivel/tokenizer/string_literal.h"
#include "scrivel/types/display.h"
#include "scrivel/types/float_text.h"
#include "scrivel/types/keyed_hasher.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <cstring>

namespace scrivel {
namespace {

// The fixed spellings are found by subtracting this from the kind, which requires the kinds from
// LeftBrace to As to stay one unbroken run in the enumeration.
constexpr int first_fixed_kind = static_cast<int>(TokenKind::LeftBrace);
constexpr int last_fixed_kind = static_cast<int>(TokenKind::As);

// Must follow the order of the enumeration. "+" and "-" stand twice because the binary and the
// unary kind share a spelling: index 7 is Plus and index 8 is UnaryPlus.
constexpr std::string_view fixed_texts[] = {
    "{",     "}",      "(",   ")",       "[",        "]",      "()",     "+",     "+",
    "-",     "-",      "*",   "/",       "%",        "**",     "<<",     ">>",    ";",
    ":",     "::",     "=>",  "_",       ",",        ".",      "?.",     "??",    "?[",
    "..",    "..=",    "#{",  "=",       "true",     "false",  "let",    "const", "if",
    "else",  "switch", "do",  "while",   "until",    "loop",   "for",    "in",    "!in",
    "<",     ">",      "<=",  ">=",      "==",       "!=",     "!",      "|",     "||",
    "^",     "&",      "&&",  "fn",      "continue", "break",  "return", "throw", "try",
    "catch", "+=",     "-=",  "*=",      "/=",       "<<=",    ">>=",    "&=",    "|=",
    "^=",    "%=",     "**=", "private", "import",   "export", "as"};
// Catches a missing or surplus entry, but not two entries in the wrong order.
static_assert(std::size(fixed_texts) == last_fixed_kind - first_fixed_kind + 1);

// Indexed directly by the kind's number, so the order matters here as well. These spellings appear
// in debug output, where the Eof kind reads "EOF".
constexpr std::string_view token_kind_names[] = {"IntegerConstant",
                                                 "FloatConstant",
                                                 "Identifier",
                                                 "CharConstant",
                                                 "StringConstant",
                                                 "InterpolatedString",
                                                 "LeftBrace",
                                                 "RightBrace",
                                                 "LeftParen",
                                                 "RightParen",
                                                 "LeftBracket",
                                                 "RightBracket",
                                                 "Unit",
                                                 "Plus",
                                                 "UnaryPlus",
                                                 "Minus",
                                                 "UnaryMinus",
                                                 "Multiply",
                                                 "Divide",
                                                 "Modulo",
                                                 "PowerOf",
                                                 "LeftShift",
                                                 "RightShift",
                                                 "SemiColon",
                                                 "Colon",
                                                 "DoubleColon",
                                                 "DoubleArrow",
                                                 "Underscore",
                                                 "Comma",
                                                 "Period",
                                                 "Elvis",
                                                 "DoubleQuestion",
                                                 "QuestionBracket",
                                                 "ExclusiveRange",
                                                 "InclusiveRange",
                                                 "MapStart",
                                                 "Equals",
                                                 "True",
                                                 "False",
                                                 "Let",
                                                 "Const",
                                                 "If",
                                                 "Else",
                                                 "Switch",
                                                 "Do",
                                                 "While",
                                                 "Until",
                                                 "Loop",
                                                 "For",
                                                 "In",
                                                 "NotIn",
                                                 "LessThan",
                                                 "GreaterThan",
                                                 "LessThanEqualsTo",
                                                 "GreaterThanEqualsTo",
                                                 "EqualsTo",
                                                 "NotEqualsTo",
                                                 "Bang",
                                                 "Pipe",
                                                 "Or",
                                                 "XOr",
                                                 "Ampersand",
                                                 "And",
                                                 "Fn",
                                                 "Continue",
                                                 "Break",
                                                 "Return",
                                                 "Throw",
                                                 "Try",
                                                 "Catch",
                                                 "PlusAssign",
                                                 "MinusAssign",
                                                 "MultiplyAssign",
                                                 "DivideAssign",
                                                 "LeftShiftAssign",
                                                 "RightShiftAssign",
                                                 "AndAssign",
                                                 "OrAssign",
                                                 "XOrAssign",
                                                 "ModuloAssign",
                                                 "PowerOfAssign",
                                                 "Private",
                                                 "Import",
                                                 "Export",
                                                 "As",
                                                 "LexError",
                                                 "Comment",
                                                 "Reserved",
                                                 "Custom",
                                                 "UnprocessedRawChar",
                                                 "EOF",
                                                 "NoToken",
                                                 "EmptySlot"};
static_assert(std::size(token_kind_names) == static_cast<int>(TokenKind::EmptySlot) + 1);

// Association values of the perfect hash over the fixed texts; 153 = not a first or second byte
// of any of them.
constexpr std::array<std::uint8_t, 257> make_kind_assoc() {
  // One element more than there are byte values, because syntax_slot looks up the second byte plus
  // one, and that index can reach 256.
  std::array<std::uint8_t, 257> a{};
  // The default equals kind_slot_count, so one byte outside the list is enough to put the sum out
  // of range.
  for (auto &v : a)
    v = 153;
  const std::pair<char, std::uint8_t> set[] = {
      {'!', 115},  {'#', 100}, {'%', 110}, {'&', 105}, {'\'', 40}, {'(', 80},  {')', 2},
      {'*', 20},   {'+', 25},  {',', 125}, {'-', 95},  {'.', 15},  {'/', 40},  {':', 55},
      {';', 35},   {'<', 10},  {'=', 5},   {'>', 0},   {'?', 30},  {'@', 110}, {'[', 120},
      {'\\', 105}, {']', 100}, {'^', 85},  {'_', 90},  {'a', 125}, {'b', 5},   {'c', 0},
      {'d', 125},  {'e', 35},  {'f', 10},  {'g', 100}, {'i', 20},  {'j', 0},   {'l', 10},
      {'m', 0},    {'n', 45},  {'o', 55},  {'p', 0},   {'r', 50},  {'s', 55},  {'t', 5},
      {'u', 0},    {'w', 0},   {'x', 0},   {'y', 35},  {'{', 45},  {'|', 50},  {'}', 30}};
  for (auto [c, v] : set)
    a[static_cast<unsigned char>(c)] = v;
  return a;
}
constexpr auto kind_assoc = make_kind_assoc();
constexpr int kind_slot_count = 153;

unsigned syntax_slot(std::string_view text) {
  const auto b0 = static_cast<unsigned char>(text[0]);
  unsigned h = static_cast<unsigned>(text.size()) + kind_assoc[b0];
  // The shift by one gives a character a different weight in second place than in first. "=="
  // takes 5 for its first byte and 0, the value stored under '>', for its second, which makes 2 +
  // 5 + 0 = 7. A one-byte text has no second byte and skips the step: "=" gives 1 + 5 = 6.
  if (text.size() >= 2)
    h += kind_assoc[static_cast<unsigned char>(text[1]) + 1];
  return h;
}

struct SlotTable {
  std::array<TokenKind, kind_slot_count> slot;
  SlotTable() {
    slot.fill(TokenKind::NoToken);
    for (int k = first_fixed_kind; k <= last_fixed_kind; ++k) {
      const auto kind = static_cast<TokenKind>(k);
      // The unary kinds have the same text as Plus and Minus and would hash to slots already
      // taken. Leaving them out means that "+" is always found as Plus.
      if (kind == TokenKind::UnaryPlus || kind == TokenKind::UnaryMinus)
        continue;
      const unsigned h = syntax_slot(fixed_texts[k - first_fixed_kind]);
      // Guards against edits to the texts or byte values that put two symbols in one slot or one
      // beyond the end.
      if (h >= kind_slot_count || slot[h] != TokenKind::NoToken)
        internal_error("symbol table slots collide");
      slot[h] = kind;
    }
  }
};

const SlotTable &slot_table() {
  // Built on first use; C++ makes the initialization of a local static happen once even when
  // several threads arrive together.
  static const SlotTable table;
  return table;
}

// Kinds whose whole payload is the text. FloatConstant is absent although it stores its source
// text, because its number has to be handled along with it; callers give it a case of its own
// before asking here.
bool is_text_kind(TokenKind kind) {
  switch (kind) {
  case TokenKind::Identifier:
  case TokenKind::StringConstant:
  case TokenKind::InterpolatedString:
  case TokenKind::Reserved:
  case TokenKind::Custom:
  case TokenKind::Comment:
    return true;
  default:
    return false;
  }
}

} // namespace

Token Token::integer(std::int64_t value) {
  Token t(TokenKind::IntegerConstant);
  t.int_ = value;
  return t;
}

// Keeps the source spelling next to the value, since the value alone cannot tell 1.0 from 1.00.
Token Token::floating(double value, std::string source_text) {
  Token t(TokenKind::FloatConstant);
  t.float_ = value;
  t.text_ = std::move(source_text);
  return t;
}

Token Token::character(char32_t value, TokenKind kind) {
  Token t(kind);
  // Copies of a token carry the payload through int_ alone, so all of it is set before the
  // character is written and no byte is left undefined.
  t.int_ = 0;
  t.char_ = value;
  return t;
}

Token Token::text(TokenKind kind, std::string text) {
  Token t(kind);
  t.text_ = std::move(text);
  return t;
}

Token Token::lex_error(LexError error) {
  Token t(TokenKind::LexError);
  // The error sits in its own allocation, so a token of another kind pays for no more than an
  // empty pointer.
  t.error_ = std::make_unique<LexError>(std::move(error));
  return t;
}

// The payload is copied as int_ whatever the kind, which holds good only while int_, float_ and
// char_ share their storage. The error is cloned, so that each token owns its own.
Token::Token(const Token &other) : kind_(other.kind_), text_(other.text_) {
  int_ = other.int_;
  if (other.error_)
    error_ = std::make_unique<LexError>(*other.error_);
}

Token &Token::operator=(const Token &other) {
  if (this != &other) {
    kind_ = other.kind_;
    int_ = other.int_;
    text_ = other.text_;
    // The null case matters: assigning an ordinary token over an error token must drop the old
    // error.
    error_ = other.error_ ? std::make_unique<LexError>(*other.error_) : nullptr;
  }
  return *this;
}

std::string_view token_literal_syntax(TokenKind kind) {
  // Checked before the subtraction below, which would otherwise index outside the array for kinds
  // such as Identifier.
  if (!token_has_fixed_text(kind))
    internal_error("token is not a literal symbol");
  return fixed_texts[static_cast<int>(kind) - first_fixed_kind];
}

// Answers NoToken for anything that is not a fixed spelling, identifiers included. The unary kinds
// are never returned, so telling a sign from a binary operator is left to the caller.
TokenKind token_from_syntax(std::string_view text) {
  // syntax_slot reads the first byte, so empty text must be refused. The longest spelling,
  // "continue", has 8 characters.
  if (text.empty() || text.size() > 8)
    return TokenKind::NoToken;
  const unsigned h = syntax_slot(text);
  if (h >= kind_slot_count)
    return TokenKind::NoToken;
  const TokenKind kind = slot_table().slot[h];
  // The NoToken test has to come first, because an empty slot has no spelling to fetch. The
  // comparison is needed since unrelated words can share a slot: "is" gives 2 + 20 + 5 = 27, where
  // "+=" lives.
  if (kind == TokenKind::NoToken || token_literal_syntax(kind) != text)
    return TokenKind::NoToken;
  return kind;
}

std::string_view token_kind_name(TokenKind kind) {
  return token_kind_names[static_cast<int>(kind)];
}

bool token_eq(const Token &a, const Token &b) {
  if (a.kind() != b.kind())
    return false;
  const TokenKind k = a.kind();
  // For these kinds the kind says everything, so no payload is looked at.
  if (token_has_fixed_text(k))
    return true;
  switch (k) {
  case TokenKind::IntegerConstant:
    return a.int_value() == b.int_value();
  case TokenKind::FloatConstant:
    // Both parts must match: 1.0 and 1.00 have equal values but different source texts, so their
    // tokens differ. A NaN value makes a token unequal even to itself.
    return a.float_value() == b.float_value() && a.text() == b.text();
  case TokenKind::CharConstant:
  case TokenKind::UnprocessedRawChar:
    return a.char_value() == b.char_value();
  case TokenKind::LexError:
    return a.error() == b.error();
  default:
    if (is_text_kind(k))
      return a.text() == b.text();
    return true;
  }
}

bool token_is_not_pipe(const Token &token) { return token.kind() != TokenKind::Pipe; }

void hash_token(const Token &token, KeyedHasher &hasher) {
  // The kind goes in first, so the integer 65 and the character 'A' do not feed the hasher the
  // same input. For kinds without a payload it is the only input.
  hasher.update(static_cast<std::uint64_t>(token.kind()));
  switch (token.kind()) {
  case TokenKind::IntegerConstant:
    hasher.update(static_cast<std::uint64_t>(token.int_value()));
    break;
  case TokenKind::FloatConstant: {
    std::uint64_t bits;
    const double v = token.float_value();
    // Takes the bit pattern as it stands; a conversion to an integer would lose the fraction and
    // make 1.2 and 1.7 feed in the same number.
    std::memcpy(&bits, &v, 8);
    hasher.update(bits);
    hasher.write_text(token.text());
    break;
  }
  case TokenKind::CharConstant:
  case TokenKind::UnprocessedRawChar:
    hasher.update(token.char_value());
    break;
  case TokenKind::LexError: {
    const LexError &e = token.error();
    hasher.update(static_cast<std::uint64_t>(e.kind));
    // Only the fields that belong to the error's kind are fed in: the limit for a string that is
    // too long, nothing further for an unterminated one, the text for the others, and the
    // description as well for an improper symbol.
    if (e.kind == LexErrorKind::StringTooLong) {
      hasher.update(e.limit);
    } else if (e.kind != LexErrorKind::UnterminatedString) {
      hasher.write_text(e.text);
      if (e.kind == LexErrorKind::ImproperSymbol)
        hasher.write_text(e.description);
    }
    break;
  }
  default:
    if (is_text_kind(token.kind()))
      hasher.write_text(token.text());
    break;
  }
}

namespace {

std::string quoted_text(std::string_view text) {
  std::string out;
  fmt_debug_text(out, text);
  return out;
}

} // namespace

// Writes the kind's name with its payload in parentheses, as in IntegerConstant(42) or
// CharConstant('a'); a kind without a payload is the bare name, such as Plus. A character is put
// between the quotes as it is, whereas texts go through quoted_text.
std::string fmt_debug_token(const Token &token) {
  const std::string_view name = token_kind_name(token.kind());
  switch (token.kind()) {
  case TokenKind::IntegerConstant:
    return fmt::format("{}({})", name, token.int_value());
  case TokenKind::FloatConstant:
    return fmt::format("{}(({}, {}))", name, fmt_float(token.float_value()),
                       quoted_text(token.text()));
  case TokenKind::CharConstant:
  case TokenKind::UnprocessedRawChar: {
    std::string c;
    append_utf8(c, token.char_value());
    return fmt::format("{}('{}')", name, c);
  }
  case TokenKind::LexError:
    return fmt::format("{}({})", name, fmt_debug_lex_error(token.error()));
  default:
    if (is_text_kind(token.kind()))
      return fmt::format("{}({})", name, quoted_text(token.text()));
    return std::string(name);
  }
}

std::string fmt_debug_token_and_position(const Token &token, Position pos) {
  return "(" + fmt_debug_token(token) + ", " + fmt_debug_position(pos) + ")";
}

// Gives the wording for messages, where fmt_debug_token names the kind: an integer token reads 42
// here and UnaryMinus reads "-". A float is printed from its value, so its source spelling does
// not show.
std::string token_display_text(const Token &token) {
  switch (token.kind()) {
  case TokenKind::IntegerConstant:
    return fmt::format("{}", token.int_value());
  case TokenKind::FloatConstant:
    return fmt_float(token.float_value());
  case TokenKind::Identifier:
  case TokenKind::Reserved:
  case TokenKind::Custom:
  case TokenKind::Comment:
    return token.text();
  case TokenKind::CharConstant:
  case TokenKind::UnprocessedRawChar: {
    std::string c;
    append_utf8(c, token.char_value());
    return c;
  }
  case TokenKind::StringConstant:
    // Escaped on purpose: error messages are one line each, and a raw line break or quote
    // inside the literal would split the message or end its quoting early.
    return quoted_text(token.text());
  case TokenKind::InterpolatedString:
    // The text of an interpolated string is left out and a general word stands in for it.
    return "string";
  case TokenKind::LexError:
    return fmt_lex_error(token.error());
  case TokenKind::Eof:
    return "{EOF}";
  case TokenKind::NoToken:
  case TokenKind::EmptySlot:
    return "";
  default:
    // Whatever reaches this point must have a fixed spelling. A new kind that has none needs a
    // case above, or token_literal_syntax raises an internal error when the token is printed.
    return std::string(token_literal_syntax(token.kind()));
  }
}

// Accepts ASCII letters, digits and underscores, with at least one letter ahead of the first
// digit: "_a1" passes, while "_1a", "__" and empty text do not. Bytes of a multi-byte UTF-8
// character match no range and are refused.
bool is_valid_identifier(std::string_view text) {
  bool letter = false;
  for (char c : text) {
    if (c == '_')
      continue;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
      letter = true;
    else if (c >= '0' && c <= '9') {
      if (!letter)
        return false;
    } else
      return false;
  }
  return letter;
}

// Both fmt_debug_token and token_display_text print floats through this display form, so the two
// agree on how a number looks.
std::string fmt_float(double value) { return float_text(value, FloatTextForm::display); }

std::string fmt_float32(float value) { return float_text(value, FloatTextForm::display); }

} // namespace scrivel

namespace scrivel {

// The debug form is a separate choice for callers that ask for it; token printing in this
// namespace does not go through it.
std::string fmt_float_debug(double value) { return float_text(value, FloatTextForm::debug); }

} // namespace scrivel
