#include "script/run/value_text.h"

#include "domain/json/reader.h"
#include "domain/json/writer.h"
#include "script/crypto_js/crypto_js_api.h"
#include "script/crypto_js/word_array.h"
#include "script/js/js_date_tag.h"
#include "script/js/js_null.h"
#include "script/moment/date_text.h"
#include "script/postman/pm_object.h"
#include "scrivel/types/display.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"

#include <double-conversion/double-conversion.h>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace selvor::script {

using scrivel::Dynamic;
using scrivel::Kind;

const scrivel::ImmutableString *string_of(const Dynamic &v) noexcept {
  const Dynamic &r = read_through(v);
  return r.is_string() ? &r.as_string() : nullptr;
}

std::string plain_float_text(double x) {
  if (std::isnan(x))
    return "NaN";
  if (std::isinf(x))
    return x > 0 ? "inf" : "-inf";
  using double_conversion::DoubleToStringConverter;
  static const DoubleToStringConverter conv(DoubleToStringConverter::EMIT_POSITIVE_EXPONENT_SIGN,
                                            "inf", "NaN", 'e', -400, 400, 0, 0);
  char buf[512];
  double_conversion::StringBuilder sb(buf, sizeof buf);
  conv.ToShortest(x, &sb);
  std::string out(sb.Finalize());
  if (x == 0 && std::signbit(x) && out == "0")
    out = "-0";
  return out;
}

std::string js_number_to_string(double x) {
  if (std::isnan(x))
    return "NaN";
  if (std::isinf(x))
    return x > 0 ? "Infinity" : "-Infinity";
  if (x == 0)
    return "0";
  const auto &conv = double_conversion::DoubleToStringConverter::EcmaScriptConverter();
  char buf[128];
  double_conversion::StringBuilder sb(buf, sizeof buf);
  conv.ToShortest(x, &sb);
  return sb.Finalize();
}

std::string script_value_to_text(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  if (is_js_null(v))
    return "null";
  switch (v.kind()) {
  case Kind::string:
    return v.as_string().str();
  case Kind::boolean:
    return v.as_bool() ? "true" : "false";
  case Kind::integer:
    return std::to_string(v.as_int());
  case Kind::floating:
    return plain_float_text(v.as_float());
  case Kind::unit:
    return {};
  default:
    if (const WordArray *w = as_word_array(v))
      return word_array_hex(*w);
    // Cipher parameters read as CryptoJS's toString gives them (the salted Base64 text), and
    // a Postman object as its class writes it: a variable set to one keeps that text, not the
    // engine's name of the type.
    if (const CipherParams *c = as_cipher_params(v))
      return cipher_params_text(*c);
    if (auto pm = postman::as_pm_object(v))
      return pm->text_form();
    return scrivel::display_text(v);
  }
}

bool js_truthy_value(const Dynamic &value) noexcept {
  const Dynamic &v = read_through(value);
  if (is_js_null(v))
    return false;
  switch (v.kind()) {
  case Kind::unit:
    return false;
  case Kind::boolean:
    return v.as_bool();
  // A Date is an object, truthy even at the epoch or invalid: asked only of a zero or NaN.
  case Kind::integer:
    return v.as_int() != 0 || is_js_date(v);
  case Kind::floating:
    return v.as_float() > 0 || v.as_float() < 0 || is_js_date(v);
  case Kind::string:
    return !v.as_string().empty();
  default:
    return true;
  }
}

