/*
 * Turns JSON text into values by moving one cursor, pos_, forward over it, with no separate token
 * stage. A caller asks for the form it expects, and the reader skips space, looks at the next byte
 * and parses; a mismatch mostly ends in invalid_type, which names what was found instead.
 * Containers are walked with begin_object and next_key, or begin_array and next_element, with one
 * value read after each key or element until the closing bracket is reported. open_ gains an entry
 * on entering a container and serves both the nesting limit and the comma rules. read_value runs
 * the same steps recursively to build a JsonValue tree. A failed call does not move the cursor
 * back.
 */
#include "domain/json/reader.h"

#include "base/try.h"
#include "domain/json/utf8.h"
#include "domain/text/ascii.h"
#include "domain/text/excerpt.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace selvor {

namespace {

// Takes an int so that the -1 peek_byte gives at the end of the text can be passed in and is
// simply not a digit.
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Shortest text that reads back as the same double, kept recognisable as floating point: 2 comes
// out as "2.0", while 0.5 or a form with an exponent stays as it is.
std::string shortest_double(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  std::string text(buf, end);
  // The finite check keeps the suffix off "inf" and "nan".
  if (text.find_first_of(".eE") == std::string::npos && std::isfinite(value))
    text += ".0";
  return text;
}

} // namespace

// The reader works on a view, so the characters behind `text` must outlive it.
JsonReader::JsonReader(std::string_view text, JsonSyntax syntax) : text_(text), syntax_(syntax) {}

JsonError JsonReader::position_error(std::string message, std::size_t index) const {
  TextPosition at{1, 0};
  for (std::size_t i = 0; i < index && i < text_.size(); ++i) {
    if (text_[i] == '\n') {
      ++at.line;
      at.column = 0;
    } else {
      ++at.column;
    }
  }
  return Error(std::move(message), at);
}

// Position of what has been consumed so far: the column is that of the last byte read. Used when
// the text ended early or when a complete token was read and then refused.
JsonError JsonReader::error(std::string message) const {
  return position_error(std::move(message), pos_);
}

// Position of the byte the cursor stands on, not yet consumed. In `[1 2]` the cursor is at index 3
// when the missing comma is noticed, so this reports column 4, the place of the `2`, where error()
// would report 3. The cap keeps the index inside the text at its end.
JsonError JsonReader::peek_error(std::string message) {
  return position_error(std::move(message), std::min(pos_ + 1, text_.size()));
}

JsonError JsonReader::invalid_value(std::string_view what, std::string_view expected) const {
  return error(fmt::format("invalid value: {}, expected {}", what, expected));
}

// Moves to the next significant byte; in relaxed syntax comments count as space, and the loop
// handles runs of space and comments in turn. In strict syntax a `/` is left in place, so the
// caller rejects it as an unexpected byte.
JsonResult<void> JsonReader::skip_space() {
  for (;;) {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
    if (syntax_ != JsonSyntax::relaxed || pos_ >= text_.size() || text_[pos_] != '/')
      return {};
    ++pos_;
    if (pos_ >= text_.size() || (text_[pos_] != '/' && text_[pos_] != '*'))
      return std::unexpected(peek_error("expected `/` or `*` after `/`"));
    // The cursor is on the second character of the comment mark, so the comment itself starts one
    // byte earlier.
    const std::size_t start = pos_ - 1;
    if (text_[pos_] == '/') {
      const std::size_t nl = text_.find('\n', pos_);
      pos_ = nl == std::string_view::npos ? text_.size() : nl + 1;
      // Kept comments carry their marks and their byte offset, but not the line ending: the
      // newline is outside `end`, and the `\r` of a CRLF pair is cut off as well.
      if (comments_) {
        std::size_t end = nl == std::string_view::npos ? text_.size() : nl;
        if (end > start && text_[end - 1] == '\r')
          --end;
        comments_->push_back({std::string(text_.substr(start, end - start)), start});
      }
    } else {
      // The opening star never closes the comment itself.
      const std::size_t close = text_.find("*/", pos_ + 1);
      if (close == std::string_view::npos) {
        pos_ = text_.size();
        return std::unexpected(error("EOF while parsing a block comment"));
      }
      pos_ = close + 2;
      if (comments_)
        comments_->push_back({std::string(text_.substr(start, pos_ - start)), start});
    }
  }
}

