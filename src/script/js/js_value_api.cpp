// The JavaScript value, operator and JSON functions the translation calls.
#include "base/try.h"
#include "domain/text/ascii.h"
#include "script/js/js_date_tag.h"
#include "script/js/js_json.h"
#include "script/js/js_map.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_runtime.h"
#include "script/js/js_set.h"
#include "script/js/js_values.h"
#include "script/js/utf16_text.h"
#include "script/native_flags.h"
#include "script/postman/pm_buffer.h"
#include "script/postman/pm_object.h"
#include "script/run/error_text.h"
#include "script/run/event_loop.h"
#include "script/run/run_handles.h"
#include "script/run/run_setup.h"
#include "script/run/script_cache.h"
#include "script/run/value_text.h"
#include "scrivel/types/display.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"
#include "scrivel/types/type_id_name.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace selvor::script {

namespace {

using scrivel::Array;
using scrivel::CallArgs;
using scrivel::CallContext;
using scrivel::Dynamic;
using scrivel::Kind;
using scrivel::NativeResult;
using scrivel::ScriptMap;
namespace T = scrivel::type_ids;
using native_flags::M;
using native_flags::P;
using native_flags::V;

NativeResult text(std::string_view s) { return Dynamic::from_text(s); }
NativeResult boolean(bool b) { return Dynamic::from_bool(b); }

NativeResult f_truthy(const CallContext &, CallArgs a) { return boolean(js_truthy_value(*a[0])); }
NativeResult f_nullish(const CallContext &, CallArgs a) { return boolean(is_js_nullish(*a[0])); }
// A side of an operator as JavaScript reads it: an object by its own valueOf or toString
// (kept in `store`), anything else as it is.
std::expected<const Dynamic *, scrivel::EvalErrorPtr>
operand(const CallContext &ctx, const Dynamic &v, Dynamic &store, bool string_first = false) {
  if (!v.is(Kind::map))
    return &v;
  auto converted = SELVOR_TRY(js_own_primitive(ctx, v, string_first));
  if (!converted)
    return &v;
  store = std::move(*converted);
  return &store;
}

NativeResult f_str(const CallContext &ctx, CallArgs a) {
  Dynamic store;
  const Dynamic *v = SELVOR_TRY(operand(ctx, read_through(*a[0]), store, true));
  return text(js_string_of(*v));
}
NativeResult f_to_number(const CallContext &ctx, CallArgs a) {
  Dynamic store;
  const Dynamic *v = SELVOR_TRY(operand(ctx, read_through(*a[0]), store));
  return js_number_value(js_number_of(*v));
}
// An integer is its own number: the counters ++ and -- step read back as this.
NativeResult f_integer_to_number(const CallContext &, CallArgs a) {
  return Dynamic::from_int(a[0]->as_int());
}
// x++ as translated: js_step(1, x) is x's number plus 1.
NativeResult f_step(const CallContext &ctx, CallArgs a) {
  Dynamic store;
  const Dynamic *v = SELVOR_TRY(operand(ctx, read_through(*a[1]), store));
  // A step of 0 (x++ read as a value) keeps -0, which 0 added would make 0.
  const double x = js_number_of(*v);
  return js_number_value(a[0]->as_int() == 0 ? x : x + static_cast<double>(a[0]->as_int()));
}
NativeResult f_integer_step(const CallContext &, CallArgs a) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a[1]->as_int(), a[0]->as_int(), &sum))
    return js_number_value(static_cast<double>(a[1]->as_int()) +
                           static_cast<double>(a[0]->as_int()));
  return Dynamic::from_int(sum);
}
NativeResult f_type_of(const CallContext &, CallArgs a) {
  return text(std::string(js_type_of_value(*a[0])));
}
NativeResult f_typeof(const CallContext &, CallArgs a) {
  return text(std::string(js_typeof(*a[0])));
}
// String(x) as the translation emits it: undefined is "undefined", as JavaScript writes it.
NativeResult f_string(const CallContext &ctx, CallArgs a) { return f_str(ctx, a); }

// Number.prototype.toString(radix), as V8 writes it: the fraction's digits only as far as
// the double's precision, rounded to even.
std::string number_in_radix(double value, int radix) {
  static constexpr std::string_view digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  if (std::isnan(value))
    return "NaN";
  if (std::isinf(value))
    return value < 0 ? "-Infinity" : "Infinity";
  const bool negative = value < 0;
  if (negative)
    value = -value;
  double integer = std::floor(value);
  double fraction = value - integer;
  double delta =
      std::max(0.5 * (std::nextafter(value, INFINITY) - value), std::nextafter(0.0, 1.0));
  std::string frac;
  if (fraction >= delta) {
    do {
      fraction *= radix;
      delta *= radix;
      const int digit = static_cast<int>(fraction);
      frac += digits[static_cast<std::size_t>(digit)];
      fraction -= digit;
      if ((fraction > 0.5 || (fraction == 0.5 && (digit & 1))) && fraction + delta > 1) {
        // Round up, carrying through the digits written.
        while (true) {
          if (frac.empty()) {
            integer += 1;
            break;
          }
          const char c = frac.back();
          frac.pop_back();
          const int d = c > '9' ? c - 'a' + 10 : c - '0';
          if (d + 1 < radix) {
            frac += digits[static_cast<std::size_t>(d) + 1];
            break;
          }
        }
        break;
      }
    } while (fraction >= delta);
  }
  std::string whole;
  while (std::ilogb(integer / radix) > 52) {
    integer /= radix;
    whole += '0';
  }
  do {
    const double remainder = std::fmod(integer, radix);
    whole += digits[static_cast<std::size_t>(remainder)];
    integer = (integer - remainder) / radix;
  } while (integer > 0);
  if (negative)
    whole += '-';
  std::reverse(whole.begin(), whole.end());
  return frac.empty() ? whole : whole + "." + frac;
}

// x.toString() and x.toString(radix) as JavaScript answers them for numbers, arrays and
// objects (an object's own toString is called); Postman objects, Buffers and the rest keep
// their own to_string.
NativeResult f_js_to_string(const CallContext &ctx, CallArgs a) {
  // undefined.toString() reads a member of nothing, as in JavaScript.
  if (auto e = js_method_on_nothing(ctx, *a[0], "toString"))
    return std::unexpected(std::move(e));
  const Dynamic &v = read_through(*a[0]);
  if ((v.is_int() || v.is_float()) && !is_js_date(v)) {
    const double x = numeric_value(v);
    if (a.size() < 2 || read_through(*a[1]).is_unit())
      return text(js_number_to_string(x));
    const double r = std::trunc(js_number_of(*a[1]));
    if (!(r >= 2 && r <= 36))
      return std::unexpected(
          js_engine_error(ctx, "RangeError: toString() radix argument must be between 2 and 36",
                          "RangeError: radix must be between 2 and 36"));
    return text(r == 10 ? js_number_to_string(x) : number_in_radix(x, static_cast<int>(r)));
  }
  if (a.size() == 1 && !is_js_null(v) && (v.is(Kind::array) || v.is(Kind::map))) {
    if (const ScriptMap *m = map_of(v))
      if (auto f = map_fn(*m, "toString")) {
        Dynamic self = v.clone();
        return call_with_this(ctx, *f, &self, {});
      }
    const Dynamic *type = v.is(Kind::map) ? v.as_map().find("__js_type") : nullptr;
    if (!type || (type->is_string() && type->as_string().view() == "RegExp"))
      return text(js_string_of(v));
  }
  // A function's own text (its source, as written), not the engine's name of it.
  if (v.is(Kind::fn_ptr) && (js_function_source(v.as_fn_ptr()) ||
                             run_handles(ctx).setup->syntax == ScriptSyntax::postman))
    return text(js_string_of(v));
  // A Date's own toString (its long local text), not its milliseconds.
  if (a.size() == 1 && is_js_date(v))
    return text(js_string_of(v));
  return ctx.call_by_name("to_string", a);
}
NativeResult f_length(const CallContext &ctx, CallArgs a) {
  const Dynamic &v = read_through(*a[0]);
  if (v.is_unit() || is_js_null(v)) {
    const std::string shown = v.is_unit() ? "undefined" : "null";
    return std::unexpected(
        js_error(run_handles(ctx).setup->syntax == ScriptSyntax::bruno
                     ? "TypeError: cannot read property 'length' of " + shown
                     : "TypeError: Cannot read properties of " + shown + " (reading 'length')"));
  }
  // A Postman object answers its own length (a list's count).
  if (postman::as_pm_object(v))
    return js_get_property(ctx, v, "length");
  // A function's count of declared parameters is not kept with it.
  if (v.is(Kind::fn_ptr))
    return std::unexpected(
        js_error("TypeError: Function.prototype.length is not supported in Selvor's scripts"));
  return js_length_of(v);
}

