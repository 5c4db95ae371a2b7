/*
 * Gives Dynamic values the meaning JavaScript expects: typeof names, conversion to number and
 * text, strict and loose equality, key hashes, 32-bit wrapping and property order. The public
 * conversions and comparisons mostly start with read_through, then test for null and for a Date
 * before they look at the kind, because a Date is stored as a marked number. Text becomes a number
 * by way of trim_js_space, text_to_number and read_decimal, and js_is_loosely_equal builds on the
 * text, number and strict comparisons. Map entries whose key starts with "__js_" hold bookkeeping:
 * these functions read them as marks, and js_ordered_keys does not list them under their own
 * names.
 */
#include "script/js/js_values.h"
#include "script/js/js_map.h"
#include "script/js/js_set.h"

#include "domain/text/ascii.h"
#include "script/js/js_date_tag.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/moment/date_text.h"
#include "script/postman/pm_object.h"
#include "script/run/event_loop.h"
#include "script/run/value_text.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <regex>

namespace selvor::script {

using scrivel::Dynamic;
using scrivel::Kind;

namespace {

// Trims Unicode white space (and the line terminators) from both ends.
std::string_view trim_js_space(std::string_view text) {
  auto is_space_at = [&](std::size_t at, std::size_t &width) {
    // U8_NEXT decodes one code point and moves i past it, so width comes out in bytes. Malformed
    // UTF-8 gives a negative c, which counts as no space and stops the trimming there.
    UChar32 c;
    std::int32_t i = static_cast<std::int32_t>(at);
    U8_NEXT(text.data(), i, static_cast<std::int32_t>(text.size()), c);
    width = static_cast<std::size_t>(i) - at;
    // U+FEFF lacks the Unicode White_Space property, but JavaScript trims it, so it is tested by
    // itself.
    return c >= 0 && (u_isUWhiteSpace(c) || c == 0xFEFF);
  };
  std::size_t start = 0, width = 0;
  while (start < text.size() && is_space_at(start, width))
    start += width;
  std::size_t end = text.size();
  while (end > start) {
    std::size_t back = end - 1;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte, since the decoder has
    // to start at the beginning of a character. The bound at start keeps malformed text from
    // running past the part already trimmed.
    while (back > start && (static_cast<unsigned char>(text[back]) & 0xC0) == 0x80)
      --back;
    if (!is_space_at(back, width))
      break;
    end = back;
  }
  return text.substr(start, end - start);
}

// A decimal literal (".5" and "5." allowed) or inf/infinity/nan in any case; NaN otherwise.
double read_decimal(std::string_view t) {
  // The whole text must be one literal: the scan below checks the grammar by hand, and strtod runs
  // only once that has passed. Without the scan strtod would also take forms such as hexadecimal,
  // or stop early at trailing junk. Surrounding space is not skipped, so callers trim first.
  std::string_view body = t;
  bool negative = false;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (iequals_ascii(body, "inf") || iequals_ascii(body, "infinity"))
    return negative ? -INFINITY : INFINITY;
  if (iequals_ascii(body, "nan"))
    return NAN;
  std::size_t i = 0, digits = 0;
  while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i])))
    ++i, ++digits;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i])))
      ++i, ++digits;
  }
  // Digits on either side of the point count, so "5." and ".5" pass, while "." and "+" alone are
  // NaN.
  if (digits == 0)
    return NAN;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < body.size() && (body[j] == '+' || body[j] == '-'))
      ++j;
    std::size_t exp_digits = 0;
    while (j < body.size() && std::isdigit(static_cast<unsigned char>(body[j])))
      ++j, ++exp_digits;
    // An exponent mark needs at least one digit after it: "1e5" is read, "1e" and "1e+" are NaN.
    if (exp_digits == 0)
      return NAN;
    i = j;
  }
  if (i != body.size())
    return NAN;
  // strtod needs a terminated string, which a string_view does not promise, hence the copy. It
  // takes t with its sign, not body.
  const std::string text(t);
  return std::strtod(text.c_str(), nullptr);
}