// Classifies the next value by its first byte and consumes just the space before it. The value is
// not checked: `txt` is reported as a boolean and fails once it is read.
JsonResult<JsonReader::Next> JsonReader::peek() {
  SELVOR_TRY(skip_space());
  switch (peek_byte()) {
  case -1:
    return Next::end;
  case 'n':
    return Next::null;
  case 't':
  case 'f':
    return Next::boolean;
  case '"':
    return Next::string;
  case '[':
    return Next::array;
  case '{':
    return Next::object;
  case '-':
    return Next::number;
  default:
    return is_digit(peek_byte()) ? Next::number : Next::other;
  }
}

// Matches the remainder of null, true or false after the caller has consumed the first letter.
// What follows the word is not looked at, so `nullx` passes here and the `x` is left for the next
// call to refuse.
JsonResult<void> JsonReader::parse_ident(std::string_view rest) {
  for (char expected : rest) {
    if (pos_ >= text_.size())
      return std::unexpected(error("EOF while parsing a value"));
    if (text_[pos_] != expected)
      return std::unexpected(peek_error("expected ident"));
    ++pos_;
  }
  return {};
}

// Decodes a string whose opening quote the caller has already consumed, and consumes the closing
// one. The result is UTF-8 with escapes resolved.
JsonResult<std::string> JsonReader::parse_string_body() {
  std::string out;
  for (;;) {
    // Plain ASCII is copied in whole runs; the run stops at the bytes that need a decision: a
    // quote, a backslash, a control character or the start of a multi-byte sequence.
    std::size_t run = pos_;
    while (run < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[run]);
      if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
        break;
      ++run;
    }
    out.append(text_.substr(pos_, run - pos_));
    pos_ = run;
    if (pos_ >= text_.size())
      return std::unexpected(error("EOF while parsing a string"));
    const auto c = static_cast<unsigned char>(text_[pos_]);
    if (c == '"') {
      ++pos_;
      return out;
    }
    if (c < 0x20)
      return std::unexpected(
          peek_error("control character (\\u0000-\\u001F) found while parsing a string"));
    if (c >= 0x80) {
      // A length of 0 marks an invalid sequence. Checking before the copy keeps malformed bytes of
      // the input out of the result.
      const std::size_t len = utf8_sequence_length(text_.substr(pos_));
      if (len == 0)
        return std::unexpected(peek_error("invalid unicode code point"));
      out.append(text_.substr(pos_, len));
      pos_ += len;
      continue;
    }
    // A backslash.
    ++pos_;
    if (pos_ >= text_.size())
      return std::unexpected(error("EOF while parsing a string"));
    const char e = text_[pos_++];
    switch (e) {
    case '"':
      out += '"';
      break;
    case '\\':
      out += '\\';
      break;
    case '/':
      out += '/';
      break;
    case 'b':
      out += '\b';
      break;
    case 'f':
      out += '\f';
      break;
    case 'n':
      out += '\n';
      break;
    case 'r':
      out += '\r';
      break;
    case 't':
      out += '\t';
      break;
    case 'u': {
      // Reads exactly four hex digits and leaves the cursor after them. It is called a second time
      // for the low half of a surrogate pair.
      auto hex4 = [this]() -> JsonResult<std::uint32_t> {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
          if (pos_ >= text_.size())
            return std::unexpected(error("unexpected end of hex escape"));
          const int d = hex_digit_value(text_[pos_]);
          if (d < 0)
            return std::unexpected(peek_error("invalid escape"));
          v = v * 16 + static_cast<std::uint32_t>(d);
          ++pos_;
        }
        return v;
      };
      std::uint32_t cp = SELVOR_TRY(hex4());
      // A low surrogate cannot come first; it is valid just as the second half of a pair, which is
      // read below.
      if (cp >= 0xDC00 && cp <= 0xDFFF)
        return std::unexpected(error("invalid unicode code point"));
      if (cp >= 0xD800 && cp <= 0xDBFF) {
        if (pos_ + 1 >= text_.size() || text_[pos_] != '\\' || text_[pos_ + 1] != 'u') {
          if (pos_ >= text_.size() || (text_[pos_] == '\\' && pos_ + 1 >= text_.size()))
            return std::unexpected(error("unexpected end of hex escape"));
          return std::unexpected(peek_error("lone leading surrogate in hex escape"));
        }
        pos_ += 2;
        const std::uint32_t low = SELVOR_TRY(hex4());
        if (low < 0xDC00 || low > 0xDFFF)
          return std::unexpected(error("invalid unicode code point"));
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      }
      append_utf8(out, cp);
      break;
    }
    default:
      return std::unexpected(error("invalid escape"));
    }
  }
}