// Number(x) as the translation emits it: undefined is NaN and a length read of undefined
// throws, as in JavaScript, rather than 0.
NativeResult f_number(const CallContext &, CallArgs a) {
  return Dynamic::from_float(js_number_of(*a[0]));
}

NativeResult f_number_constant(const CallContext &, CallArgs a) {
  const std::string_view name = a[0]->as_string().view();
  double x = NAN;
  if (name == "EPSILON")
    x = std::numeric_limits<double>::epsilon();
  else if (name == "MAX_VALUE")
    x = std::numeric_limits<double>::max();
  else if (name == "MIN_VALUE")
    x = std::numeric_limits<double>::denorm_min();
  else if (name == "MAX_SAFE_INTEGER")
    x = 9007199254740991.0;
  else if (name == "MIN_SAFE_INTEGER")
    x = -9007199254740991.0;
  else if (name == "POSITIVE_INFINITY")
    x = INFINITY;
  else if (name == "NEGATIVE_INFINITY")
    x = -INFINITY;
  return Dynamic::from_float(x);
}

// What failed inside a called function, from the first line of the caught message ("Function
// not found: SIGNATURE (line L, position P)"): a missing function or a property read of
// undefined, the two that JavaScript words as a TypeError.
scrivel::EvalErrorPtr failure_inside_call(std::string_view kind, std::string_view message) {
  if (kind != "ErrorInFunctionCall")
    return nullptr;
  std::string_view line = message.substr(0, message.find('\n'));
  if (const std::size_t at = line.rfind(" (line "); at != std::string_view::npos)
    line = line.substr(0, at);
  constexpr std::string_view missing = "Function not found: ";
  if (line.starts_with(missing))
    return scrivel::EvalError::with_text(scrivel::ErrorKind::ErrorFunctionNotFound,
                                         std::string(line.substr(missing.size())));
  if (line.starts_with("Unknown property '"))
    return scrivel::EvalError::with_text(scrivel::ErrorKind::ErrorDotExpr, std::string(line));
  return nullptr;
}

// The translation line a caught error happened at: inside a called function, the line its
// message's first line gives ("... (line L, position P)"), not the call's.
std::size_t caught_line(const ScriptMap &m, std::string_view kind, std::string_view message) {
  if (kind == "ErrorInFunctionCall") {
    const std::string_view first = message.substr(0, message.find('\n'));
    if (const std::size_t at = first.rfind(" (line "); at != std::string_view::npos) {
      std::size_t n = 0;
      for (std::size_t i = at + 7; i < first.size() && first[i] >= '0' && first[i] <= '9'; ++i)
        n = n * 10 + static_cast<std::size_t>(first[i] - '0');
      return n;
    }
  }
  const Dynamic *line = m.find("line");
  return line && line->is_int() ? static_cast<std::size_t>(line->as_int()) : 0;
}

NativeResult f_caught(const CallContext &ctx, CallArgs a) {
  const ScriptSyntax syntax = run_handles(ctx).setup->syntax;
  if (syntax == ScriptSyntax::scrivel)
    return a[0]->clone();
  const ScriptMap *m = map_of(*a[0]);
  const Dynamic *error = m ? m->find("error") : nullptr;
  const Dynamic *message = m ? m->find("message") : nullptr;
  if (!error || !message || !string_of(*error) || !string_of(*message))
    return a[0]->clone();
  auto text_of = [&](std::string_view key) {
    const Dynamic *v = m->find(key);
    return v && string_of(*v) ? string_of(*v)->str() : std::string();
  };
  const std::string_view name = string_of(*error)->view();
  scrivel::EvalErrorPtr e;
  if (name == "ErrorDotExpr")
    e = scrivel::EvalError::with_text(scrivel::ErrorKind::ErrorDotExpr, string_of(*message)->str());
  else if (name == "ErrorPropertyNotFound")
    e = scrivel::EvalError::with_text(scrivel::ErrorKind::ErrorPropertyNotFound,
                                      string_of(*message)->str());
  else if (name == "ErrorVariableNotFound")
    e = scrivel::EvalError::with_text(scrivel::ErrorKind::ErrorVariableNotFound,
                                      text_of("variable"));
  else if (name == "ErrorFunctionNotFound")
    e = scrivel::EvalError::with_text(scrivel::ErrorKind::ErrorFunctionNotFound,
                                      text_of("function"));
  else if (auto inner = failure_inside_call(name, string_of(*message)->view()))
    e = std::move(inner);
  else
    return a[0]->clone();
  return text(with_callee_named(js_error_message(*e, syntax), run_handles(ctx).prepared.get(),
                                caught_line(*m, name, string_of(*message)->view())));
}

// No text (JavaScript's undefined) is unit, whatever the kind of the value.
NativeResult json_result(const CallContext &ctx, const Dynamic &v, std::string_view unit,
                         const Dynamic *replacer = nullptr) {
  std::string out;
  scrivel::EvalErrorPtr error;
  const JsonWrite r = json_stringify_value(v, unit, "", out, &ctx, &error, replacer);
  if (r == JsonWrite::failed)
    return std::unexpected(std::move(error));
  if (r == JsonWrite::circular || r == JsonWrite::too_deep)
    return std::unexpected(js_error(json_write_error_text(r)));
  if (r == JsonWrite::nothing)
    return Dynamic();
  return Dynamic::from_text(out);
}

NativeResult f_to_json(const CallContext &ctx, CallArgs a) { return json_result(ctx, *a[0], ""); }

// JSON.stringify(value, replacer, space): a numeric space indents by that many spaces (at most
// 10), a text space by its first ten characters.
NativeResult f_to_json_spaced(const CallContext &ctx, CallArgs a) {
  std::string unit;
  const Dynamic &space = read_through(*a[2]);
  if (is_numeric_value(space)) {
    const double n = std::clamp(std::trunc(numeric_value(space)), 0.0, 10.0);
    unit.assign(static_cast<std::size_t>(std::isnan(n) ? 0 : n), ' ');
  } else if (const auto *s = string_of(space)) {
    // Ten characters as JavaScript counts them (UTF-16 units), never a cut inside one.
    unit = utf8_of(std::u16string_view(utf16_of(s->view())).substr(0, 10));
  }
  return json_result(ctx, *a[0], unit, a[1]);
}

