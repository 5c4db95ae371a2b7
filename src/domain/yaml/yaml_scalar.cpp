/*
 * Decides what a scalar means from its spelling. resolve_plain tries null, boolean, integer and
 * float in that order, and a text that no form accepts is a string, so it has no failure result.
 * The spelling helpers can also be called one by one, and then tell the caller that a text does
 * not fit. Integers are read into 128 bits, then stored as a sign and a 64-bit magnitude, with a
 * flag and decimal text for wider ones.
 */
#include "domain/yaml/yaml_scalar.h"

#include "domain/text/ascii.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace selvor::yaml {
namespace {

using u128 = unsigned __int128;

// One digit lookup serves all bases; the bound turns down 8 in octal and a in decimal.
bool digit_of_base(char c, int base, int &value) {
  value = hex_digit_value(c);
  return value >= 0 && value < base;
}

bool digits_to_u128(std::string_view digits, int base, u128 &out) {
  if (digits.empty()) {
    return false;
  }
  u128 value = 0;
  const u128 max = ~u128{0};
  for (char c : digits) {
    int d = 0;
    if (!digit_of_base(c, base, d)) {
      return false;
    }
    // Tests for overflow before multiplying. With a maximum of 255 and base 10, 25 followed by 5
    // passes, as (255 - 5) / 10 is 25, while 25 followed by 6 fails, as 249 / 10 is 24.
    if (value > (max - static_cast<u128>(d)) / static_cast<u128>(base)) {
      return false;
    }
    value = value * static_cast<u128>(base) + static_cast<u128>(d);
  }
  out = value;
  return true;
}

std::string u128_text(u128 value) {
  // The largest 128-bit value has 39 digits; they are produced lowest first and copied out in
  // reverse.
  char digits[40];
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  } while (value != 0);
  std::string text;
  while (n > 0) {
    text.push_back(digits[--n]);
  }
  return text;
}

bool is_decimal_number_text(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    ++i;
  }
  std::size_t int_digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
    ++i;
    ++int_digits;
  }
  std::size_t frac_digits = 0;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
      ++i;
      ++frac_digits;
    }
  }
  // Digits on one side of the point are enough: "1." and ".5" pass, a lone point or sign does not.
  if (int_digits + frac_digits == 0) {
    return false;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
      ++i;
    }
    std::size_t exp_digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
      ++i;
      ++exp_digits;
    }
    if (exp_digits == 0) {
      return false;
    }
  }
  return i == t.size();
}

} // namespace

bool is_null_spelling(std::string_view text) {
  return text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL";
}

std::optional<bool> bool_from_spelling(std::string_view text) {
  if (text == "true" || text == "True" || text == "TRUE") {
    return true;
  }
  if (text == "false" || text == "False" || text == "FALSE") {
    return false;
  }
  return std::nullopt;
}

// True for 007 and -01, but not for 0, 0.5 or 0x10. The number readers use it to keep such texts
// from becoming numbers.
bool is_leading_zero_form(std::string_view text) {
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    text.remove_prefix(1);
  }
  if (text.size() < 2 || text[0] != '0') {
    return false;
  }
  for (char c : text.substr(1)) {
    if (c < '0' || c > '9') {
      return false;
    }
  }
  return true;
}

bool parse_integer(std::string_view text, YamlNode &out) {
  if (text.empty() || is_leading_zero_form(text)) {
    return false;
  }
  bool negative = false;
  std::string_view rest = text;
  int base = 10;
  auto prefixed = [](std::string_view t, int &b) {
    if (t.size() >= 2 && t[0] == '0') {
      if (t[1] == 'x') {
        b = 16;
      } else if (t[1] == 'o') {
        b = 8;
      } else if (t[1] == 'b') {
        b = 2;
      } else {
        return false;
      }
      return true;
    }
    return false;
  };
  // The sign comes before the base prefix, so -0x10 is -16. A sign or prefix with nothing after it
  // leaves no digits, which digits_to_u128 refuses.
  if (rest[0] == '+') {
    rest.remove_prefix(1);
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
      return false;
    }
    if (prefixed(rest, base)) {
      rest.remove_prefix(2);
    }
  } else if (rest[0] == '-') {
    rest.remove_prefix(1);
    negative = true;
    if (prefixed(rest, base)) {
      rest.remove_prefix(2);
    }
  } else if (prefixed(rest, base)) {
    rest.remove_prefix(2);
  }
  u128 value = 0;
  if (!digits_to_u128(rest, base, value)) {
    return false;
  }
  // The range is that of a signed 128-bit integer below zero and an unsigned one above. In
  // resolve_plain a decimal integer beyond it goes on to parse_float.
  constexpr u128 i128_min_magnitude = u128{1} << 127;
  if (negative && value > i128_min_magnitude) {
    return false;
  }
  out.kind = YamlKind::integer;
  out.negative = negative && value != 0;
  // The magnitude keeps just the low 64 bits, so 2^64 is wide with magnitude 0 and needs its text.
  // -2^63 is not wide, -2^63 - 1 is.
  out.wide = value > u128{~std::uint64_t{0}} || (out.negative && value > (u128{1} << 63));
  out.magnitude = static_cast<std::uint64_t>(value);
  if (out.wide) {
    out.text = fmt::format("{}{}", out.negative ? "-" : "", u128_text(value));
  }
  return true;
}

std::optional<double> parse_float(std::string_view text) {
  if (text == ".inf" || text == ".Inf" || text == ".INF" || text == "+.inf" || text == "+.Inf" ||
      text == "+.INF") {
    return HUGE_VAL;
  }
  if (text == "-.inf" || text == "-.Inf" || text == "-.INF") {
    return -HUGE_VAL;
  }
  if (text == ".nan" || text == ".NaN" || text == ".NAN") {
    return std::nan("");
  }
  // strtod would also take hexadecimal floats, inf, nan and leading spaces, so the form is checked
  // first.
  if (!is_decimal_number_text(text) || (text.size() > 1 && text[0] == '+' && text[1] == '-')) {
    return std::nullopt;
  }
  // strtod needs a terminating zero, which a view does not promise.
  const std::string copy(text);
  char *end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  // 1e999 overflows to infinity and is refused, so resolve_plain leaves it a string.
  if (end != copy.c_str() + copy.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

YamlNode resolve_plain(std::string_view text) {
  YamlNode node;
  node.style = ScalarStyle::plain;
  node.text = std::string(text);
  // An empty text returns here, so reading text[0] below is valid.
  if (is_null_spelling(text)) {
    node.kind = YamlKind::null;
    return node;
  }
  if (auto value = bool_from_spelling(text)) {
    node.kind = YamlKind::boolean;
    node.boolean = *value;
    return node;
  }
  // Every number form starts with a digit, a sign or a dot.
  const char first = text[0];
  if (!(first >= '0' && first <= '9') && first != '+' && first != '-' && first != '.') {
    node.kind = YamlKind::string;
    return node;
  }
  if (parse_integer(text, node)) {
    node.text = std::string(text);
    return node;
  }
  if (!is_leading_zero_form(text)) {
    if (auto value = parse_float(text)) {
      node.kind = YamlKind::floating;
      node.floating = *value;
      return node;
    }
  }
  node.kind = YamlKind::string;
  return node;
}

// Leading-zero texts count too, although resolve_plain keeps them as strings: 007 gives true.
bool reads_as_non_string(std::string_view text) {
  return resolve_plain(text).kind != YamlKind::string || is_leading_zero_form(text);
}

} // namespace selvor::yaml