// Checks the JSON number grammar byte by byte, gathering the integer digits in `magnitude`, and
// then converts the whole token to a double. `magnitude` is meaningful only when `integer` is set;
// `value` is filled for integers too.
JsonResult<JsonReader::Number> JsonReader::parse_number() {
  const std::size_t start = pos_;
  Number n;
  if (peek_byte() == '-') {
    n.negative = true;
    ++pos_;
  }
  if (pos_ >= text_.size())
    return std::unexpected(error("EOF while parsing a value"));
  if (!is_digit(peek_byte()))
    return std::unexpected(peek_error("invalid number"));
  bool overflow = false;
  // A leading zero must stand alone, so `0` and `0.5` pass and `01` is refused.
  if (peek_byte() == '0') {
    ++pos_;
    if (is_digit(peek_byte()))
      return std::unexpected(peek_error("invalid number"));
  } else {
    while (is_digit(peek_byte())) {
      const auto d = static_cast<std::uint64_t>(text_[pos_] - '0');
      // Tests before multiplying, since unsigned arithmetic would wrap silently. With the maximum
      // 18446744073709551615 and magnitude 1844674407370955161, a next digit 5 still fits and 6
      // sets the flag. Scanning goes on, because the token must still be consumed and can be read
      // as a double.
      if (n.magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / 10)
        overflow = true;
      else
        n.magnitude = n.magnitude * 10 + d;
      ++pos_;
    }
  }
  bool fraction = false;
  if (peek_byte() == '.') {
    fraction = true;
    ++pos_;
    if (pos_ >= text_.size())
      return std::unexpected(error("EOF while parsing a value"));
    if (!is_digit(peek_byte()))
      return std::unexpected(peek_error("invalid number"));
    while (is_digit(peek_byte()))
      ++pos_;
  }
  if (peek_byte() == 'e' || peek_byte() == 'E') {
    fraction = true;
    ++pos_;
    if (peek_byte() == '+' || peek_byte() == '-')
      ++pos_;
    if (pos_ >= text_.size())
      return std::unexpected(error("EOF while parsing a value"));
    if (!is_digit(peek_byte()))
      return std::unexpected(peek_error("invalid number"));
    while (is_digit(peek_byte()))
      ++pos_;
  }
  // A negative integer may reach 2^63 in magnitude, the size of INT64_MIN. One beyond that, or a
  // positive one beyond 64 bits, is treated as floating point.
  const bool fits_signed = !n.negative || n.magnitude <= (std::uint64_t{1} << 63);
  n.integer = !fraction && !overflow && fits_signed;
  const std::string_view token = text_.substr(start, pos_ - start);
  auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), n.value);
  if (ec == std::errc::result_out_of_range) {
    // Underflow reads as zero; only values beyond the double range are refused.
    const std::size_t e = token.find_first_of("eE");
    long exponent = 0;
    if (e != std::string_view::npos) {
      std::string_view digits = token.substr(e + 1);
      const bool minus = !digits.empty() && digits.front() == '-';
      if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
        digits.remove_prefix(1);
      // The cap keeps a very long exponent from overflowing `long`; 100000 is already far outside
      // what a double can hold.
      for (char d : digits)
        exponent = std::min(exponent * 10 + (d - '0'), 100000L);
      if (minus)
        exponent = -exponent;
    }
    const std::size_t int_end = std::min(token.find_first_of(".eE"), token.size());
    const long int_digits = static_cast<long>(int_end - (n.negative ? 1 : 0));
    if (exponent + int_digits > 0)
      return std::unexpected(error("number out of range"));
    n.value = 0;
  }
  if (!std::isfinite(n.value))
    return std::unexpected(error("number out of range"));
  return n;
}