// A bad JSON.parse in newman's words: the reason with the line and column (in characters,
// from 1), then that line and a caret under the column.
std::string sandbox_json_error(std::string_view text, const Error &e) {
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
    return "No data, empty input at 1:1\n" + std::string(text.substr(0, text.find('\n'))) + "\n^";
  const TextPosition at = e.position.value_or(TextPosition{1, 0});
  std::size_t start = 0;
  for (std::size_t l = 1; l < at.line; ++l) {
    const std::size_t feed = text.find('\n', start);
    if (feed == std::string_view::npos)
      break;
    start = feed + 1;
  }
  const std::string_view line = text.substr(start, text.find('\n', start) - start);
  const bool ended = e.message.starts_with("EOF while parsing");
  // The reader's column counts bytes up to the offending one; newman counts characters.
  const std::size_t byte = std::min(line.size(), ended ? at.column : at.column - (at.column > 0));
  std::size_t column = 1;
  for (std::size_t i = 0; i < byte; ++i)
    column += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
  std::string reason;
  if (ended) {
    reason = "Unexpected end of input";
  } else if (e.message == "trailing comma" && byte < line.size()) {
    reason = line[byte] == '}' ? "Trailing comma in object" : "Trailing comma in array";
  } else {
    std::size_t n = 1;
    while (byte + n < line.size() && (static_cast<unsigned char>(line[byte + n]) & 0xC0) == 0x80)
      ++n;
    reason = byte < line.size() ? "Unexpected token '" + std::string(line.substr(byte, n)) + "'"
                                : std::string("Unexpected end of input");
  }
  return fmt::format("{} at {}:{}\n{}\n{}^", reason, at.line, column, line,
                     std::string(column - 1, ' '));
}

// A bad JSON.parse in the words of Bruno's sandbox, which names the token it met and no
// position: "expecting property name", "unexpected token: 'tru'".
std::string sandbox_json_error_bruno(std::string_view text, const Error &e) {
  const TextPosition at = e.position.value_or(TextPosition{1, 0});
  std::size_t start = 0;
  for (std::size_t l = 1; l < at.line; ++l) {
    const std::size_t feed = text.find('\n', start);
    if (feed == std::string_view::npos)
      break;
    start = feed + 1;
  }
  const std::string_view line = text.substr(start, text.find('\n', start) - start);
  auto word_char = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$';
  };
  // The token at a byte of the line: a word whole, anything else its one character.
  auto token_at = [&](std::size_t byte) -> std::string {
    if (byte >= line.size())
      return {};
    std::size_t from = byte;
    while (from > 0 && word_char(line[from - 1]) && word_char(line[byte]))
      --from;
    std::size_t to = byte + 1;
    while (word_char(line[byte]) && to < line.size() && word_char(line[to]))
      ++to;
    return std::string(line.substr(from, to - from));
  };
  const std::string_view m = e.message;
  const std::size_t byte = at.column > 0 ? at.column - 1 : 0;
  if (m.starts_with("EOF while parsing")) {
    // A word cut short by the end ("tru") is a token of its own; a number's "e" wants digits.
    const std::string_view trimmed = text.substr(0, text.find_last_not_of(" \t\r\n") + 1);
    std::size_t from = trimmed.size();
    while (from > 0 && (trimmed[from - 1] >= 'a' && trimmed[from - 1] <= 'z'))
      --from;
    if (m == "EOF while parsing a value" && from < trimmed.size()) {
      if (from > 0 && trimmed[from - 1] >= '0' && trimmed[from - 1] <= '9')
        return "Exponent part is missing a number";
      return "unexpected token: '" + std::string(trimmed.substr(from)) + "'";
    }
    // The end where a list or an object wants its next part: what that part is. The innermost
    // open bracket, outside strings, tells which.
    std::vector<char> open_brackets;
    bool in_string = false;
    std::size_t key_quote = std::string_view::npos;
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
      const char c = trimmed[i];
      if (in_string) {
        if (c == '\\')
          ++i;
        else if (c == '"')
          in_string = false;
      } else if (c == '"') {
        in_string = true;
        key_quote = i;
      } else if (c == '{' || c == '[') {
        open_brackets.push_back(c);
      } else if ((c == '}' || c == ']') && !open_brackets.empty()) {
        open_brackets.pop_back();
      }
    }
    const char last = trimmed.empty() ? '\0' : trimmed.back();
    if (!in_string && !open_brackets.empty() && open_brackets.back() == '[' && last != '[' &&
        last != ',')
      return "expecting ']'";
    if (!in_string && !open_brackets.empty() && open_brackets.back() == '{') {
      if (last == '{' || last == ',')
        return "expecting property name";
      if (last == '"' && key_quote != std::string_view::npos) {
        // A key when the text before its opening quote is "{" or ",".
        const std::size_t before = key_quote == 0
                                       ? std::string_view::npos
                                       : trimmed.find_last_not_of(" \t\r\n", key_quote - 1);
        if (before != std::string_view::npos && (trimmed[before] == '{' || trimmed[before] == ','))
          return "expecting ':'";
      }
      if (last != ':')
        return "expecting '}'";
    }
    return "Unexpected end of JSON input";
  }
  if (m == "key must be a string")
    return "expecting property name";
  if (m == "expected `:`")
    return "expecting ':'";
  if (m == "expected `,` or `]`")
    return "expecting ']'";
  if (m == "expected `,` or `}`")
    return "expecting '}'";
  if (m == "trailing comma")
    return byte < line.size() && line[byte] == '}' ? "expecting property name"
                                                   : "unexpected token: ']'";
  if (m == "trailing characters")
    return "unexpected data at the end";
  if (m == "invalid number")
    return "Unexpected number";
  if ((m == "expected value" || m == "expected ident") && byte < line.size())
    return "unexpected token: '" + token_at(byte) + "'";
  return e.text();
}

NativeResult parse_json_text(const CallContext &ctx, std::string_view text) {
  const ScriptSyntax syntax = run_handles(ctx).setup->syntax;
  const bool postman = syntax == ScriptSyntax::postman;
  // Postman drops one byte-order mark, also one that went through a wrong character set.
  if (postman)
    for (std::string_view mark : {"\xEF\xBB\xBF", "\xC3\xAF\xC2\xBB\xC2\xBF", "\xC3\xBE\xC3\xBF",
                                  "\xC3\xBF\xC3\xBE", "\xEB\xAE\xBF"})
      if (text.starts_with(mark)) {
        text.remove_prefix(mark.size());
        break;
      }
  // newman's sandbox throws its JSONError (a SyntaxError) in its own words; elsewhere the
  // SyntaxError holds the reader's words.
  auto v = parse_json_document(text, syntax != ScriptSyntax::scrivel);
  if (!v && v.error().message.starts_with(json_too_deep_prefix))
    return std::unexpected(js_error("TypeError: " + v.error().message));
  if (!v)
    return std::unexpected(
        js_error(postman ? "JSONError: " + sandbox_json_error(text, v.error())
                 : syntax == ScriptSyntax::bruno
                     ? "SyntaxError: " + sandbox_json_error_bruno(text, v.error())
                     : "SyntaxError: " + v.error().text()));
  return std::move(*v);
}

NativeResult f_parse_json(const CallContext &ctx, CallArgs a) {
  return parse_json_text(ctx, a[0]->as_string().view());
}

// JSON.parse reads any other value as its text: undefined is the text "undefined", which
// newman's sandbox refuses in words of its own before reading it.
NativeResult f_parse_json_value(const CallContext &ctx, CallArgs a) {
  if (read_through(*a[0]).is_unit() && run_handles(ctx).setup->syntax == ScriptSyntax::postman)
    return std::unexpected(js_error("JSONError: \"undefined\" is not valid JSON"));
  return parse_json_text(ctx, js_string_of(*a[0]));
}