// Reads a whole text as Number() does: blank text is 0, and any leftover character makes the
// result NaN. For example " 0x1F " is trimmed and gives 31, while "12px" gives NaN.
double text_to_number(std::string_view raw) {
  const std::string_view t = trim_js_space(raw);
  if (t.empty())
    return 0;
  // Setting bit 0x20 lowers an ASCII capital, so "0X" and "0x" are alike. The "0" must come first,
  // so "-0x10" has no base here and ends as NaN in read_decimal.
  const char prefix = t.size() >= 2 && t[0] == '0' ? static_cast<char>(t[1] | 0x20) : '\0';
  if (const int base = prefix == 'x' ? 16 : prefix == 'o' ? 8 : prefix == 'b' ? 2 : 0) {
    // Digits only, up to the unsigned 64-bit range. A "+" before them is refused, as
    // JavaScript's Number("0x+1F") is NaN, so a translated script reads what its peer reads.
    const std::string_view digits = t.substr(2);
    std::uint64_t value = 0;
    const auto [ptr, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // All three tests are needed: "0x" has no digits, a value above 64 bits sets ec, and "0b12"
    // stops at the 2 with text left over.
    if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size())
      return NAN;
    return static_cast<double>(value);
  }
  if (t == "Infinity" || t == "+Infinity")
    return INFINITY;
  if (t == "-Infinity")
    return -INFINITY;
  return read_decimal(t);
}

// Functions are left out on purpose: js_is_loosely_equal tracks them separately.
bool is_object_like(const Dynamic &v) {
  return v.is(Kind::array) || v.is(Kind::blob) || v.is(Kind::map);
}

} // namespace

bool is_marker_key(std::string_view key) noexcept { return key.starts_with("__js_"); }

// The view borrows the text held in the map, so it must not outlive that entry. An absent entry
// and one that is not text both give an empty view, which js_string_of takes as "not an iterator".
std::string_view js_iterator_kind(const scrivel::ScriptMap &m) noexcept {
  const Dynamic *kind = m.find("__js_iterator_kind");
  const auto *s = kind ? string_of(*kind) : nullptr;
  return s ? s->view() : std::string_view();
}

bool is_js_nullish(const Dynamic &value) noexcept {
  const Dynamic &v = read_through(value);
  return v.is_unit() || is_js_null(v);
}

// Also true for a Date, which is a marked number. Code that must tell the two apart has to ask
// is_js_date first, as js_strict_equal does.
bool is_numeric_value(const Dynamic &value) noexcept {
  const Dynamic &v = read_through(value);
  return v.is_int() || v.is_float();
}

// Converts nothing: text, booleans and the rest give NaN. Use js_number_of where JavaScript's
// coercion is wanted. Integers beyond 2^53 may lose their low digits in the double.
double numeric_value(const Dynamic &value) noexcept {
  const Dynamic &v = read_through(value);
  return v.is_int() ? static_cast<double>(v.as_int()) : v.is_float() ? v.as_float() : NAN;
}

bool is_nan_value(const Dynamic &value) noexcept {
  const Dynamic &v = read_through(value);
  return v.is_float() && std::isnan(v.as_float());
}

// The translation emits this for JavaScript's typeof, so it answers JavaScript's names (a
// character "string", a Date "object"), not the native type word with "array" as "object".
std::string_view js_typeof(const Dynamic &value) noexcept {
  const Dynamic &v = read_through(value);
  switch (v.kind()) {
  case Kind::unit:
    return "undefined";
  case Kind::boolean:
    return "boolean";
  case Kind::string:
  // One character is a text to JavaScript, as js_type_of says too.
  case Kind::character:
    return "string";
  case Kind::integer:
  case Kind::floating:
    // A Date is a marked number.
    return is_js_date(v) ? "object" : "number";
  case Kind::fn_ptr:
    return "function";
  case Kind::map:
    // A class value holds its prototype; typeof of a class is "function" in JavaScript.
    return v.as_map().find("__js_proto") ? "function" : "object";
  case Kind::host: {
    const auto pm = postman::as_pm_object(v);
    // A name nothing declares reads as undefined to typeof, which JavaScript never refuses.
    if (pm && pm->class_name() == "undefined")
      return "undefined";
    return pm && pm->is_callable() ? "function" : "object";
  }
  default:
    return "object";
  }
}

// js_typeof has no case of its own for null, so null is answered before the call.
std::string_view js_type_of_value(const Dynamic &value) noexcept {
  if (is_js_null(value))
    return "object";
  return js_typeof(value);
}