bool script_values_deep_equal(const Dynamic &av, const Dynamic &bv) {
  const Dynamic &a = read_through(av);
  const Dynamic &b = read_through(bv);
  if (a.is_unit() || b.is_unit())
    return a.is_unit() && b.is_unit();
  if (a.is_int() && b.is_int())
    return a.as_int() == b.as_int();
  if (a.is_float() && b.is_float())
    return a.as_float() == b.as_float() || (std::isnan(a.as_float()) && std::isnan(b.as_float()));
  if (a.is_int() && b.is_float())
    return static_cast<double>(a.as_int()) == b.as_float();
  if (a.is_float() && b.is_int())
    return a.as_float() == static_cast<double>(b.as_int());
  if (a.is_bool() && b.is_bool())
    return a.as_bool() == b.as_bool();
  if (a.is_string() && b.is_string())
    return a.as_string().view() == b.as_string().view();
  if (a.is(Kind::array) && b.is(Kind::array)) {
    const auto &x = a.as_array();
    const auto &y = b.as_array();
    if (x.size() != y.size())
      return false;
    for (std::size_t i = 0; i < x.size(); ++i)
      if (!script_values_deep_equal(x[i], y[i]))
        return false;
    return true;
  }
  if (a.is(Kind::map) && b.is(Kind::map)) {
    const auto &x = a.as_map();
    const auto &y = b.as_map();
    if (x.size() != y.size())
      return false;
    for (const auto &e : x.entries()) {
      const Dynamic *other = y.find(e.key.view());
      if (!other || !script_values_deep_equal(e.value, *other))
        return false;
    }
    return true;
  }
  return is_js_null(a) && is_js_null(b);
}

namespace {

// Deep enough for any document a person writes; cycles through shared cells stop here.
constexpr int max_json_depth = 256;

void append_json(std::string &out, const Dynamic &value, int depth) {
  const Dynamic &v = read_through(value);
  if (depth > max_json_depth || v.is_unit() || is_js_null(v)) {
    out += "null";
    return;
  }
  if (is_js_date(v) || is_js_moment(v)) {
    // As a Date's (or a moment's) toJSON writes it: its ISO text, null when it is invalid.
    const double ms = v.is_int() ? static_cast<double>(v.as_int()) : v.as_float();
    const auto iso =
        std::isfinite(ms) ? dates::iso_text(static_cast<std::int64_t>(ms)) : std::nullopt;
    if (iso)
      append_json_string(out, *iso);
    else
      out += "null";
    return;
  }
  switch (v.kind()) {
  case Kind::boolean:
    out += v.as_bool() ? "true" : "false";
    return;
  case Kind::integer:
    out += std::to_string(v.as_int());
    return;
  case Kind::floating:
    if (!std::isfinite(v.as_float()))
      out += "null";
    else
      out += js_number_to_string(v.as_float());
    return;
  case Kind::string:
    append_json_string(out, v.as_string().view());
    return;
  case Kind::array: {
    out += '[';
    bool first = true;
    for (const auto &e : v.as_array()) {
      if (!first)
        out += ',';
      first = false;
      append_json(out, e, depth + 1);
    }
    out += ']';
    return;
  }
  case Kind::map: {
    out += '{';
    bool first = true;
    for (const auto &e : v.as_map().entries()) {
      if (e.key.view().starts_with("__js_") || read_through(e.value).is(Kind::fn_ptr))
        continue;
      if (!first)
        out += ',';
      first = false;
      append_json_string(out, e.key.view());
      out += ':';
      append_json(out, e.value, depth + 1);
    }
    out += '}';
    return;
  }
  default:
    if (const WordArray *w = as_word_array(v))
      append_json_string(out, word_array_hex(*w));
    else if (const CipherParams *c = as_cipher_params(v))
      append_json_string(out, cipher_params_text(*c));
    else
      append_json_string(out, scrivel::display_text(v));
  }
}

// Builds script values from RapidJSON's events, so a large body is read in one pass. The
// items of the open containers wait on one stack; each container is made at its end, in one
// block of its final size (a growing block would hold up to twice its items).
struct ScriptBuilder : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ScriptBuilder> {
  bool js_null_for_null = false;
  // Open containers allowed at once; none: no bound.
  std::optional<std::size_t> depth_limit;
  struct Frame {
    bool is_map;
    // Where its items (and a map's keys) start on the stacks.
    std::size_t first_value;
    std::size_t first_key;
  };
  std::vector<Frame> stack;
  std::vector<Dynamic> values;
  std::vector<scrivel::ImmutableString> keys;
  Dynamic result;
  // A body's keys and short texts repeat item after item: each distinct one is made once and
  // shared, as a text never changes. They are found by their bytes in an open-addressing table
  // of the texts themselves, at most half full (a table of strings cost more than the parse).
  static constexpr std::size_t shared_text_bytes = 32;
  static constexpr std::size_t shared_text_count = 1u << 16;
  std::vector<scrivel::ImmutableString> texts = std::vector<scrivel::ImmutableString>(64);
  std::size_t text_count = 0;