// JSON.parse's reviver: each property from the innermost out, called with its holder as
// this, the key and the value; undefined removes the property (an element becomes undefined).
NativeResult revive(const CallContext &ctx, const scrivel::FnPtr &reviver, Dynamic &holder,
                    const std::string &key, Dynamic value) {
  if (value.is(Kind::array)) {
    for (std::size_t i = 0; i < value.as_array().size(); ++i) {
      Dynamic element = value.as_array()[i].clone();
      Dynamic r = SELVOR_TRY(revive(ctx, reviver, value, std::to_string(i), std::move(element)));
      if (i < value.as_array().size())
        value.as_array()[i] = std::move(r);
    }
  } else if (value.is(Kind::map) && !is_js_null(value)) {
    for (const std::string &k : js_ordered_keys(value.as_map())) {
      const Dynamic *member = value.as_map().find(k);
      if (!member)
        continue;
      Dynamic r = SELVOR_TRY(revive(ctx, reviver, value, k, member->clone()));
      if (read_through(r).is_unit())
        value.as_map().remove(k);
      else
        value.as_map().set(scrivel::ImmutableString(k), std::move(r));
    }
  }
  std::vector<Dynamic> args;
  args.push_back(Dynamic::from_text(key));
  args.push_back(std::move(value));
  return call_with_this(ctx, reviver, &holder, std::move(args));
}

NativeResult f_json_parse_revive(const CallContext &ctx, CallArgs a) {
  Dynamic parsed = SELVOR_TRY(parse_json_text(ctx, js_string_of(*a[0])));
  const Dynamic &reviver = read_through(*a[1]);
  if (!reviver.is(Kind::fn_ptr))
    return parsed;
  ScriptMap root;
  root.set("", parsed.clone());
  Dynamic holder = Dynamic::from_map(std::move(root));
  return revive(ctx, reviver.as_fn_ptr(), holder, "", std::move(parsed));
}

NativeResult f_strict_eq(const CallContext &, CallArgs a) {
  return boolean(js_strict_equal(*a[0], *a[1]));
}
NativeResult f_loose_eq(const CallContext &, CallArgs a) {
  return boolean(js_is_loosely_equal(*a[0], *a[1]));
}
// js_eq is offered as JavaScript's ==, and gives its answers: null == undefined, true == 1 and
// "1.0" == 1 hold, "true" == true does not (the library's lenient equality gave the contrary).
NativeResult f_eq(const CallContext &, CallArgs a) {
  return boolean(js_is_loosely_equal(*a[0], *a[1]));
}

NativeResult f_null_eq(const CallContext &, CallArgs) { return boolean(true); }
NativeResult f_null_ne(const CallContext &, CallArgs) { return boolean(false); }
NativeResult f_null_text(const CallContext &, CallArgs) { return text("null"); }
NativeResult f_js_null(const CallContext &, CallArgs) { return js_null(); }

// A read of a name the script does not declare: the host's stand-in for a name nothing binds
// fails as JavaScript's read does; any other value passes through.
NativeResult f_declared(const CallContext &ctx, CallArgs a) {
  if (auto pm = postman::as_pm_object(*a[0]); pm && pm->class_name() == "undefined")
    if (auto read = pm->get_property(ctx, pm, "value"); !read)
      return std::unexpected(std::move(read.error()));
  return std::move(*a[0]);
}

NativeResult f_value_add(const CallContext &ctx, CallArgs a) {
  const Dynamic &x = read_through(*a[0]);
  const Dynamic &y = read_through(*a[1]);
  // Host values (a CryptoJS word array joined to a text) keep the + their module gives them.
  auto host = [](const Dynamic &v) { return v.is(Kind::host) && !is_js_null(v); };
  // Adding a name nothing declares reads it: JavaScript's ReferenceError, which the stand-in
  // raises on any read of a member.
  for (const Dynamic *v : {&x, &y})
    if (auto pm = postman::as_pm_object(*v); pm && pm->class_name() == "undefined")
      if (auto read = pm->get_property(ctx, pm, "value"); !read)
        return std::unexpected(std::move(read.error()));
  if (host(x) || host(y))
    return ctx.call_by_name("+", a);
  if (x.is(Kind::map) || y.is(Kind::map)) {
    Dynamic xs, ys;
    const Dynamic *px = SELVOR_TRY(operand(ctx, x, xs));
    const Dynamic *py = SELVOR_TRY(operand(ctx, y, ys));
    if (px != &x || py != &y) {
      Dynamic l = px->clone(), r = py->clone();
      Dynamic *both[] = {&l, &r};
      return f_value_add(ctx, both);
    }
  }
  if (x.is_int() && y.is_int()) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(x.as_int(), y.as_int(), &sum))
      return Dynamic::from_int(sum);
    return Dynamic::from_float(static_cast<double>(x.as_int()) + static_cast<double>(y.as_int()));
  }
  auto texty = [](const Dynamic &v) {
    return v.is_string() || v.is(Kind::character) || v.is(Kind::array) || v.is(Kind::blob) ||
           v.is(Kind::map);
  };
  if (texty(x) || texty(y))
    return text(js_string_of(x) + js_string_of(y));
  return js_number_value(js_number_of(x) + js_number_of(y));
}

// <, >, <= and >= as JavaScript compares: each side taken to a primitive (an array or
// object to its text, a Date to its time), two texts by UTF-16 units, anything else as numbers
// (NaN never compares).
NativeResult f_compare(const CallContext &ctx, CallArgs a) {
  const Dynamic &x = read_through(*a[0]);
  const Dynamic &y = read_through(*a[1]);
  const std::string_view op = a[2]->as_string().view();
  auto host = [](const Dynamic &v) { return v.is(Kind::host) && !is_js_null(v); };
  if (host(x) || host(y))
    return ctx.call_by_name(op, a.first(2));
  if (x.is(Kind::map) || y.is(Kind::map)) {
    Dynamic xs, ys;
    const Dynamic *px = SELVOR_TRY(operand(ctx, x, xs));
    const Dynamic *py = SELVOR_TRY(operand(ctx, y, ys));
    if (px != &x || py != &y) {
      Dynamic l = px->clone(), r = py->clone(), o = a[2]->clone();
      Dynamic *all[] = {&l, &r, &o};
      return f_compare(ctx, all);
    }
  }
  auto texty = [](const Dynamic &v) {
    return !is_js_date(v) && (v.is_string() || v.is(Kind::character) || v.is(Kind::array) ||
                              v.is(Kind::blob) || v.is(Kind::map));
  };
  int order = 0;
  if (texty(x) && texty(y)) {
    const std::u16string l = utf16_of(js_string_of(x)), r = utf16_of(js_string_of(y));
    order = l < r ? -1 : (l == r ? 0 : 1);
  } else {
    auto number = [&](const Dynamic &v) {
      return texty(v) ? js_number_of(Dynamic::from_text(js_string_of(v))) : js_number_of(v);
    };
    const double l = number(x), r = number(y);
    if (std::isnan(l) || std::isnan(r))
      return Dynamic::from_bool(false);
    order = l < r ? -1 : (l == r ? 0 : 1);
  }
  if (op == "<")
    return Dynamic::from_bool(order < 0);
  if (op == ">")
    return Dynamic::from_bool(order > 0);
  if (op == "<=")
    return Dynamic::from_bool(order <= 0);
  return Dynamic::from_bool(order >= 0);
}