// JavaScript's ToNumber: null is 0 but undefined is NaN, true is 1, and text goes through
// text_to_number. Plain objects, functions and host values end in the default as NaN.
double js_number_of(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  if (is_js_null(v))
    return 0;
  switch (v.kind()) {
  case Kind::unit:
    return NAN;
  case Kind::integer:
    // The Invalid Date is NaN as a number.
    if (v.as_int() == std::numeric_limits<std::int64_t>::min() && is_js_date(v))
      return NAN;
    return static_cast<double>(v.as_int());
  case Kind::floating:
    return v.as_float();
  case Kind::boolean:
    return v.as_bool() ? 1 : 0;
  case Kind::string:
    return text_to_number(v.as_string().view());
  case Kind::array: {
    // An array converts by way of its text: [] is 0 and ["7"] is 7. With two or more items the
    // text would contain a comma, so NaN is returned without building it.
    const auto &a = v.as_array();
    if (a.empty())
      return 0;
    if (a.size() == 1)
      return text_to_number(js_string_of(a[0]));
    return NAN;
  }
  default:
    return NAN;
  }
}

// Reads the longest number at the start of the text and ignores the rest: "12.5px" gives 12.5 and
// "1e" gives 1, because the exponent group matches only as a whole. This is what sets it apart
// from text_to_number, which refuses leftovers.
double parse_float_prefix(std::string_view text) {
  // Static, so the costly regex is compiled once, on the first call.
  static const std::regex pattern(
      R"(^[\s]*[+-]?(?:Infinity|(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?))");
  std::match_results<std::string_view::const_iterator> m;
  if (!std::regex_search(text.begin(), text.end(), m, pattern))
    return NAN;
  // A match holds at least one character, so taking the address of its first one is valid. The
  // match includes the leading white space, which read_decimal would refuse, so it is trimmed off.
  const std::string_view matched = trim_js_space(std::string_view(&*m[0].first, m[0].length()));
  if (matched == "Infinity" || matched == "+Infinity")
    return INFINITY;
  if (matched == "-Infinity")
    return -INFINITY;
  return read_decimal(matched);
}

// A digits count out of range comes back as the error text, not as an exception. Digits are worked
// on as text, because scaling the double first would round it before the real rounding.
std::expected<std::string, Error> js_to_fixed(double x, const Dynamic &digits_value) {
  double d = is_numeric_value(digits_value) ? numeric_value(digits_value) : 0;
  if (std::isnan(d))
    d = 0;
  // The fraction is dropped before the range check, so -0.5 counts as 0 and passes, while -1 and
  // 101 are refused.
  d = std::trunc(d);
  if (d < 0 || d > 100)
    return std::unexpected(
        std::string("RangeError: toFixed() digits argument must be between 0 and 100"));
  const int digits = static_cast<int>(d);
  // JavaScript also falls back to the ordinary number text here. The limit leaves at most 21
  // digits before the point, so with 1100 after it the result fits the buffer.
  if (!std::isfinite(x) || std::fabs(x) >= 1e21)
    return js_number_to_string(x);
  // The exact decimal expansion of |x|, then JavaScript's round-half-up on it.
  char buffer[1200];
  // A double has at most 1074 binary places, and so as many decimal ones, so 1100 digits show it
  // exactly and snprintf rounds nothing. That is why 1.005 to two digits gives "1.00": the stored
  // value is slightly below 1.005.
  std::snprintf(buffer, sizeof buffer, "%.1100f", std::fabs(x));
  std::string_view all(buffer);
  const std::size_t point = all.find('.');
  // From here work holds the kept digits without the point, so a carry can run across it.
  std::string work(all.substr(0, point));
  work += all.substr(point + 1, static_cast<std::size_t>(digits));
  // Looks at the first dropped digit. For 9.99 with one digit, work is "99" and the dropped digit
  // is 9: both nines turn to 0, a 1 goes in front, and "100" becomes "10.0" once the point is
  // back.
  if (all[point + 1 + static_cast<std::size_t>(digits)] >= '5') {
    std::size_t i = work.size();
    while (i > 0 && work[i - 1] == '9')
      work[--i] = '0';
    if (i == 0)
      work.insert(work.begin(), '1');
    else
      ++work[i - 1];
  }
  // The place is counted from the end, since a carry may have added a digit in front.
  if (digits > 0)
    work.insert(work.size() - static_cast<std::size_t>(digits), ".");
  // The sign comes last, as the rounding worked on the absolute value. Negative zero is not below
  // 0 and stays "0".
  if (x < 0)
    work.insert(work.begin(), '-');
  return work;
}