// Wording for error messages. The sign is dropped for zero, so `-0` is described as integer `0`.
std::string JsonReader::describe_number(const Number &n) const {
  if (n.integer)
    return fmt::format("integer `{}{}`", n.negative && n.magnitude != 0 ? "-" : "", n.magnitude);
  return fmt::format("floating point `{}`", shortest_double(n.value));
}

// Builds the error for a value of the wrong kind. Scalars are consumed first, both to quote them
// and to put the position at their end; an array or object is not entered, and its opening bracket
// is reported. If the value is itself malformed, that syntax error is returned instead of the type
// error.
JsonError JsonReader::invalid_type(std::string_view expected) {
  auto make = [&](std::string what) {
    return error(fmt::format("invalid type: {}, expected {}", what, expected));
  };
  if (auto s = skip_space(); !s)
    return s.error();
  switch (peek_byte()) {
  case -1:
    return error("EOF while parsing a value");
  case 'n':
    ++pos_;
    if (auto r = parse_ident("ull"); !r)
      return r.error();
    return make("null");
  case 't':
    ++pos_;
    if (auto r = parse_ident("rue"); !r)
      return r.error();
    return make("boolean `true`");
  case 'f':
    ++pos_;
    if (auto r = parse_ident("alse"); !r)
      return r.error();
    return make("boolean `false`");
  case '"': {
    ++pos_;
    auto s = parse_string_body();
    if (!s)
      return s.error();
    return make(fmt::format("string \"{}\"", message_excerpt(*s)));
  }
  case '[':
    return peek_error(fmt::format("invalid type: sequence, expected {}", expected));
  case '{':
    return peek_error(fmt::format("invalid type: map, expected {}", expected));
  default:
    if (peek_byte() == '-' || is_digit(peek_byte())) {
      auto n = parse_number();
      if (!n)
        return n.error();
      return make(describe_number(*n));
    }
    return peek_error("expected value");
  }
}

JsonResult<std::string> JsonReader::read_string(std::string_view expected) {
  SELVOR_TRY(skip_space());
  if (peek_byte() != '"')
    return std::unexpected(invalid_type(expected));
  ++pos_;
  return parse_string_body();
}

JsonResult<bool> JsonReader::read_bool() {
  SELVOR_TRY(skip_space());
  if (peek_byte() == 't') {
    ++pos_;
    SELVOR_TRY(parse_ident("rue"));
    return true;
  }
  if (peek_byte() == 'f') {
    ++pos_;
    SELVOR_TRY(parse_ident("alse"));
    return false;
  }
  return std::unexpected(invalid_type("a boolean"));
}

// False means some other value, or the end of the text, comes next, and nothing but space was
// consumed, so the caller can go on to read the value. An `n` that does not spell null is an
// error, not false.
JsonResult<bool> JsonReader::read_null() {
  SELVOR_TRY(skip_space());
  if (peek_byte() != 'n')
    return false;
  ++pos_;
  SELVOR_TRY(parse_ident("ull"));
  return true;
}

// Accepts integers from 0 to `max`, with `-0` read as 0. A fraction or exponent makes the type
// wrong even when the value is whole, so `1.0` and `1e2` are refused. With max 65535, `70000` is
// an integer of the right type but an invalid value.
JsonResult<std::uint64_t> JsonReader::read_unsigned(std::uint64_t max, std::string_view expected) {
  SELVOR_TRY(skip_space());
  if (peek_byte() != '-' && !is_digit(peek_byte()))
    return std::unexpected(invalid_type(expected));
  const Number n = SELVOR_TRY(parse_number());
  if (!n.integer)
    return std::unexpected(
        error(fmt::format("invalid type: {}, expected {}", describe_number(n), expected)));
  if ((n.negative && n.magnitude != 0) || n.magnitude > max)
    return std::unexpected(invalid_value(describe_number(n), expected));
  return n.magnitude;
}