// The sides of -, *, / and % as JavaScript takes them: a host value keeps its module's
// operator, an object gives its valueOf.
struct NumericSides {
  Dynamic xs, ys;
  const Dynamic *x = nullptr, *y = nullptr;
};
std::expected<void, scrivel::EvalErrorPtr> numeric_sides(const CallContext &ctx, CallArgs a,
                                                         NumericSides &s) {
  s.x = SELVOR_TRY(operand(ctx, read_through(*a[0]), s.xs));
  s.y = SELVOR_TRY(operand(ctx, read_through(*a[1]), s.ys));
  return {};
}

// * and - where a side is no number literal: a text from a variable, true, null or an object
// is taken to its number as JavaScript does (Scrivel's own operators refuse them).
NativeResult multiply_or_subtract(const CallContext &ctx, CallArgs a, bool multiply) {
  const Dynamic &x0 = read_through(*a[0]), &y0 = read_through(*a[1]);
  if (x0.is_int() && y0.is_int()) {
    std::int64_t r = 0;
    if (!(multiply ? __builtin_mul_overflow(x0.as_int(), y0.as_int(), &r)
                   : __builtin_sub_overflow(x0.as_int(), y0.as_int(), &r)))
      return Dynamic::from_int(r);
  }
  if (x0.is(Kind::host) && !is_js_null(x0))
    return ctx.call_by_name(multiply ? "*" : "-", a);
  NumericSides s;
  SELVOR_TRY(numeric_sides(ctx, a, s));
  const double l = js_number_of(*s.x), r = js_number_of(*s.y);
  return js_number_value(multiply ? l * r : l - r);
}

NativeResult f_mul(const CallContext &ctx, CallArgs a) {
  return multiply_or_subtract(ctx, a, true);
}
NativeResult f_sub(const CallContext &ctx, CallArgs a) {
  return multiply_or_subtract(ctx, a, false);
}

NativeResult bit_operand(const CallContext &ctx, const Dynamic &v0, std::uint32_t &out) {
  if (v0.is_int()) {
    out = static_cast<std::uint32_t>(v0.as_int());
    return Dynamic();
  }
  Dynamic store;
  const Dynamic *v = SELVOR_TRY(operand(ctx, v0, store));
  out = static_cast<std::uint32_t>(js_to_int32(js_number_of(*v)));
  return Dynamic();
}

// &, |, ^, <<, >> and >>> on 32-bit integers; only >>> gives an unsigned result.
NativeResult f_bits(const CallContext &ctx, CallArgs a) {
  std::uint32_t x = 0, y = 0;
  SELVOR_TRY(bit_operand(ctx, read_through(*a[0]), x));
  SELVOR_TRY(bit_operand(ctx, read_through(*a[1]), y));
  const std::string_view op = a[2]->as_string().view();
  const unsigned shift = y & 31U;
  std::uint32_t r = 0;
  if (op == "&")
    r = x & y;
  else if (op == "|")
    r = x | y;
  else if (op == "^")
    r = x ^ y;
  else if (op == "<<")
    r = x << shift;
  else if (op == ">>")
    r = static_cast<std::uint32_t>(static_cast<std::int32_t>(x) >> shift);
  else
    return Dynamic::from_int(static_cast<std::int64_t>(x >> shift));
  return Dynamic::from_int(static_cast<std::int32_t>(r));
}

NativeResult f_bit_not(const CallContext &ctx, CallArgs a) {
  std::uint32_t x = 0;
  SELVOR_TRY(bit_operand(ctx, read_through(*a[0]), x));
  return Dynamic::from_int(static_cast<std::int32_t>(~x));
}

NativeResult f_neg(const CallContext &ctx, CallArgs a) {
  const Dynamic &x0 = read_through(*a[0]);
  if (x0.is_int() && x0.as_int() != 0 && x0.as_int() != std::numeric_limits<std::int64_t>::min())
    return Dynamic::from_int(-x0.as_int());
  Dynamic store;
  const Dynamic *x = SELVOR_TRY(operand(ctx, x0, store));
  return Dynamic::from_float(-js_number_of(*x));
}

NativeResult f_div(const CallContext &ctx, CallArgs a) {
  NumericSides s;
  SELVOR_TRY(numeric_sides(ctx, a, s));
  const Dynamic &x = *s.x;
  const Dynamic &y = *s.y;
  if (x.is_int() && y.is_int() && y.as_int() != 0 &&
      !(x.as_int() == std::numeric_limits<std::int64_t>::min() && y.as_int() == -1) &&
      x.as_int() % y.as_int() == 0)
    return Dynamic::from_int(x.as_int() / y.as_int());
  return Dynamic::from_float(js_number_of(x) / js_number_of(y));
}

NativeResult f_mod(const CallContext &ctx, CallArgs a) {
  NumericSides s;
  SELVOR_TRY(numeric_sides(ctx, a, s));
  const Dynamic &x = *s.x;
  const Dynamic &y = *s.y;
  if (x.is_int() && y.is_int() && y.as_int() != 0)
    return Dynamic::from_int(y.as_int() == -1 ? 0 : x.as_int() % y.as_int());
  return Dynamic::from_float(std::fmod(js_number_of(x), js_number_of(y)));
}

bool text_is_error_of(std::string_view text, std::string_view name) {
  return text == name ||
         (text.size() > name.size() && text.starts_with(name) && text[name.size()] == ':');
}

NativeResult f_instanceof(const CallContext &, CallArgs a) {
  if (auto blob = postman::blob_instance_of(*a[0], *a[1]))
    return boolean(*blob);
  if (auto buffer = postman::buffer_instance_of(*a[0], *a[1]))
    return boolean(*buffer);
  const Dynamic &value = read_through(*a[0]);
  std::vector<std::string> chain;
  if (const ScriptMap *m = map_of(value))
    if (const Dynamic *names = m->find("__js_class"); names && read_through(*names).is(Kind::array))
      for (const auto &n : read_through(*names).as_array())
        chain.push_back(script_value_to_text(n));
  auto in_chain = [&](std::string_view name) {
    return std::find(chain.begin(), chain.end(), name) != chain.end();
  };
  if (const ScriptMap *ctor = map_of(*a[1])) {
    const Dynamic *name = ctor->find("__js_name");
    return boolean(name && in_chain(script_value_to_text(*name)));
  }
  std::string name = script_value_to_text(*a[1]);
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
    name = name.substr(1, name.size() - 2);
  static constexpr std::string_view errors[] = {"TypeError",   "EvalError", "RangeError",
                                                "SyntaxError", "JSONError", "ReferenceError",
                                                "URIError"};
  if (name == "Boolean")
    return boolean(value.is_bool());
  if (name == "Date")
    return boolean(is_js_date(value));
  if (name == "RegExp") {
    const ScriptMap *m = map_of(value);
    const Dynamic *type = m ? m->find("__js_type") : nullptr;
    const auto *text = type ? string_of(*type) : nullptr;
    return boolean(text && text->view() == "RegExp");
  }
  if (name == "Promise")
    return boolean(value.is(Kind::host) && value.as_host().host_type_id() == JsPromise::type_id);
  if (name == "Object")
    return boolean(value.is(Kind::array) || value.is(Kind::map) || is_js_date(value));
  // Texts and numbers are primitives, never String or Number objects.
  if (name == "String" || name == "Number")
    return boolean(false);
  // Map and Set are types of their own (tagged arrays), so a plain object is no Map and a
  // plain array no Set, and neither of them is an Array.
  if (name == "Map")
    return boolean(is_js_map(value));
  if (name == "Set")
    return boolean(is_js_set(value));
  if (name == "Array")
    return boolean(value.is(Kind::array) && !is_js_collection(value));
  if (name == "Function")
    return boolean(value.is(Kind::fn_ptr) ||
                   (value.is(Kind::map) && value.as_map().find("__js_proto")));
  const auto *s = string_of(value);
  if (name == "Error") {
    if (in_chain("Error"))
      return boolean(true);
    if (!s)
      return boolean(false);
    if (text_is_error_of(s->view(), "Error"))
      return boolean(true);
    return boolean(std::any_of(std::begin(errors), std::end(errors),
                               [&](std::string_view e) { return text_is_error_of(s->view(), e); }));
  }
  // newman's JSONError is a SyntaxError.
  if (name == "SyntaxError" && s && text_is_error_of(s->view(), "JSONError"))
    return boolean(true);
  if (std::find(std::begin(errors), std::end(errors), name) != std::end(errors))
    return boolean(in_chain(name) || (s && text_is_error_of(s->view(), name)));
  return boolean(false);
}