// JavaScript's String(). It calls itself for array items and for the fields of regular expressions
// and errors. The marks on arrays and maps are tested before the general forms, because Map, Set,
// RegExp and iterators share those kinds.
std::string js_string_of(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  if (is_js_null(v))
    return "null";
  switch (v.kind()) {
  case Kind::unit:
    return "undefined";
  case Kind::integer:
  case Kind::floating:
    // Must come before the number form, or a Date would print as its bare number.
    if (is_js_date(v))
      return dates::date_string(static_cast<std::int64_t>(numeric_value(v)));
    return js_number_to_string(numeric_value(v));
  case Kind::string:
    return v.as_string().str();
  case Kind::character: {
    std::string out;
    append_utf8(out, v.as_char());
    return out;
  }
  case Kind::boolean:
    return v.as_bool() ? "true" : "false";
  case Kind::array: {
    if (v.tag() == js_map_tag)
      return "[object Map]";
    if (v.tag() == js_set_tag)
      return "[object Set]";
    std::string out;
    const auto &a = v.as_array();
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (i)
        out += ',';
      // A null or undefined item adds nothing but keeps its comma: [1, null, 2] gives "1,,2".
      // Nested arrays flatten, so [1, [2, 3]] gives "1,2,3".
      if (!is_js_nullish(a[i]))
        out += js_string_of(a[i]);
    }
    return out;
  }
  case Kind::blob: {
    std::string out;
    const auto &b = v.as_blob();
    for (std::size_t i = 0; i < b.size(); ++i)
      out += (i ? "," : "") + std::to_string(b[i]);
    return out;
  }
  case Kind::map: {
    const auto &m = v.as_map();
    const Dynamic *type = m.find("__js_type");
    if (type && string_of(*type) && string_of(*type)->view() == "RegExp") {
      const Dynamic *source = m.find("source");
      const Dynamic *flags = m.find("flags");
      return "/" + (source ? js_string_of(*source) : std::string()) + "/" +
             (flags ? js_string_of(*flags) : std::string());
    }
    // Iterators made by entries() carry a kind of their own, which is shown under the common name:
    // "Map Entries" prints as "[object Map Iterator]". Other kinds print as they are.
    if (const std::string_view kind = js_iterator_kind(m); !kind.empty())
      return "[object " +
             std::string(kind == "Map Entries"   ? "Map Iterator"
                         : kind == "Set Entries" ? "Set Iterator"
                                                 : kind) +
             "]";
    // An instance of a class that extends Error reads as Error.prototype.toString does.
    if (const Dynamic *chain = m.find("__js_class"); chain && read_through(*chain).is(Kind::array))
      for (const Dynamic &c : read_through(*chain).as_array())
        if (const auto *name = string_of(c); name && name->view() == "Error") {
          // A missing or undefined name reads as "Error" and a missing message as empty. Name
          // "TypeError" with message "bad" gives "TypeError: bad"; if either is empty, the other
          // stands alone without the colon.
          const Dynamic *n = m.find("name");
          const Dynamic *msg = m.find("message");
          const std::string shown = n && !n->is_unit() ? js_string_of(*n) : "Error";
          std::string text = msg && !msg->is_unit() ? js_string_of(*msg) : "";
          if (shown.empty() || text.empty())
            return shown.empty() ? text : shown;
          std::string out = shown;
          out += ": ";
          out += text;
          return out;
        }
    return "[object Object]";
  }
  case Kind::fn_ptr:
    // The script's own function as written; otherwise the name the script gave it, not the
    // engine's name of a closure.
    if (auto source = js_function_source(v.as_fn_ptr()))
      return std::string(*source);
    return "function " + std::string(js_function_name(v.as_fn_ptr())) + "() { [native code] }";
  case Kind::host:
    if (auto pm = postman::as_pm_object(v))
      return pm->text_form();
    if (v.as_host().host_type_id() == JsPromise::type_id)
      return "[object Promise]";
    return script_value_to_text(v);
  default:
    return script_value_to_text(v);
  }
}

namespace {

// Walks the chain of shared wrappers and reports whether one of them is a reference cell. It needs
// the value as passed in: read_through has already stepped past those wrappers.
bool holds_reference(const Dynamic &v) noexcept {
  for (const Dynamic *cur = &v; cur->is_shared(); cur = &cur->as_shared().value)
    if (cur->as_shared().reference)
      return true;
  return false;
}

} // namespace