  static std::size_t text_hash(std::string_view s) noexcept {
    std::uint64_t h = 14695981039346656037ull;
    for (char c : s)
      h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return static_cast<std::size_t>(h ^ (h >> 32));
  }
  // The slot of s, or of the empty place where it would go.
  std::size_t text_slot(std::string_view s) const noexcept {
    const std::size_t mask = texts.size() - 1;
    std::size_t at = text_hash(s) & mask;
    while (!texts[at].empty() && texts[at].view() != s)
      at = (at + 1) & mask;
    return at;
  }
  scrivel::ImmutableString text_of(std::string_view s) {
    if (s.empty() || s.size() > shared_text_bytes)
      return scrivel::ImmutableString(s);
    std::size_t at = text_slot(s);
    if (!texts[at].empty())
      return texts[at];
    scrivel::ImmutableString made(s);
    if (text_count >= shared_text_count)
      return made;
    if ((text_count + 1) * 2 > texts.size()) {
      std::vector<scrivel::ImmutableString> old(texts.size() * 2);
      old.swap(texts);
      for (scrivel::ImmutableString &t : old)
        if (!t.empty())
          texts[text_slot(t.view())] = std::move(t);
      at = text_slot(s);
    }
    texts[at] = made;
    ++text_count;
    return made;
  }

  bool put(Dynamic v) {
    if (stack.empty())
      result = std::move(v);
    else
      values.push_back(std::move(v));
    return true;
  }
  bool Null() { return put(js_null_for_null ? js_null() : Dynamic()); }
  bool Bool(bool b) { return put(Dynamic::from_bool(b)); }
  bool Int(int i) { return put(Dynamic::from_int(i)); }
  bool Uint(unsigned u) { return put(Dynamic::from_int(u)); }
  bool Int64(std::int64_t i) { return put(Dynamic::from_int(i)); }
  bool Uint64(std::uint64_t u) {
    if (u > static_cast<std::uint64_t>(INT64_MAX))
      return put(Dynamic::from_float(static_cast<double>(u)));
    return put(Dynamic::from_int(static_cast<std::int64_t>(u)));
  }
  bool Double(double d) { return put(Dynamic::from_float(d)); }
  bool String(const char *s, rapidjson::SizeType n, bool) {
    return put(Dynamic::from_string(text_of(std::string_view(s, n))));
  }
  bool open(bool is_map) {
    if (depth_limit && stack.size() >= *depth_limit)
      return false;
    stack.push_back(Frame{is_map, values.size(), keys.size()});
    return true;
  }
  bool StartObject() { return open(true); }
  bool Key(const char *s, rapidjson::SizeType n, bool) {
    keys.push_back(text_of(std::string_view(s, n)));
    return true;
  }
  bool EndObject(rapidjson::SizeType) {
    const Frame f = stack.back();
    stack.pop_back();
    scrivel::ScriptMap map;
    map.reserve(values.size() - f.first_value);
    // A repeated key keeps its first place and its last value, as set does.
    for (std::size_t i = f.first_value, k = f.first_key; i < values.size(); ++i, ++k)
      map.set(std::move(keys[k]), std::move(values[i]));
    values.resize(f.first_value);
    keys.resize(f.first_key);
    return put(Dynamic::from_map(std::move(map)));
  }
  bool StartArray() { return open(false); }
  bool EndArray(rapidjson::SizeType) {
    const Frame f = stack.back();
    stack.pop_back();
    scrivel::Array array(std::make_move_iterator(values.begin() + f.first_value),
                         std::make_move_iterator(values.end()));
    values.resize(f.first_value);
    return put(Dynamic::from_array(std::move(array)));
  }
};

} // namespace