JsonResult<std::int64_t> JsonReader::read_signed(std::string_view expected) {
  SELVOR_TRY(skip_space());
  if (peek_byte() != '-' && !is_digit(peek_byte()))
    return std::unexpected(invalid_type(expected));
  const Number n = SELVOR_TRY(parse_number());
  if (!n.integer)
    return std::unexpected(
        error(fmt::format("invalid type: {}, expected {}", describe_number(n), expected)));
  // Only the positive side needs a check, as parse_number does not mark a negative number below
  // INT64_MIN as an integer.
  if (!n.negative && n.magnitude > static_cast<std::uint64_t>(INT64_MAX))
    return std::unexpected(invalid_value(describe_number(n), expected));
  // Negates in unsigned arithmetic, where wrapping is defined. For a magnitude of 2^63 the result
  // is again 2^63, which converts to INT64_MIN; negating it as a signed value would overflow.
  return n.negative ? static_cast<std::int64_t>(0 - n.magnitude)
                    : static_cast<std::int64_t>(n.magnitude);
}

// Integers are accepted as well, including those too long for 64 bits, since parse_number converts
// the full token in either case.
JsonResult<double> JsonReader::read_double(std::string_view expected) {
  SELVOR_TRY(skip_space());
  if (peek_byte() != '-' && !is_digit(peek_byte()))
    return std::unexpected(invalid_type(expected));
  const Number n = SELVOR_TRY(parse_number());
  return n.value;
}

// Opens a container with the cursor on its bracket. The limit is tested before the bracket is
// consumed, so the error points at it, and it also bounds the recursion of read_value_at_depth.
JsonResult<void> JsonReader::enter(char bracket) {
  if (open_.size() >=
      (syntax_ == JsonSyntax::strict ? json_nesting_limit : relaxed_json_nesting_limit))
    return std::unexpected(peek_error("recursion limit exceeded"));
  (void)bracket;
  ++pos_;
  // 1 means that nothing has been read in this container yet; next_key and next_element set it to
  // 0, after which a comma is required.
  open_.push_back(1);
  return {};
}

JsonResult<void> JsonReader::begin_object(std::string_view expected) {
  SELVOR_TRY(skip_space());
  if (peek_byte() != '{')
    return std::unexpected(invalid_type(expected));
  return enter('{');
}

JsonResult<void> JsonReader::begin_array(std::string_view expected) {
  SELVOR_TRY(skip_space());
  if (peek_byte() != '[')
    return std::unexpected(invalid_type(expected));
  return enter('[');
}

// Gives the next key with the cursor just past its colon, or nullopt once the closing brace has
// been consumed. It needs an object opened by begin_object, and the value must be read or skipped
// before the next call. Repeated keys are returned as they come; detecting them is up to the
// caller.
JsonResult<std::optional<std::string>> JsonReader::next_key() {
  SELVOR_TRY(skip_space());
  const bool first = open_.back() != 0;
  int c = peek_byte();
  if (c == -1)
    return std::unexpected(error("EOF while parsing an object"));
  if (c == '}') {
    ++pos_;
    leave();
    return std::nullopt;
  }
  if (!first) {
    if (c != ',')
      return std::unexpected(peek_error("expected `,` or `}`"));
    ++pos_;
    SELVOR_TRY(skip_space());
    c = peek_byte();
    // A brace right after a comma is a trailing comma, which relaxed syntax accepts as the end of
    // the object.
    if (c == '}') {
      if (syntax_ != JsonSyntax::relaxed)
        return std::unexpected(peek_error("trailing comma"));
      ++pos_;
      leave();
      return std::nullopt;
    }
    if (c == -1)
      return std::unexpected(error("EOF while parsing a value"));
  }
  if (c != '"')
    return std::unexpected(peek_error("key must be a string"));
  // Remembers the offset of the key's opening quote, before decoding moves the cursor past it.
  key_start_ = pos_;
  ++pos_;
  std::string key = SELVOR_TRY(parse_string_body());
  SELVOR_TRY(skip_space());
  if (peek_byte() == -1)
    return std::unexpected(error("EOF while parsing an object"));
  if (peek_byte() != ':')
    return std::unexpected(peek_error("expected `:`"));
  ++pos_;
  open_.back() = 0;
  return key;
}