// The order of tests matters: null, then Date, then numbers, and only then the kinds. Integers and
// floats are different kinds, so 1 and 1.0 would be unequal if the kinds were compared first.
bool js_strict_equal(const Dynamic &value_a, const Dynamic &value_b) {
  const Dynamic &a = read_through(value_a);
  const Dynamic &b = read_through(value_b);
  if (is_js_null(a) || is_js_null(b))
    return is_js_null(a) && is_js_null(b);
  // A Date is an object: the same one only, never a number.
  if (is_js_date(a) || is_js_date(b))
    return is_js_date(a) && is_js_date(b) && same_js_date(a, b) &&
           (numeric_value(a) == numeric_value(b) ||
            (std::isnan(numeric_value(a)) && std::isnan(numeric_value(b))));
  if (is_numeric_value(a) && is_numeric_value(b)) {
    // Two integers are compared as integers, because beyond 2^53 neighbouring values can turn into
    // the same double. NaN is never an integer and stays unequal to itself in the line after.
    if (a.is_int() && b.is_int())
      return a.as_int() == b.as_int();
    return numeric_value(a) == numeric_value(b);
  }
  if (a.kind() != b.kind())
    return false;
  switch (a.kind()) {
  case Kind::unit:
    return true;
  case Kind::boolean:
    return a.as_bool() == b.as_bool();
  case Kind::string:
    return a.as_string().view() == b.as_string().view();
  case Kind::character:
    return a.as_char() == b.as_char();
  case Kind::fn_ptr:
    return a.as_fn_ptr().fn_name.view() == b.as_fn_ptr().fn_name.view();
  case Kind::host:
    // Each read of a pm member wraps the same object anew: the object is what counts.
    if (const auto pa = postman::as_pm_object(a))
      return pa == postman::as_pm_object(b);
    return &a.as_host() == &b.as_host();
  default:
    // An object in a reference cell is itself: the same object or another one. Objects the
    // host built as plain values are the same when they hold the same.
    if (holds_reference(value_a) || holds_reference(value_b))
      return &a == &b;
    return script_values_deep_equal(a, b);
  }
}

// Values that compare equal as keys need the same hash, so a change to how js_strict_equal treats
// a kind has to be matched here. The small constants only keep the kinds apart; a clash costs
// time, not correctness.
std::uint64_t js_same_value_zero_hash(const Dynamic &value) noexcept {
  const Dynamic &v = read_through(value);
  if (is_js_null(v))
    return 1;
  if (is_numeric_value(v)) {
    // Hashing through double gives the integer 1 and the float 1.0 one hash, as js_strict_equal
    // holds them equal. Large integers may share a hash, which is harmless.
    const double x = numeric_value(v);
    // NaN is one key, and +0 and -0 are one.
    return std::isnan(x) ? 2 : std::hash<double>{}(x == 0 ? 0.0 : x);
  }
  switch (v.kind()) {
  case Kind::unit:
    return 3;
  case Kind::boolean:
    return v.as_bool() ? 4 : 5;
  case Kind::string:
    return std::hash<std::string_view>{}(v.as_string().view());
  case Kind::character:
    return std::hash<char32_t>{}(v.as_char()) ^ 6;
  case Kind::fn_ptr:
    return std::hash<std::string_view>{}(v.as_fn_ptr().fn_name.view()) ^ 7;
  case Kind::host:
    return std::hash<const void *>{}(&v.as_host());
  default:
    // Objects in reference cells are keys by identity; equal plain values share one hash.
    return holds_reference(value) ? std::hash<const void *>{}(&v) : 8;
  }
}

// Null and undefined equal each other and nothing else, so they are settled first; otherwise null
// would turn into 0 below and equal 0.
bool js_is_loosely_equal(const Dynamic &value_a, const Dynamic &value_b) {
  if (is_js_nullish(value_a))
    return is_js_nullish(value_b);
  if (is_js_nullish(value_b))
    return false;
  const Dynamic &a = read_through(value_a);
  const Dynamic &b = read_through(value_b);
  const bool a_object = is_object_like(a), b_object = is_object_like(b);
  const bool a_fn = a.is(Kind::fn_ptr), b_fn = b.is(Kind::fn_ptr);
  // Two objects are equal as for ===: by the identity their reference cells give them.
  if (a_object && b_object)
    return js_strict_equal(value_a, value_b);
  if ((a_object || a_fn) && (b_object || b_fn))
    return false;
  // One side is now an object or function and the other is neither, so it is replaced by its text
  // and compared again, once. For [0] == false, the text "0" meets false, and both become 0, so
  // they are equal.
  if (a_object || a_fn)
    return js_is_loosely_equal(Dynamic::from_text(js_string_of(a)), b);
  if (b_object || b_fn)
    return js_is_loosely_equal(a, Dynamic::from_text(js_string_of(b)));
  if (a.kind() == b.kind() &&
      (!a.is(Kind::host) || a.as_host().host_type_id() == b.as_host().host_type_id()))
    return js_strict_equal(a, b);
  if (is_numeric_value(a) && is_numeric_value(b))
    return js_strict_equal(a, b);
  // Mixed kinds meet as numbers: "" == 0 and true == 1 hold. A side that does not convert is NaN,
  // which equals nothing.
  return js_number_of(a) == js_number_of(b);
}