NativeResult f_type_is(const CallContext &, CallArgs a) {
  const Dynamic &v = read_through(*a[0]);
  const std::string_view name = a[1]->as_string().view();
  if (name == "map" || name == "object")
    return boolean(v.is(Kind::map));
  if (name == "bool" || name == "boolean")
    return boolean(v.is_bool());
  if (name == "null" || name == "undefined")
    return boolean(v.is_unit());
  // A Map or Set is a tagged array, not an array to the script.
  if (name == "array")
    return boolean(v.is(Kind::array) && !is_js_collection(v));
  if (name == "string")
    return boolean(v.is_string());
  if (name == "number")
    return boolean(is_numeric_value(v));
  if (name == "function")
    return boolean(v.is(Kind::fn_ptr));
  return boolean(false);
}

NativeResult f_value_delete(const CallContext &, CallArgs a) {
  const ScriptMap *m = map_of(*a[0]);
  if (!m)
    return a[0]->clone();
  const std::string key = script_value_to_text(*a[1]);
  ScriptMap out;
  for (const auto &entry : m->entries())
    if (entry.key.view() != key)
      out.set(entry.key, entry.value.clone());
  return Dynamic::from_map(std::move(out));
}

NativeResult f_object_assign(const CallContext &, CallArgs a) {
  ScriptMap out = a[0]->as_map().clone();
  for (const auto &source : a[1]->as_array())
    if (const ScriptMap *m = map_of(source))
      for (const auto &entry : m->entries())
        out.set(entry.key, entry.value.clone());
  return Dynamic::from_map(std::move(out));
}

NativeResult fixed(const CallContext &ctx, double x, const Dynamic &digits) {
  auto r = js_to_fixed(x, digits);
  if (!r)
    return std::unexpected(
        js_engine_error(ctx, r.error().message, "RangeError: invalid number of digits"));
  return text(*r);
}
NativeResult f_to_fixed(const CallContext &ctx, CallArgs a) {
  return fixed(ctx, numeric_value(*a[0]), *a[1]);
}
NativeResult f_to_fixed_0(const CallContext &ctx, CallArgs a) {
  return fixed(ctx, numeric_value(*a[0]), Dynamic());
}

// The decimal digits of x (> 0) to `count` significant digits, a tie rounded up as
// JavaScript's toPrecision and toExponential round (the larger n), and the exponent of the
// first digit. The double's exact decimal expansion is what is rounded.
std::pair<std::string, int> significant_digits(double x, int count) {
  std::string exact(1100, '\0');
  const int n = std::snprintf(exact.data(), exact.size(), "%.800e", x);
  exact.resize(static_cast<std::size_t>(std::max(n, 0)));
  const std::size_t e_at = exact.find('e');
  std::string digits = exact.substr(0, 1) + exact.substr(2, e_at - 2);
  int exponent = std::atoi(exact.c_str() + e_at + 1);
  const bool up = digits[static_cast<std::size_t>(count)] >= '5';
  digits.resize(static_cast<std::size_t>(count));
  if (up) {
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9')
      digits[--i] = '0';
    if (i == 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    } else {
      ++digits[i - 1];
    }
  }
  return {digits, exponent};
}

std::string exponent_form(const std::string &digits, int exponent) {
  std::string out = digits.substr(0, 1);
  if (digits.size() > 1)
    out += "." + digits.substr(1);
  return out + "e" + (exponent < 0 ? "-" : "+") + std::to_string(std::abs(exponent));
}

// The shortest digits that read back as x (> 0), as JavaScript writes a number.
std::pair<std::string, int> shortest_digits(double x) {
  for (int p = 1; p <= 17; ++p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", p - 1, x);
    if (std::strtod(buf, nullptr) == x) {
      std::string t(buf);
      const std::size_t e_at = t.find('e');
      std::string digits = t.substr(0, 1) + (e_at > 2 ? t.substr(2, e_at - 2) : std::string());
      return {digits, std::atoi(t.c_str() + e_at + 1)};
    }
  }
  return significant_digits(x, 17);
}

// toExponential(fractionDigits) and toPrecision(precision), as JavaScript formats them.
NativeResult number_format(const CallContext &ctx, double x, const Dynamic &arg, bool precision) {
  const bool given = !read_through(arg).is_unit();
  double k = given ? js_number_of(arg) : 0;
  k = std::isnan(k) ? 0 : std::trunc(k);
  if (!std::isfinite(x) || (precision && !given))
    return text(js_string_of(Dynamic::from_float(x)));
  if (precision ? (k < 1 || k > 100) : (k < 0 || k > 100))
    return std::unexpected(js_engine_error(
        ctx,
        precision ? "RangeError: toPrecision() argument must be between 1 and 100"
                  : "RangeError: toExponential() argument must be between 0 and 100",
        "RangeError: invalid number of digits"));
  const std::string sign = x < 0 ? "-" : "";
  x = std::fabs(x);
  const int count = static_cast<int>(k) + (precision ? 0 : 1);
  std::pair<std::string, int> d;
  if (x == 0)
    d = {std::string(static_cast<std::size_t>(given ? count : 1), '0'), 0};
  else
    d = given ? significant_digits(x, count) : shortest_digits(x);
  const auto &[digits, e] = d;
  if (!precision)
    return text(sign + exponent_form(digits, e));
  const int p = count;
  if (e < -6 || e >= p)
    return text(sign + exponent_form(digits, e));
  if (e == p - 1)
    return text(sign + digits);
  if (e >= 0) {
    const std::size_t whole = static_cast<std::size_t>(e) + 1;
    return text(sign + digits.substr(0, whole) + "." + digits.substr(whole));
  }
  return text(sign + "0." + std::string(static_cast<std::size_t>(-(e + 1)), '0') + digits);
}

NativeResult f_to_exponential(const CallContext &ctx, CallArgs a) {
  const Dynamic none;
  return number_format(ctx, numeric_value(*a[0]), a.size() > 1 ? *a[1] : none, false);
}
NativeResult f_to_precision(const CallContext &ctx, CallArgs a) {
  const Dynamic none;
  return number_format(ctx, numeric_value(*a[0]), a.size() > 1 ? *a[1] : none, true);
}

// A script's texts are UTF-8, where no lone surrogate is kept: each is well formed.
NativeResult f_is_well_formed(const CallContext &, CallArgs) { return Dynamic::from_bool(true); }
NativeResult f_to_well_formed(const CallContext &, CallArgs a) { return a[0]->clone(); }