// True leaves the cursor where an element should start, without checking that one is there: for
// `[1,,2]` the second call returns true and the value reader then fails on the comma. False means
// the closing bracket has been consumed.
JsonResult<bool> JsonReader::next_element() {
  SELVOR_TRY(skip_space());
  const bool first = open_.back() != 0;
  int c = peek_byte();
  if (c == -1)
    return std::unexpected(error("EOF while parsing a list"));
  if (c == ']') {
    ++pos_;
    leave();
    return false;
  }
  if (!first) {
    if (c != ',')
      return std::unexpected(peek_error("expected `,` or `]`"));
    ++pos_;
    SELVOR_TRY(skip_space());
    if (peek_byte() == ']') {
      if (syntax_ != JsonSyntax::relaxed)
        return std::unexpected(peek_error("trailing comma"));
      ++pos_;
      leave();
      return false;
    }
  }
  open_.back() = 0;
  return true;
}

// Closes an array from which the caller wants no more elements, where next_element would accept
// another one. A further element is an error: after two values of `[1,2,3]` this fails at the `3`.
JsonResult<void> JsonReader::end_array() {
  SELVOR_TRY(skip_space());
  const int c = peek_byte();
  if (c == -1)
    return std::unexpected(error("EOF while parsing a list"));
  if (c == ']') {
    ++pos_;
    leave();
    return {};
  }
  // A comma can be a trailing one only after an element, so `[,]` is refused in relaxed syntax
  // too.
  if (c == ',' && open_.back() == 0) {
    ++pos_;
    SELVOR_TRY(skip_space());
    if (peek_byte() == ']') {
      if (syntax_ != JsonSyntax::relaxed)
        return std::unexpected(peek_error("trailing comma"));
      ++pos_;
      leave();
      return {};
    }
  }
  return std::unexpected(peek_error("trailing characters"));
}

// Builds the value and drops it, so skipped content must be as well formed, and within the same
// nesting limit, as content that is read.
JsonResult<void> JsonReader::skip_value() {
  SELVOR_TRY(read_value());
  return {};
}

JsonResult<JsonValue> JsonReader::read_value() { return read_value_at_depth(); }

JsonResult<JsonValue> JsonReader::read_value_at_depth() {
  SELVOR_TRY(skip_space());
  switch (peek_byte()) {
  case -1:
    return std::unexpected(error("EOF while parsing a value"));
  case 'n':
    ++pos_;
    SELVOR_TRY(parse_ident("ull"));
    return JsonValue{};
  case 't':
    ++pos_;
    SELVOR_TRY(parse_ident("rue"));
    return JsonValue::boolean(true);
  case 'f':
    ++pos_;
    SELVOR_TRY(parse_ident("alse"));
    return JsonValue::boolean(false);
  case '"':
    ++pos_;
    {
      std::string text = SELVOR_TRY(parse_string_body());
      return JsonValue::string(std::move(text));
    }
  case '[': {
    SELVOR_TRY(enter('['));
    std::vector<JsonValue> items;
    while (SELVOR_TRY(next_element())) {
      JsonValue item = SELVOR_TRY(read_value_at_depth());
      items.push_back(std::move(item));
    }
    return JsonValue::array(std::move(items));
  }
  case '{': {
    SELVOR_TRY(enter('{'));
    std::vector<JsonMember> members;
    // Members are passed on in source order, with repeated keys included.
    while (auto key = SELVOR_TRY(next_key())) {
      JsonValue value = SELVOR_TRY(read_value_at_depth());
      members.push_back({std::move(*key), std::move(value)});
    }
    return JsonValue::object(std::move(members));
  }
  default:
    if (peek_byte() == '-' || is_digit(peek_byte())) {
      const std::size_t start = pos_;
      // Run for its checks alone: the value keeps the source text, so `1.50` stays `1.50`, while a
      // number beyond the double range, such as `1e400`, still fails.
      SELVOR_TRY(parse_number());
      return JsonValue::number(std::string(text_.substr(start, pos_ - start)));
    }
    return std::unexpected(peek_error("expected value"));
  }
}

// Call after the outermost value. The value readers stop right behind what they read, so without
// this `1 2` would pass as 1.
JsonResult<void> JsonReader::finish() {
  SELVOR_TRY(skip_space());
  if (pos_ < text_.size())
    return std::unexpected(peek_error("trailing characters"));
  return {};
}

JsonResult<JsonValue> parse_json(std::string_view text, JsonSyntax syntax) {
  JsonReader reader(text, syntax);
  JsonValue value = SELVOR_TRY(reader.read_value());
  SELVOR_TRY(reader.finish());
  return value;
}

} // namespace selvor