// JavaScript's ToInt32, as the bitwise operators need it: the value is cut to a whole number and
// wrapped modulo 2^32. 4294967295 becomes -1, and 2147483648 becomes -2147483648.
std::int32_t js_to_int32(double x) {
  if (!std::isfinite(x))
    return 0;
  // fmod keeps the sign of x, so a negative remainder is lifted into 0 to 2^32 - 1. Converting a
  // negative double straight to unsigned would be undefined.
  double m = std::fmod(std::trunc(x), 4294967296.0);
  if (m < 0)
    m += 4294967296.0;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(m));
}

Dynamic js_number_value(double x) {
  // 9e15 lies just under 2^53, so each whole number let through is exact as an integer. Negative
  // zero stays a float, because an integer would lose its sign; NaN and the infinities fail the
  // first test and stay floats too.
  if (std::fabs(x) < 9e15 && x == std::trunc(x) && !(x == 0 && std::signbit(x)))
    return Dynamic::from_int(static_cast<std::int64_t>(x));
  return Dynamic::from_float(x);
}

// Takes "total" out of "__js_get_total" or "__js_set_total". A bare prefix names no property and
// gives nullopt. The view points into key and lives no longer than it.
std::optional<std::string_view> accessor_property(std::string_view key) noexcept {
  for (std::string_view prefix : {"__js_get_", "__js_set_"})
    if (key.size() > prefix.size() && key.starts_with(prefix))
      return key.substr(prefix.size());
  return std::nullopt;
}

// Lists keys in JavaScript's order: array indexes by rising number, then the other names in the
// order the map's entries give them. Keys "b", "10", "2", "a" come out as "2", "10", "b", "a".
// With accessors set, getters and setters appear under their property name.
std::vector<std::string> js_ordered_keys(const scrivel::ScriptMap &map, bool accessors) {
  std::vector<std::pair<std::uint64_t, std::string>> indexes;
  std::vector<std::string> others;
  std::vector<std::string_view> accessor_names;
  // Properties defined as not enumerable are kept, but not listed.
  const scrivel::Dynamic *hidden_entry = map.find("__js_hidden");
  const scrivel::Dynamic *hidden_value = hidden_entry ? &read_through(*hidden_entry) : nullptr;
  const scrivel::ScriptMap *hidden =
      hidden_value && hidden_value->is(scrivel::Kind::map) ? &hidden_value->as_map() : nullptr;
  for (const auto &entry : map.entries()) {
    std::string_view key = entry.key.view();
    if (is_marker_key(key)) {
      // A getter and a setter of one name are one property, where the first of them stands.
      const auto name = accessors ? accessor_property(key) : std::nullopt;
      // If the map also holds a plain entry of that name, the accessor is skipped, since the entry
      // is listed at its own place and the name must not appear twice.
      if (!name || map.find(*name) ||
          std::find(accessor_names.begin(), accessor_names.end(), *name) != accessor_names.end())
        continue;
      accessor_names.push_back(*name);
      key = *name;
    }
    // By now key may be an accessor's property name, so hidden accessors are left out as well.
    if (hidden && hidden->find(key))
      continue;
    std::uint64_t n = 0;
    // Only the canonical spelling is an index: "0" and "7" are, "07" is not. Ten digits at most
    // also means the parse below cannot overflow 64 bits.
    const bool digits =
        !key.empty() && key.size() <= 10 &&
        std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        (key.size() == 1 || key[0] != '0');
    if (digits) {
      std::from_chars(key.data(), key.data() + key.size(), n);
      // 2^32 - 2 is the largest array index in JavaScript. A larger number falls through and is
      // kept among the names.
      if (n <= 4294967294ull) {
        indexes.emplace_back(n, std::string(key));
        continue;
      }
    }
    others.emplace_back(key);
  }
  std::stable_sort(indexes.begin(), indexes.end(),
                   [](const auto &x, const auto &y) { return x.first < y.first; });
  std::vector<std::string> out;
  out.reserve(indexes.size() + others.size());
  for (auto &[n, key] : indexes)
    out.push_back(std::move(key));
  for (auto &key : others)
    out.push_back(std::move(key));
  return out;
}

} // namespace selvor::script