// The default locale's case is the plain case; a named locale is not carried.
NativeResult f_locale_lower(const CallContext &ctx, CallArgs a) {
  return ctx.call_by_name("to_lower", a);
}
NativeResult f_locale_upper(const CallContext &ctx, CallArgs a) {
  return ctx.call_by_name("to_upper", a);
}

NativeResult f_then(const CallContext &ctx, CallArgs a) {
  std::vector<Dynamic> args;
  args.push_back(a[0]->clone());
  return call_with_this(ctx, a[1]->as_fn_ptr(), nullptr, std::move(args));
}

// Own enumerable properties: an object's keys, an array's indexes, a text's characters; a
// Set's members and a Map's entries are none.
std::vector<std::pair<std::string, Dynamic>> own_properties(const CallContext &ctx,
                                                            const Dynamic &value) {
  std::vector<std::pair<std::string, Dynamic>> out;
  const Dynamic &v = read_through(value);
  if (v.is(Kind::map)) {
    // An instance's methods are the class's, not its own properties.
    for (const auto &key : js_enumerable_entries(v.as_map())) {
      const Dynamic *found = v.as_map().find(key);
      if (found) {
        out.emplace_back(key, the_object(*found));
        continue;
      }
      // An accessor: its getter's value (undefined for a setter alone).
      auto got = js_get_property(ctx, value, key);
      out.emplace_back(key, got ? std::move(*got) : Dynamic());
    }
  } else if ((v.is(Kind::array) && !is_js_collection(v)) || v.is_string()) {
    auto items = js_iterate_to_array(ctx, v);
    for (std::size_t i = 0; items && i < items->size(); ++i)
      out.emplace_back(std::to_string(i), std::move((*items)[i]));
  }
  return out;
}

// Object.keys, values and entries take no undefined or null.
std::optional<scrivel::EvalErrorPtr> refuse_nullish_object(const CallContext &ctx,
                                                           const Dynamic &v) {
  if (!is_js_nullish(v))
    return std::nullopt;
  return js_engine_error(ctx, "TypeError: Cannot convert undefined or null to object",
                         "TypeError: cannot convert to object");
}

NativeResult f_object_values(const CallContext &ctx, CallArgs a) {
  if (auto e = refuse_nullish_object(ctx, *a[0]))
    return std::unexpected(std::move(*e));
  Array out;
  for (auto &[key, value] : own_properties(ctx, *a[0]))
    out.push_back(std::move(value));
  return Dynamic::from_array(std::move(out));
}

NativeResult f_object_entries(const CallContext &ctx, CallArgs a) {
  if (auto e = refuse_nullish_object(ctx, *a[0]))
    return std::unexpected(std::move(*e));
  Array out;
  for (auto &[key, value] : own_properties(ctx, *a[0])) {
    Array pair;
    pair.push_back(Dynamic::from_text(key));
    pair.push_back(std::move(value));
    out.push_back(Dynamic::from_array(std::move(pair)));
  }
  return Dynamic::from_array(std::move(out));
}

// The name and message of an error carried as "Name: message".
std::pair<std::string, std::string> split_error_text(std::string_view t) {
  auto is_name = [](std::string_view w) {
    return w.size() >= 5 && w.ends_with("Error") && std::all_of(w.begin(), w.end(), [](char c) {
             return std::isalnum(static_cast<unsigned char>(c));
           });
  };
  if (const auto colon = t.find(": ");
      colon != std::string_view::npos && is_name(t.substr(0, colon)))
    return {std::string(t.substr(0, colon)), std::string(t.substr(colon + 2))};
  if (is_name(t))
    return {std::string(t), std::string()};
  return {std::string(), std::string(t)};
}
// A caught error is held as its text ("TypeError: ..."); any other text has no message or
// name, as 'success'.message is undefined.
NativeResult f_error_message(const CallContext &, CallArgs a) {
  auto [name, message] = split_error_text(a[0]->as_string().view());
  if (name.empty())
    return Dynamic();
  return text(message);
}
NativeResult f_error_name(const CallContext &, CallArgs a) {
  auto name = split_error_text(a[0]->as_string().view()).first;
  if (name.empty())
    return Dynamic();
  return text(name);
}
// Scrivel's own scripts keep the engine's refusal of a write no setter takes.
scrivel::EvalErrorPtr no_setter(CallArgs a) {
  return scrivel::EvalError::with_text(
      scrivel::ErrorKind::ErrorDotExpr,
      fmt::format("No writable property '{}' - a setter is not registered for type '{}' to "
                  "handle '{}'",
                  a[1]->as_string().view(), scrivel::type_id_name(a[0]->type_id()),
                  scrivel::type_id_name(a[2]->type_id())));
}
// A write to a property of a text, number or boolean is dropped, as sloppy JavaScript drops
// it; one to undefined fails as the dialect words it.
NativeResult f_primitive_write(const CallContext &ctx, CallArgs a) {
  if (run_handles(ctx).setup->syntax == ScriptSyntax::scrivel)
    return std::unexpected(no_setter(a));
  return Dynamic();
}
// A member an array does not have, read by its name (`list.users`), is undefined in
// JavaScript; an index written as text reads the item.
NativeResult f_array_named_member(const CallContext &ctx, CallArgs a) {
  if (run_handles(ctx).setup->syntax == ScriptSyntax::scrivel)
    return std::unexpected(
        scrivel::EvalError::with_text(scrivel::ErrorKind::ErrorIndexingType, "array [string]"));
  const scrivel::Array &items = read_through(*a[0]).as_array();
  const std::string_view key = read_through(*a[1]).as_string().view();
  if (key == "length")
    return Dynamic::from_int(static_cast<std::int64_t>(items.size()));
  if (auto method = uncarried_member(*a[0], key))
    return std::unexpected(
        js_error("TypeError: " + *method + " is not supported in Selvor's scripts"));
  std::size_t i = 0;
  auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), i);
  if (!key.empty() && ec == std::errc() && end == key.data() + key.size() &&
      (key.size() == 1 || key[0] != '0') && i < items.size())
    return items[i].clone();
  return Dynamic();
}

// undefined[k] and undefined[k] = v fail naming the key, as a member read or write does.
NativeResult f_index_nothing(const CallContext &ctx, CallArgs a) {
  const bool write = a.size() == 3;
  const std::string key = js_string_of(read_through(*a[1]));
  const ScriptSyntax syntax = run_handles(ctx).setup->syntax;
  if (syntax == ScriptSyntax::scrivel)
    return std::unexpected(scrivel::EvalError::with_text(
        scrivel::ErrorKind::ErrorIndexingType,
        fmt::format("() [{}]{}", scrivel::type_id_name(a[1]->type_id()),
                    write ? fmt::format(" = {}", scrivel::type_id_name(a[2]->type_id())) : "")));
  if (syntax == ScriptSyntax::bruno)
    return std::unexpected(
        js_error(write ? "TypeError: cannot set property '" + key + "' of undefined"
                       : std::string("TypeError: cannot read property of "
                                     "undefined")));
  return std::unexpected(js_error(write ? "TypeError: Cannot set properties of undefined "
                                          "(setting '" +
                                              key + "')"
                                        : "TypeError: Cannot read properties of undefined "
                                          "(reading '" +
                                              key + "')"));
}
NativeResult f_write_to_nothing(const CallContext &ctx, CallArgs a) {
  const std::string name(a[1]->as_string().view());
  if (run_handles(ctx).setup->syntax == ScriptSyntax::scrivel)
    return std::unexpected(no_setter(a));
  if (run_handles(ctx).setup->syntax == ScriptSyntax::bruno)
    return std::unexpected(js_error("TypeError: cannot set property '" + name + "' of undefined"));
  return std::unexpected(
      js_error("TypeError: Cannot set properties of undefined (setting '" + name + "')"));
}
// A caught error's stack; a text that names no error has none.
NativeResult f_error_stack(const CallContext &, CallArgs a) {
  auto [name, message] = split_error_text(a[0]->as_string().view());
  if (name.empty())
    return Dynamic();
  return text(js_error_stack(name, message));
}
// A caught error's constructor, as far as scripts read it: its name (e.constructor.name);
// any other text's is String.
NativeResult f_text_constructor(const CallContext &, CallArgs a) {
  const std::string name = split_error_text(a[0]->as_string().view()).first;
  ScriptMap ctor;
  ctor.set("name", Dynamic::from_text(name.empty() ? "String" : name));
  return Dynamic::from_map(std::move(ctor));
}