std::string script_value_to_json_text(const Dynamic &v) {
  std::string out;
  append_json(out, v, 0);
  return out;
}

namespace {

std::optional<Dynamic> parse_json_with(std::string_view text, bool js_null_for_null,
                                       std::optional<std::size_t> depth_limit);

// A number too large for a double (1e400) reads as an infinity, as JavaScript reads it: each
// such number is written as the reader's Infinity and the text read again.
std::optional<Dynamic> parse_json_with_infinities(std::string_view text, bool js_null_for_null,
                                                  std::optional<std::size_t> depth_limit) {
  std::string copy(text);
  for (int round = 0; round < 64; ++round) {
    ScriptBuilder builder;
    builder.js_null_for_null = js_null_for_null;
    builder.depth_limit = depth_limit;
    rapidjson::MemoryStream ms(copy.data(), copy.size());
    rapidjson::Reader reader;
    constexpr unsigned flags = rapidjson::kParseStopWhenDoneFlag |
                               rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag |
                               rapidjson::kParseNanAndInfFlag;
    const rapidjson::ParseResult ok = reader.Parse<flags>(ms, builder);
    if (ok) {
      if (copy.find_first_not_of(" \t\n\r", ms.Tell()) != std::string::npos)
        return std::nullopt;
      return std::move(builder.result);
    }
    if (ok.Code() != rapidjson::kParseErrorNumberTooBig)
      return std::nullopt;
    const std::size_t at = ok.Offset();
    const std::size_t end = copy.find_first_not_of("+-0123456789.eE", at);
    const bool negative = copy[at] == '-';
    copy.replace(at, (end == std::string::npos ? copy.size() : end) - at,
                 negative ? "-Infinity" : "Infinity");
  }
  return std::nullopt;
}

std::optional<Dynamic> parse_json_with(std::string_view text, bool js_null_for_null,
                                       std::optional<std::size_t> depth_limit) {
  ScriptBuilder builder;
  builder.js_null_for_null = js_null_for_null;
  builder.depth_limit = depth_limit;
  rapidjson::MemoryStream ms(text.data(), text.size());
  rapidjson::Reader reader;
  constexpr unsigned flags = rapidjson::kParseStopWhenDoneFlag |
                             rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag;
  rapidjson::ParseResult ok = reader.Parse<flags>(ms, builder);
  if (!ok && ok.Code() == rapidjson::kParseErrorNumberTooBig)
    return parse_json_with_infinities(text, js_null_for_null, depth_limit);
  if (!ok)
    return std::nullopt;
  for (std::size_t i = ms.Tell(); i < text.size(); ++i) {
    char c = text[i];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
      return std::nullopt;
  }
  return std::move(builder.result);
}

} // namespace

std::optional<Dynamic> parse_json_to_script(std::string_view text, bool js_null_for_null) {
  // Bodies come from servers: past the bound a value would take the engine's stack with it.
  return parse_json_with(text, js_null_for_null, script_json_nesting_limit);
}

std::expected<Dynamic, Error> parse_json_document(std::string_view text, bool js_null_for_null) {
  if (auto v = parse_json_with(text, js_null_for_null, script_json_nesting_limit))
    return std::move(*v);
  // Valid JSON deeper than the bound is refused by name, not as a token it does not have.
  if (parse_json_with(text, js_null_for_null, std::nullopt))
    return std::unexpected(Error(std::string(json_too_deep_prefix) +
                                 std::to_string(script_json_nesting_limit) +
                                 " levels is not supported in Selvor's scripts"));
  // The fast reader only says that it failed: the strict reader says why and where.
  auto checked = parse_json(text, JsonSyntax::strict);
  if (!checked)
    return std::unexpected(checked.error());
  return std::unexpected(std::string("Unexpected token in JSON"));
}

} // namespace selvor::script
