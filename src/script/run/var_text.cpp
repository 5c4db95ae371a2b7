/*
 * Turns script values into stored variable text with a type tag, and turns such pairs back into
 * values. The writing side looks through shared cells, takes the special cases (JsNull, dates,
 * undefined) before the plain kinds, and returns the VarType that the reading side later switches
 * on. Reading has no failure result: a text that does not fit its tag comes back unchanged as
 * plain text. The js flag decides how missing variables, undefined and JSON null read, so it has
 * to match the kind of script that asks.
 */
#include "script/run/var_text.h"

#include "domain/text/ascii.h"
#include "domain/text/blank.h"
#include "script/js/js_date_tag.h"
#include "script/js/js_null.h"
#include "script/js/js_values.h"
#include "script/moment/date_text.h"
#include "script/run/value_text.h"
#include "scrivel/types/script_map.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace selvor::script {

using scrivel::Dynamic;
using scrivel::Kind;

std::pair<std::string, VarType> script_value_to_var_text(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  if (v.is_shared()) // a cell being written: its plain text
    return {script_value_to_text(v), VarType::text};
  if (is_js_null(v))
    return {"null", VarType::json};
  if (is_js_date(v) || is_js_moment(v)) {
    // A Date or a moment is kept as JSON.stringify writes it, its ISO text, not as the number
    // that carries it; an invalid one as null.
    const double ms = numeric_value(v);
    // The finite check comes before the cast, since converting NaN or infinity to an integer is
    // undefined. A finite time for which iso_text gives nothing falls through to "null" as well.
    if (std::isfinite(ms))
      if (auto iso = dates::iso_text(static_cast<std::int64_t>(ms)))
        return {std::move(*iso), VarType::text};
    return {"null", VarType::json};
  }
  switch (v.kind()) {
  case Kind::integer:
    return {std::to_string(v.as_int()), VarType::number};
  case Kind::floating: {
    double x = v.as_float();
    if (std::isnan(x))
      return {"NaN", VarType::number};
    if (std::isinf(x))
      return {x > 0 ? "Infinity" : "-Infinity", VarType::number};
    return {plain_float_text(x), VarType::number};
  }
  case Kind::boolean:
    return {v.as_bool() ? "true" : "false", VarType::boolean};
  case Kind::array:
  case Kind::map:
    return {script_value_to_json_text(v), VarType::json};
  case Kind::string:
    return {v.as_string().str(), VarType::text};
  default:
    return {script_value_to_text(v), VarType::text};
  }
}

// Unit has to be caught here: script_value_to_var_text would tag it as text, and it would read
// back as "" and no longer as undefined.
std::pair<std::string, VarType> js_value_to_var_text(const Dynamic &value) {
  if (read_through(value).is_unit())
    return {std::string(), VarType::undefined};
  return script_value_to_var_text(value);
}

namespace {

std::string_view trim_ws(std::string_view s) { return trim_unicode(s); }

// Checks the whole grammar by hand before calling strtod, which alone would also take hex digits
// or stop early at trailing text. ".5", "5." and "1.5e3" pass; ".", "1e" and "12px" give nothing.
std::optional<double> decimal_float(std::string_view t) {
  std::string_view body = t;
  bool neg = false;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    neg = body[0] == '-';
    body.remove_prefix(1);
  }
  if (iequals_ascii(body, "inf") || iequals_ascii(body, "infinity"))
    return neg ? -INFINITY : INFINITY;
  if (iequals_ascii(body, "nan"))
    return NAN;
  // digits [. digits] [e [sign] digits], at least one digit before the exponent
  std::size_t i = 0, digits = 0;
  while (i < body.size() && body[i] >= '0' && body[i] <= '9')
    ++i, ++digits;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9')
      ++i, ++digits;
  }
  if (digits == 0)
    return std::nullopt;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-'))
      ++i;
    std::size_t exp_digits = 0;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9')
      ++i, ++exp_digits;
    if (exp_digits == 0)
      return std::nullopt;
  }
  if (i != body.size())
    return std::nullopt;
  // strtod reads up to a terminating NUL, which a string_view does not promise, hence the copy.
  std::string copy(t);
  return std::strtod(copy.c_str(), nullptr);
}

} // namespace

Dynamic typed_text_to_value(std::string_view text, VarType type, bool js) {
  switch (type) {
  case VarType::number: {
    std::string_view t = trim_ws(text);
    if (t == "NaN")
      return Dynamic::from_float(NAN);
    if (t == "Infinity")
      return Dynamic::from_float(INFINITY);
    if (t == "-Infinity")
      return Dynamic::from_float(-INFINITY);
    // One sign at most: from_chars would take the "-" of "+-5" as the sign.
    std::string_view digits = t;
    bool second_sign = false;
    if (!digits.empty() && digits[0] == '+') {
      digits.remove_prefix(1);
      second_sign = !digits.empty() && (digits[0] == '+' || digits[0] == '-');
    }
    std::int64_t i = 0;
    // The integer form counts only when it uses up the text. "42" gives an integer; "1.5" stops at
    // the point and "9223372036854775808" does not fit 64 bits, so both go on to decimal_float.
    if (!digits.empty() && !second_sign) {
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), i);
      if (ec == std::errc() && end == digits.data() + digits.size())
        return Dynamic::from_int(i);
    }
    if (auto f = decimal_float(t))
      return Dynamic::from_float(*f);
    // The fallback returns the text as it was stored, with the white space that trimming took off
    // for the tests above.
    return Dynamic::from_text(text);
  }
  case VarType::boolean: {
    std::string_view t = trim_ws(text);
    if (t == "true")
      return Dynamic::from_bool(true);
    if (t == "false")
      return Dynamic::from_bool(false);
    return Dynamic::from_text(text);
  }
  case VarType::undefined:
    return js ? Dynamic() : Dynamic::from_text(text);
  case VarType::json:
    // The stored text reads back only as the JSON reader takes it, nesting limit included.
    if (auto v = parse_json_document(text, js))
      return std::move(*v);
    return Dynamic::from_text(text);
  case VarType::text:
    break;
  }
  return Dynamic::from_text(text);
}

Dynamic stored_var_to_value(const std::optional<std::pair<std::string, VarType>> &stored, bool js) {
  if (!stored)
    return js ? Dynamic() : Dynamic::from_text("");
  return typed_text_to_value(stored->first, stored->second, js);
}

Dynamic drop_undefined_deep(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  if (v.is(Kind::array)) {
    scrivel::Array out;
    // A unit item is copied as unit, so the items after it keep their indices.
    for (const Dynamic &e : v.as_array())
      out.push_back(drop_undefined_deep(e));
    return Dynamic::from_array(std::move(out));
  }
  if (v.is(Kind::map)) {
    scrivel::ScriptMap out;
    // The test looks through a shared cell, so an entry whose cell holds unit is dropped like a
    // plain unit.
    for (const auto &e : v.as_map().entries())
      if (!read_through(e.value).is_unit())
        out.set(e.key, drop_undefined_deep(e.value));
    return Dynamic::from_map(std::move(out));
  }
  return v.clone();
}

} // namespace selvor::script