constexpr scrivel::TypeId null_t = JsNull::type_id;

const scrivel::NativeFnDesc value_table[] = {
    {"js_null", f_js_null, P, 0, {}},
    {"js_strict_eq", f_strict_eq, P, 2, {T::any, T::any}, T::boolean},
    {"js_loose_eq", f_loose_eq, P, 2, {T::any, T::any}, T::boolean},
    {"js_add", f_value_add, P, 2, {T::any, T::any}},
    {"js_declared", f_declared, 0, 1, {T::any}},
    {"js_compare", f_compare, P, 3, {T::any, T::any, T::string}, T::boolean},
    {"js_truthy", f_truthy, P, 1, {T::any}, T::boolean},
    {"js_nullish", f_nullish, P, 1, {T::any}, T::boolean},
    {"js_str", f_str, P, 1, {T::any}, T::string},
    {"js_to_number", f_to_number, P, 1, {T::any}},
    {"js_to_number", f_integer_to_number, P, 1, {T::integer}},
    {"js_step", f_step, P, 2, {T::integer, T::any}},
    {"js_step", f_integer_step, P, 2, {T::integer, T::integer}},
    {"js_type_of", f_type_of, P, 1, {T::any}, T::string},
    {"js_typeof", f_typeof, P, 1, {T::any}, T::string},
    {"==", f_null_eq, P, 2, {null_t, null_t}, T::boolean},
    {"!=", f_null_ne, P, 2, {null_t, null_t}, T::boolean},
    {"to_string", f_null_text, P, 1, {null_t}, T::string},
    {"to_debug", f_null_text, P, 1, {null_t}, T::string},
    {"toFixed", f_to_fixed, P, 2, {T::floating, T::any}, T::string},
    {"toFixed", f_to_fixed, P, 2, {T::integer, T::any}, T::string},
    {"toFixed", f_to_fixed_0, P, 1, {T::floating}, T::string},
    {"toFixed", f_to_fixed_0, P, 1, {T::integer}, T::string},
    {"toExponential", f_to_exponential, P, 1, {T::floating}, T::string},
    {"toExponential", f_to_exponential, P, 1, {T::integer}, T::string},
    {"toExponential", f_to_exponential, P, 2, {T::floating, T::any}, T::string},
    {"toExponential", f_to_exponential, P, 2, {T::integer, T::any}, T::string},
    {"toPrecision", f_to_precision, P, 1, {T::floating}, T::string},
    {"toPrecision", f_to_precision, P, 1, {T::integer}, T::string},
    {"toPrecision", f_to_precision, P, 2, {T::floating, T::any}, T::string},
    {"toPrecision", f_to_precision, P, 2, {T::integer, T::any}, T::string},
    {"isWellFormed", f_is_well_formed, P, 1, {T::string}, T::boolean},
    {"toWellFormed", f_to_well_formed, P, 1, {T::string}, T::string},
    {"toLocaleLowerCase", f_locale_lower, P, 1, {T::string}, T::string},
    {"toLocaleUpperCase", f_locale_upper, P, 1, {T::string}, T::string},
    {"js_caught", f_caught, 0, 1, {T::any}},
    {"then", f_then, 0, 2, {T::any, T::fn_ptr}},
    {"truthy", f_truthy, P, 1, {T::any}, T::boolean},
    {"js_eq", f_eq, P, 2, {T::any, T::any}, T::boolean},
    {"js_delete", f_value_delete, P, 2, {T::any, T::any}},
    {"js_instanceof", f_instanceof, P, 2, {T::any, T::any}, T::boolean},
    {"js_type_is", f_type_is, P, 2, {T::any, T::string}, T::boolean},
    {"object_values", f_object_values, P, 1, {T::map}, T::array},
    {"object_entries", f_object_entries, P, 1, {T::map}, T::array},
    {"object_values", f_object_values, P, 1, {T::any}, T::array},
    {"object_entries", f_object_entries, P, 1, {T::any}, T::array},
    {"get$message", f_error_message, P, 1, {T::string}},
    {"get$name", f_error_name, P, 1, {T::string}},
    {"set$missing", f_primitive_write, 0, 3, {T::string, T::string, T::any}},
    {"set$missing", f_primitive_write, 0, 3, {T::integer, T::string, T::any}},
    {"set$missing", f_primitive_write, 0, 3, {T::floating, T::string, T::any}},
    {"set$missing", f_primitive_write, 0, 3, {T::boolean, T::string, T::any}},
    {"set$missing", f_write_to_nothing, 0, 3, {T::unit, T::string, T::any}},
    {"index$get$", f_index_nothing, 0, 2, {T::unit, T::any}},
    {"get$missing", f_array_named_member, 0, 2, {T::array, T::string}},
    {"index$set$", f_index_nothing, 0, 3, {T::unit, T::any, T::any}},
    {"get$stack", f_error_stack, P, 1, {T::string}},
    {"get$constructor", f_text_constructor, P, 1, {T::string}, T::map},
    {"object_assign", f_object_assign, P, 2, {T::map, T::array}, T::map},
    {"parse_json", f_parse_json, 0, 1, {T::string}},
    {"parse_json", f_parse_json_value, 0, 1, {T::any}},
    {"js_json_parse_revive", f_json_parse_revive, V, 2, {T::any, T::any}},
    {"to_json", f_to_json, P, 1, {T::any}},
    {"to_json", f_to_json, P, 1, {T::map}},
    {"to_json", f_to_json, P, 1, {T::array}},
    {"to_json", f_to_json_spaced, P, 3, {T::any, T::any, T::any}},
    {"js_string", f_string, P, 1, {T::any}, T::string},
    {"js_to_string", f_js_to_string, V, 1, {T::any}},
    {"js_to_string", f_js_to_string, V, 2, {T::any, T::any}},
    {"js_length", f_length, M | P, 1, {T::any}},
    {"js_div", f_div, P, 2, {T::any, T::any}},
    {"js_mul", f_mul, P, 2, {T::any, T::any}},
    {"js_sub", f_sub, P, 2, {T::any, T::any}},
    {"js_neg", f_neg, P, 1, {T::any}},
    {"js_bits", f_bits, P, 3, {T::any, T::any, T::string}},
    {"js_bit_not", f_bit_not, P, 1, {T::any}},
    {"js_mod", f_mod, P, 2, {T::any, T::any}},
    {"js_number", f_number, P, 1, {T::any}, T::floating},
    {"js_number_constant", f_number_constant, P, 1, {T::string}, T::floating},
};

} // namespace

std::span<const scrivel::NativeFnDesc> js_value_functions() { return value_table; }

} // namespace selvor::script
