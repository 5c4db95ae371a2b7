/*
 * Turns script text into integers and doubles, and doubles into text without an exponent. Both
 * parsers trim Unicode white space, take off one sign, check the rest by hand and return either
 * the number or an arithmetic error. The errors quote the text as passed, not the trimmed part, so
 * text must stay untouched while s and body shrink. Doubles are converted by std::from_chars once
 * the syntax is known to be good, and below_one settles what an out-of-range result becomes.
 */
#include "scrivel/packages/number_text.h"
#include "scrivel/types/float_text.h"

#include "scrivel/packages/unicode_text.h"
#include "scrivel/types/utf8.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace scrivel {

namespace {

// Returns a view into s, so the caller's text must outlive it. If all of s is white space, b
// reaches the end, the second loop doesn't run and the view is empty.
std::string_view trim_white(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size()) {
    std::size_t i = b;
    if (!is_unicode_white_space(utf8_next(s, i)))
      break;
    b = i;
  }
  std::size_t e = s.size();
  while (e > b) {
    std::size_t at = e - 1;
    // Steps back over continuation bytes (10xxxxxx) to the start of the last character, since
    // utf8_next reads forward. For U+3000, bytes e3 80 80, at moves back two.
    while (at > b && (static_cast<unsigned char>(s[at]) & 0xc0) == 0x80)
      --at;
    std::size_t i = at;
    if (!is_unicode_white_space(utf8_next(s, i)))
      break;
    e = at;
  }
  return s.substr(b, e - b);
}

EvalErrorPtr int_error(std::string_view text, const char *why) {
  return arithmetic_error("Error parsing integer number '" + std::string(text) + "': " + why);
}

EvalErrorPtr float_error(std::string_view text, const char *why) {
  return arithmetic_error("Error parsing floating-point number '" + std::string(text) +
                          "': " + why);
}

// The second argument must be lowercase letters: setting bit 0x20 folds just the first one, so
// "INF" matches "inf".
bool same_letters(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if ((a[i] | 0x20) != lower[i])
      return false;
  return true;
}

// Whether a checked decimal (digits, optional point and fraction, optional exponent) that is
// not zero lies below 1 in magnitude: the power of ten of its first significant digit plus
// the exponent. Leading zeros count too, so "0.000…1" is tiny with no exponent written.
bool below_one(std::string_view body) {
  std::size_t e = body.find_first_of("eE");
  std::string_view mantissa = body.substr(0, e);
  std::int64_t power = 0;
  std::size_t point = mantissa.find('.');
  std::size_t whole = point == std::string_view::npos ? mantissa.size() : point;
  std::size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos)
    return true;
  // The power of ten of the first nonzero digit. In "123.4" whole is 3 and first 0, giving 2; in
  // "0.001" whole is 1 and first 4, giving -3. The point sits at index whole, so a digit after it
  // is at least one place further on.
  power = first < whole ? static_cast<std::int64_t>(whole - first) - 1
                        : -static_cast<std::int64_t>(first - whole);
  if (e != std::string_view::npos) {
    std::string_view exp = body.substr(e + 1);
    bool neg = !exp.empty() && exp[0] == '-';
    if (!exp.empty() && (exp[0] == '-' || exp[0] == '+'))
      exp.remove_prefix(1);
    std::int64_t x = 0;
    // Saturated: any exponent this long is out of range whichever way it points.
    for (char c : exp)
      x = x > 1'000'000'000 ? x : x * 10 + (c - '0');
    power += neg ? -x : x;
  }
  return power < 0;
}

} // namespace

std::expected<std::int64_t, EvalErrorPtr> parse_int_radix(std::string_view text,
                                                          std::int64_t radix) {
  if (radix < 2 || radix > 36)
    return std::unexpected(arithmetic_error("Invalid radix: '" + std::to_string(radix) + "'"));
  std::string_view s = trim_white(text);
  if (s.empty())
    return std::unexpected(int_error(text, "cannot parse integer from empty string"));
  bool neg = false;
  if (s[0] == '+' || s[0] == '-') {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty())
    return std::unexpected(int_error(text, "invalid digit found in string"));
  // Accumulated as a negative number so that the smallest integer fits.
  std::int64_t acc = 0;
  // Overflow is noted, not returned at once, so that a bad digit later in the text is still the
  // error reported: "99999999999999999999x" fails for its x, not for its size.
  bool overflow = false;
  for (char c : s) {
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'z' ? c - 'a' + 10
            : c >= 'A' && c <= 'Z' ? c - 'A' + 10
                                   : 99;
    // Any other character counts as 99, above the highest radix, so this one test rejects it as
    // well as digits too large for the radix.
    if (d >= radix)
      return std::unexpected(int_error(text, "invalid digit found in string"));
    if (!overflow &&
        (__builtin_mul_overflow(acc, radix, &acc) || __builtin_sub_overflow(acc, d, &acc)))
      overflow = true;
  }
  if (overflow)
    return std::unexpected(int_error(text, neg ? "number too small to fit in target type"
                                               : "number too large to fit in target type"));
  // "42" has run 0, -4, -42 and is negated here. The smallest i64 has no positive counterpart, so
  // 9223372036854775808 is rejected, while with a minus sign it is returned as it stands.
  if (!neg) {
    if (acc == std::numeric_limits<std::int64_t>::min())
      return std::unexpected(int_error(text, "number too large to fit in target type"));
    acc = -acc;
  }
  return acc;
}

std::expected<double, EvalErrorPtr> parse_float_text(std::string_view text) {
  std::string_view s = trim_white(text);
  if (s.empty())
    return std::unexpected(float_error(text, "cannot parse float from empty string"));
  std::string_view body = s;
  bool neg = false;
  if (body[0] == '+' || body[0] == '-') {
    neg = body[0] == '-';
    body.remove_prefix(1);
  }
  if (same_letters(body, "inf") || same_letters(body, "infinity"))
    return neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  if (same_letters(body, "nan"))
    return std::numeric_limits<double>::quiet_NaN();
  // digits [. digits] [e [sign] digits], with a digit before or after the point.
  std::size_t i = 0, before = 0, after = 0;
  while (i < body.size() && body[i] >= '0' && body[i] <= '9')
    ++i, ++before;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9')
      ++i, ++after;
  }
  // A digit on one side of the point is enough: "5." and ".5" pass, "." does not.
  bool ok = before + after > 0;
  if (ok && i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-'))
      ++i;
    std::size_t digits = 0;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9')
      ++i, ++digits;
    ok = digits > 0;
  }
  // The scan must end at the last character. std::from_chars stops quietly at the first one it
  // can't use, so without this "1.5x" would be read as 1.5.
  if (!ok || i != body.size())
    return std::unexpected(float_error(text, "invalid float literal"));
  double v = 0;
  auto r = std::from_chars(body.data(), body.data() + body.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: the nearest is infinity or zero.
    v = below_one(body) ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (r.ec != std::errc()) {
    return std::unexpected(float_error(text, "invalid float literal"));
  }
  // The sign was taken off because std::from_chars accepts no leading plus. Put back here, it also
  // reaches the edge results: "-0" gives -0.0 and "-1e999" gives -inf.
  return neg ? -v : v;
}

std::string float_plain_text(double x) { return float_text(x, FloatTextForm::plain); }

} // namespace scrivel
