// node_assert_strict_equal and assert_that: Node's assert module with its message forms.
#include "script/node/node_modules.h"

#include "script/js/js_display.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_values.h"
#include "script/native_flags.h"
#include "script/run/value_text.h"

#include <cmath>

namespace selvor::script::node {

using scrivel::Dynamic;
using scrivel::Kind;

namespace {

// Counts code points, not bytes, by skipping UTF-8 continuation bytes (10xxxxxx): "é" is C3 A9 and
// counts as 1. The length limits and the caret column below rely on this.
std::size_t scalar_count(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    n += (c & 0xc0) != 0x80;
  return n;
}

// Null is excluded explicitly because it is held as a map; without that test null would count as
// an object and never equal null.
bool is_compound(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  return v.is(Kind::array) || (v.is(Kind::map) && !is_js_null(v));
}

// Matches integer 0 and both float zeros, since -0.0 == 0; callers compare the sign separately.
bool is_numeric_zero(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  return (v.is_int() && v.as_int() == 0) || (v.is_float() && v.as_float() == 0);
}

} // namespace

std::string inspect_for_assert(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  if (v.is_unit())
    return "undefined";
  if (is_js_null(v))
    return "null";
  if (const auto *s = string_of(v)) {
    const std::string_view text = s->view();
    const bool single = text.find('\'') != std::string_view::npos;
    const bool dbl = text.find('"') != std::string_view::npos;
    // Double quotes are used just when the text has a single quote and no double one: it's becomes
    // "it's". With both kinds present, single quotes stay and the inner ones are escaped.
    const char quote = single && !dbl ? '"' : '\'';
    std::string out(1, quote);
    for (char c : text) {
      // Escaping keeps a string's rendering on one line, so its own line breaks can't trigger the
      // multi-line test in strict_equal_failure.
      if (c == '\n')
        out += "\\n";
      else if (c == '\'' && quote == '\'')
        out += "\\'";
      else
        out += c;
    }
    return out + quote;
  }
  // Integers go through the same double formatting as floats, so 1 and 1.0 print alike.
  if (v.is_int())
    return js_number_to_string(static_cast<double>(v.as_int()));
  if (v.is_float())
    return js_number_to_string(v.as_float());
  if (v.is_bool())
    return v.as_bool() ? "true" : "false";
  InspectOptions whole;
  return js_inspect(v, whole);
}

// Returns nullopt when the values match, otherwise the message without its "AssertionError: "
// prefix, which strict_equal adds. A unit message means the script gave none.
std::optional<std::string> strict_equal_failure(const Dynamic &actual, const Dynamic &expected,
                                                const Dynamic &message) {
  const Dynamic &a = read_through(actual);
  const Dynamic &b = read_through(expected);
  // Object.is: NaN is NaN, 0 is not -0; objects are never the same here (values are copies).
  if (!is_compound(a) && !is_compound(b)) {
    // Needs its own test, because NaN is not strictly equal to itself.
    if (is_nan_value(a) && is_nan_value(b))
      return std::nullopt;
    if (js_strict_equal(a, b) &&
        !(is_numeric_zero(a) && is_numeric_zero(b) &&
          std::signbit(numeric_value(a)) != std::signbit(numeric_value(b))))
      return std::nullopt;
  }
  const std::string A = inspect_for_assert(a), B = inspect_for_assert(b);
  if (!read_through(message).is_unit()) {
    // Node 20 adds the values after a message of the script's own.
    std::string m = script_value_to_text(read_through(message));
    if (!is_compound(a) && !is_compound(b))
      m += "\n\n" + A + " !== " + B + "\n";
    return m;
  }
  // Reached even for [1] against [1], as compound values skip the equality tests above.
  if (is_compound(a) && is_compound(b) && A == B)
    return "Values have same structure but are not reference-equal:\n\n" + A + "\n";
  const std::string head = "Expected values to be strictly equal:";
  const std::string diff = head + "\n+ actual - expected\n\n+ " + A + "\n- " + B;
  const std::string shortform = head + "\n\n" + A + " !== " + B + "\n";
  // Equal texts would read as "x !== x" in the short form, and multi-line ones don't fit it.
  if (A.find('\n') != std::string::npos || B.find('\n') != std::string::npos || A == B)
    return diff;
  const std::size_t n = scalar_count(A) + scalar_count(B);
  if (n <= 12) {
    if (is_compound(a) || is_compound(b))
      return diff;
    // 0 against -0 gets here because their signs differ; it takes the diff form despite being
    // short.
    if (is_numeric_value(a) && is_numeric_zero(a) && is_numeric_zero(b))
      return diff;
    return shortform;
  }
  if ((is_compound(a) && is_compound(b)) || n > 79)
    return diff;
  std::size_t common = 0;
  while (common < A.size() && common < B.size() && A[common] == B[common])
    ++common;
  // The shared prefix is found in bytes but turned into code points to place the caret. For
  // 'abcdef' and 'abcxyz', quotes included, n is 16 and i is 4, so the caret goes under d, after
  // two spaces that match the "- " prefix.
  std::size_t i = scalar_count(std::string_view(A).substr(0, common));
  // The opening quote counts towards the prefix, so two strings need at least two equal leading
  // characters to get a caret.
  if (i <= 2)
    return diff;
  return diff + "\n  " + std::string(i, ' ') + "^";
}

namespace {

scrivel::NativeResult strict_equal(const scrivel::CallContext &, scrivel::CallArgs a) {
  if (auto failure = strict_equal_failure(*a[0], *a[1], *a[2]))
    return std::unexpected(js_error("AssertionError: " + *failure));
  return Dynamic();
}

// The other assert functions, translated into a condition, the script's message (unit when it
// gave none) and Node's own message.
scrivel::NativeResult assert_that(const scrivel::CallContext &, scrivel::CallArgs a) {
  // as_bool relies on the table declaring this argument boolean, just as as_string below relies on
  // the third being a string.
  if (read_through(*a[0]).as_bool())
    return Dynamic();
  const Dynamic &message = read_through(*a[1]);
  return std::unexpected(
      js_error("AssertionError: " + (message.is_unit() ? read_through(*a[2]).as_string().str()
                                                       : script_value_to_text(message))));
}

namespace T = scrivel::type_ids;
using native_flags::V;
const scrivel::NativeFnDesc node_assert_table[] = {
    {"node_assert_strict_equal", strict_equal, V, 3, {T::any, T::any, T::any}},
    {"assert_that", assert_that, V, 3, {T::boolean, T::any, T::string}},
};

} // namespace

// The span points at a table with static storage, so it stays valid for the whole run.
std::span<const scrivel::NativeFnDesc> node_assert_functions() { return node_assert_table; }

} // namespace selvor::script::node
