/*
 * Evaluates the assertion and capture rows of a request against a finished response. An operand
 * such as res.body.items[0].id is cut into segments, resolved to a JsonValue from the status,
 * timing, headers or body, then compared by a named operator with the row's text. Resolving and
 * comparing report trouble as an Error; assertion_test_result turns that into a failed row and,
 * where it has one, swaps in the sentence chai would give. Some of those swaps recognise an error
 * by the first words of its message, so the wording is part of the contract between the functions.
 * Captures and operand suggestions use the same resolver, and no state is kept between calls.
 */
#include "script/run/assertions.h"

#include "base/try.h"
#include "domain/json/json.h"
#include "domain/text/ascii.h"
#include "script/chai/chai_display.h"
#include "script/run/run_handles.h"
#include "script/run/value_text.h"

// pcre2.h needs the width defined before it is included; 8 maps the unsuffixed names to the
// byte-string functions, which fits the UTF-8 text handled here.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cmath>
#include <cstdlib>

namespace selvor::script {

namespace {

// Written out rather than taken from isspace, which depends on the locale and is undefined for the
// negative char values that UTF-8 bytes can have.
bool ws(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string compact(const JsonValue &v) {
  JsonWriter w(JsonLayout::compact);
  w.value(v);
  return w.take();
}

// Decides how two numbers are compared: digits alone are uint, digits after a minus are neg, and a
// point or exponent makes flt. So the texts "5", "-5" and "5.0" are three different kinds.
enum class NumKind { uint, neg, flt };
NumKind number_kind(const std::string &t) {
  bool neg = !t.empty() && t[0] == '-';
  for (std::size_t i = neg ? 1 : 0; i < t.size(); ++i)
    if (t[i] < '0' || t[i] > '9')
      return NumKind::flt;
  return neg ? NumKind::neg : NumKind::uint;
}

// Strict equality: types must match, arrays compare in order, and objects compare by name whatever
// the order of their members.
bool json_equal(const JsonValue &a, const JsonValue &b) {
  using Ty = JsonValue::Type;
  if (a.type() != b.type())
    return false;
  switch (a.type()) {
  case Ty::null:
    return true;
  case Ty::boolean:
    return a.as_bool() == b.as_bool();
  case Ty::string:
    return a.text() == b.text();
  case Ty::number: {
    // The kinds must agree before the values are looked at, so 5 and 5.0 are not equal here. Whole
    // numbers are then compared as 64-bit integers, because a double would merge neighbours above
    // 2^53, such as 9007199254740992 and 9007199254740993.
    NumKind ka = number_kind(a.text()), kb = number_kind(b.text());
    if (ka != kb)
      return false;
    if (ka == NumKind::flt)
      return std::strtod(a.text().c_str(), nullptr) == std::strtod(b.text().c_str(), nullptr);
    return (ka == NumKind::uint ? std::strtoull(a.text().c_str(), nullptr, 10) ==
                                      std::strtoull(b.text().c_str(), nullptr, 10)
                                : std::strtoll(a.text().c_str(), nullptr, 10) ==
                                      std::strtoll(b.text().c_str(), nullptr, 10));
  }
  case Ty::array:
    if (a.items().size() != b.items().size())
      return false;
    for (std::size_t i = 0; i < a.items().size(); ++i)
      if (!json_equal(a.items()[i], b.items()[i]))
        return false;
    return true;
  case Ty::object:
    // Equal counts first: the loop looks up just the names of a, so without this check a member
    // that b has in addition would go unnoticed.
    if (a.members().size() != b.members().size())
      return false;
    for (const auto &m : a.members()) {
      const JsonValue *o = b.find(m.name);
      if (!o || !json_equal(m.value, *o))
        return false;
    }
    return true;
  }
  return false;
}

// A whole decimal float: optional sign, digits with optional fraction and exponent, or
// inf, infinity, nan in any case; no white space.
std::optional<double> decimal(std::string_view t) {
  // strtod skips leading white space by itself, so blanks are refused before it sees the text.
  if (t.empty() || ws(t.front()) || ws(t.back()))
    return std::nullopt;
  std::string s(t);
  // The sign is taken off only for the word check, so that "-inf" is recognised; strtod still gets
  // the signed text in s.
  std::string_view body = t;
  if (body[0] == '+' || body[0] == '-')
    body.remove_prefix(1);
  const std::string lower = ascii_lower(body);
  if (lower == "inf" || lower == "infinity" || lower == "nan")
    return std::strtod(s.c_str(), nullptr);
  // strtod would also take hexadecimal floats and nan with a payload, so the characters are
  // limited to those of a decimal float first.
  if (lower.find_first_not_of("0123456789.eE+-") != std::string::npos ||
      lower.find('x') != std::string::npos)
    return std::nullopt;
  char *end = nullptr;
  double d = std::strtod(s.c_str(), &end);
  // The whole text must be consumed: for "1e" strtod stops after the 1, and for "-" it does not
  // move at all, so both give none.
  if (end != s.c_str() + s.size() || s == ".")
    return std::nullopt;
  return d;
}

// The operand side of the numeric operators. A string counts when all of it is a decimal, so "12"
// gives 12 and "12 ms" fails. assertion_test_result looks for the "not a number: " prefix, so
// change the two together.
std::expected<double, Error> to_number(const JsonValue &v) {
  if (v.type() == JsonValue::Type::number)
    return std::strtod(v.text().c_str(), nullptr);
  if (v.is_string()) {
    if (auto d = decimal(v.text()))
      return *d;
    return std::unexpected("not a number: " + v.text());
  }
  return std::unexpected("not a number: " + compact(v));
}

// The result is a view into the argument's storage, so the text passed in must outlive it.
std::string_view trim(std::string_view s) {
  while (!s.empty() && ws(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && ws(s.back()))
    s.remove_suffix(1);
  return s;
}

// Gives up the parse error: callers only need to know whether the text spells a JSON value, and
// treat it as plain text when it does not.
std::optional<JsonValue> whole_json(std::string_view t) {
  auto v = parse_json(t);
  if (!v)
    return std::nullopt;
  return std::move(*v);
}

// A value between apostrophes: the text inside them, as the Bruno runner reads a row's value
// (between double quotes it is the JSON text it spells).
std::optional<std::string_view> apostrophed(std::string_view text) {
  const std::string_view t = trim(text);
  // The length check keeps a lone apostrophe from serving as both the opening and the closing one.
  if (t.size() >= 2 && t.front() == '\'' && t.back() == '\'')
    return t.substr(1, t.size() - 2);
  return std::nullopt;
}

// The text an affix operator looks for: without the quotes of either kind around it.
std::string_view unquoted_affix(std::string_view text) {
  if (auto inner = apostrophed(text))
    return *inner;
  const std::string_view t = trim(text);
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"')
    return t.substr(1, t.size() - 2);
  // Without quotes the text goes back untrimmed, so blanks typed around an affix are part of what
  // is looked for.
  return text;
}

// Equality between an operand and the text of a row. The text is tried as an apostrophed string,
// then as JSON, then as plain text read by the operand's type. With the text 200, both the number
// 200 and the string "200" match; with the text "200" in double quotes, only the string does.
bool loose_equal(const JsonValue &x, std::string_view text) {
  std::string_view t = trim(text);
  if (auto inner = apostrophed(t))
    return x.is_string() && x.text() == *inner;
  if (auto doc = whole_json(t)) {
    // A string operand meets a bare JSON word or number as text, so the string "true" equals the
    // text true. Text that opens with a quote, brace or bracket is compared as the JSON value it
    // spells.
    if (x.is_string() && !(t.starts_with('"') || t.starts_with('{') || t.starts_with('[')))
      return x.text() == t;
    return json_equal(x, *doc);
  }
  switch (x.type()) {
  case JsonValue::Type::null:
    // Null is equal to an empty value; the word null was already handled as JSON above.
    return t.empty();
  case JsonValue::Type::number:
    // Reached by spellings that JSON does not allow but a decimal may have, such as +5 or .5.
    if (auto d = decimal(t))
      return std::strtod(x.text().c_str(), nullptr) == *d;
    return false;
  case JsonValue::Type::string:
    return x.text() == t;
  default:
    return false;
  }
}

// The meaning follows the operand's type: an array needs one loosely equal element, an object a
// member of that name, a string a substring. Numbers and booleans are searched in their JSON text,
// so 200 contains 20.
bool contains(const JsonValue &x, std::string_view text) {
  // A quoted value is the text inside its quotes, as eq reads it: contains "x" looks for x.
  std::string unquoted;
  if (std::string_view t = trim(text); t.size() >= 2 && t.front() == '"' && t.back() == '"') {
    if (auto doc = whole_json(t); doc && doc->is_string()) {
      // The unescaped text is kept in a variable outside this block because text, a view, goes on
      // pointing at it in the switch below.
      unquoted = doc->text();
      text = unquoted;
    }
  } else if (auto inner = apostrophed(t)) {
    text = *inner;
  }
  switch (x.type()) {
  case JsonValue::Type::array:
    for (const auto &e : x.items())
      if (loose_equal(e, text))
        return true;
    return false;
  case JsonValue::Type::object: {
    // An object is asked for a member name, never a value. Quotes of either kind are stripped from
    // each end, even unpaired ones.
    std::string_view k = trim(text);
    while (!k.empty() && (k.front() == '"' || k.front() == '\''))
      k.remove_prefix(1);
    while (!k.empty() && (k.back() == '"' || k.back() == '\''))
      k.remove_suffix(1);
    for (const auto &m : x.members())
      if (m.name == k)
        return true;
    return false;
  }
  case JsonValue::Type::null:
    return text.empty();
  case JsonValue::Type::string:
    return x.text().find(text) != std::string::npos;
  default:
    return compact(x).find(text) != std::string::npos;
  }
}

// Truth by JavaScript's rules for JSON values: null, false, 0 and the empty string are false,
// while empty arrays and objects are true.
bool truthy(const JsonValue &x) {
  switch (x.type()) {
  case JsonValue::Type::null:
    return false;
  case JsonValue::Type::boolean:
    return x.as_bool();
  case JsonValue::Type::number:
    return std::strtod(x.text().c_str(), nullptr) != 0;
  case JsonValue::Type::string:
    return !x.text().empty();
  default:
    return true;
  }
}

std::string quoted_expected(const std::optional<std::string> &v) {
  if (!v)
    return "None";
  std::string out = "Some(\"";
  // Read as unsigned so that UTF-8 bytes from 0x80 up are copied as they are; as negative chars
  // they would pass the test for control characters.
  for (unsigned char c : *v) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u{%x}", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\")";
}

// Patterns come from collection files written by others: matching is bounded.
std::expected<bool, Error> regex_search(std::string_view source, std::string_view subject) {
  std::string_view t = trim(source);
  std::string pattern(t);
  std::string inline_flags;
  if (t.size() >= 2 && t[0] == '/') {
    // Splits a /pattern/flags form at its last slash. "/^ok$/i" gives ^ok$ with the flag i. In
    // "/a/b" the tail b is not a flag, so the whole text, slashes included, stays the pattern.
    std::size_t last = t.rfind('/');
    if (last > 0) {
      std::string_view flags = t.substr(last + 1);
      if (flags.find_first_not_of("gimsuy") == std::string_view::npos) {
        pattern = std::string(t.substr(1, last - 1));
        // Only i, m and s change how the pattern is compiled, as a leading group such as (?i). The
        // flags g, u and y are accepted without effect: one search is made, and UTF mode is on in
        // any case.
        for (char f : flags)
          if (f == 'i' || f == 'm' || f == 's')
            inline_flags += f;
      }
    }
  }
  if (!inline_flags.empty())
    pattern = "(?" + inline_flags + ")" + pattern;
  int code = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code *re = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                 PCRE2_UTF, &code, &offset, nullptr);
  if (!re) {
    PCRE2_UCHAR buf[256];
    pcre2_get_error_message(code, buf, sizeof buf);
    return std::unexpected("invalid regex: " + std::string(reinterpret_cast<char *>(buf)));
  }
  pcre2_match_context *mctx = pcre2_match_context_create(nullptr);
  // A pattern with heavy backtracking can take exponential time on a short text, so both the
  // number of match steps and the backtracking depth are capped.
  pcre2_set_match_limit(mctx, 1000000);
  pcre2_set_depth_limit(mctx, 10000);
  pcre2_match_data *md = pcre2_match_data_create_from_pattern(re, nullptr);
  int rc =
      pcre2_match(re, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, md, mctx);
  pcre2_match_data_free(md);
  pcre2_match_context_free(mctx);
  pcre2_code_free(re);
  // Running into a cap is an error rather than "no match"; otherwise notMatches would pass for a
  // search that was never finished.
  if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT)
    return std::unexpected("invalid regex: the pattern needs too much work to match");
  if (rc == PCRE2_ERROR_NOMATCH || rc < 0)
    return false;
  return true;
}

// The length JavaScript reports for a string, counted from UTF-8. Continuation bytes add nothing,
// and a lead byte from 0xf0 up starts a character that UTF-16 writes as a surrogate pair, so it
// counts 2. A text of "a", "é" and one four-byte character has 1 + 1 + 2 = 4.
std::uint64_t utf16_length(std::string_view s) {
  std::uint64_t n = 0;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c & 0xc0) == 0x80)
      continue;
    n += c >= 0xf0 ? 2 : 1;
  }
  return n;
}

// Used for array indexes and for the value of length. One leading plus is allowed; a minus, a
// blank or an empty text gives none.
std::optional<std::uint64_t> unsigned_index(std::string_view p) {
  if (!p.empty() && p[0] == '+')
    p.remove_prefix(1);
  // The largest 64-bit value, 18446744073709551615, has 20 digits, so anything longer is refused
  // unread, and ERANGE below catches the 20-digit texts that are still too big.
  if (p.empty() || p.size() > 20 || p.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  // strtoull sets errno on overflow but does not clear it on success, so a value left by an
  // earlier call would look like an overflow.
  errno = 0;
  std::string s(p);
  unsigned long long v = std::strtoull(s.c_str(), nullptr, 10);
  if (errno == ERANGE)
    return std::nullopt;
  return v;
}

JsonValue unsigned_value(std::uint64_t v) { return JsonValue::number(std::to_string(v)); }

// Follows a dotted path through a body. The value is taken by copy or move because each step moves
// the child out and drops the rest of the tree. For {"a":[7,8]} the path a.1 goes from the object
// to [7,8] to 8.
std::expected<JsonValue, Error> walk_body_path(JsonValue value, std::string_view path) {
  std::size_t pos = 0;
  // The bound includes path.size() so that the last piece is read, and the position then moves one
  // past it to end the loop. Empty pieces are skipped, so an empty path returns the whole value.
  while (pos <= path.size()) {
    std::size_t dot = path.find('.', pos);
    std::string_view piece =
        path.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos);
    pos = dot == std::string_view::npos ? path.size() + 1 : dot + 1;
    if (piece.empty())
      continue;
    // Arrays and strings have a length; for an object the word falls through to the member lookup,
    // so a field really named length can be reached.
    if (piece == "length" && value.is_array()) {
      value = unsigned_value(value.items().size());
      continue;
    }
    if (piece == "length" && value.is_string()) {
      value = unsigned_value(utf16_length(value.text()));
      continue;
    }
    if (value.is_array()) {
      auto index = unsigned_index(piece);
      if (!index)
        return std::unexpected("array index expected, got: " + std::string(piece));
      if (*index >= value.items().size())
        return std::unexpected("index " + std::to_string(*index) + " out of range");
      // The child lives inside value, so it is moved to a local first: assigning it straight
      // across would destroy the array that holds it in the middle of the move.
      JsonValue next = std::move(value.items()[*index]);
      value = std::move(next);
      continue;
    }
    if (value.is_object()) {
      JsonValue *found = nullptr;
      for (auto &m : value.members())
        if (m.name == piece) {
          found = &m.value;
          break;
        }
      if (!found)
        return std::unexpected("missing field: " + std::string(piece));
      JsonValue next = std::move(*found);
      value = std::move(next);
      continue;
    }
    return std::unexpected("cannot index into " + compact(value) + " with " + std::string(piece));
  }
  return value;
}

} // namespace

// The plain text of a value, as the text operators, previews and captures see it: null is empty, a
// string has no quotes, and anything else is compact JSON.
std::string assertion_value_text(const JsonValue &v) {
  if (v.is_null())
    return {};
  if (v.is_string())
    return v.text();
  return compact(v);
}

namespace {

// The segments of an operand after `res.`: the response field, then the path inside it.
std::expected<std::vector<std::string>, Error> operand_segments(std::string_view expression) {
  std::string e(trim(expression));
  if (!e.starts_with("res"))
    return std::unexpected("unsupported expression root: " + e);
  if (e == "res")
    return std::unexpected("res alone is not a value");
  // The text starts with res and is not res alone, so a fourth character exists. This check is
  // what turns away words such as result.
  if (e[3] != '.')
    return std::unexpected("unknown path: " + e);
  // Dots and brackets both end a segment, and empty ones are dropped. res.body.items[0].id becomes
  // body, items, 0, id.
  std::vector<std::string> segments;
  std::string current;
  for (std::size_t i = 4; i < e.size(); ++i) {
    char c = e[i];
    if (c == '.') {
      if (!current.empty())
        segments.push_back(std::move(current));
      // After the move the string's content is unspecified, so it is cleared before the next
      // segment is collected.
      current.clear();
    } else if (c == '[') {
      if (!current.empty())
        segments.push_back(std::move(current));
      current.clear();
      std::size_t close = e.find(']', i + 1);
      if (close == std::string::npos)
        return std::unexpected("malformed path: " + e);
      std::string_view key = trim(std::string_view(e).substr(i + 1, close - i - 1));
      // A key may be written with or without quotes, so ["id"], ['id'] and [id] name the same
      // segment.
      while (!key.empty() && (key.front() == '"' || key.front() == '\''))
        key.remove_prefix(1);
      while (!key.empty() && (key.back() == '"' || key.back() == '\''))
        key.remove_suffix(1);
      key = trim(key);
      if (key.empty())
        return std::unexpected("malformed path: " + e);
      segments.emplace_back(key);
      // Continues at the closing bracket, which the loop's own step then passes; a bracket met by
      // the loop itself is therefore unmatched and refused below.
      i = close;
    } else if (c == ']') {
      return std::unexpected("malformed path: " + e);
    } else {
      current += c;
    }
  }
  if (!current.empty())
    segments.push_back(std::move(current));
  if (segments.empty())
    return std::unexpected("unknown path: " + e);
  return segments;
}

// Needs at least one segment, which operand_segments guarantees. The expression e serves the error
// messages and is not parsed again.
std::expected<JsonValue, Error> resolve_segments(const std::vector<std::string> &segments,
                                                 const std::string &e, const ResponseOperands &r) {
  const std::string &first = segments[0];
  bool scalar = first == "status" || first == "statusText" || first == "status_text" ||
                first == "responseTime" || first == "response_time" || first == "time" ||
                first == "size";
  if (scalar && segments.size() > 1)
    return std::unexpected("unknown path: " + e);
  // A response without a status reads as 0, so the operand is still a number.
  if (first == "status")
    return unsigned_value(r.status.value_or(0));
  if (first == "statusText" || first == "status_text")
    return JsonValue::string(r.status_text);
  if (first == "responseTime" || first == "response_time" || first == "time")
    return unsigned_value(r.duration_ms);
  if (first == "size")
    return unsigned_value(r.size);
  if (first == "headers") {
    if (segments.size() == 1) {
      // All headers as one object. Names are compared exactly, and a repeated one keeps its first
      // position but takes the last value.
      std::vector<JsonMember> members;
      for (const auto &h : r.headers) {
        auto it = std::find_if(members.begin(), members.end(),
                               [&](const auto &m) { return m.name == h.name; });
        if (it != members.end())
          it->value = JsonValue::string(h.value);
        else
          members.push_back({h.name, JsonValue::string(h.value)});
      }
      return JsonValue::object(std::move(members));
    }
    std::string name;
    // Segments are joined again with dots, so a header name that contains dots can be written
    // without brackets. The lookup ignores ASCII case and takes the first match.
    for (std::size_t i = 1; i < segments.size(); ++i)
      name += (i > 1 ? "." : "") + segments[i];
    for (const auto &h : r.headers)
      if (iequals_ascii(h.name, name))
        return JsonValue::string(h.value);
    // row_operand recognises a missing header by this prefix and treats it as undefined; keep the
    // wording in step with it.
    return std::unexpected("missing header: " + name);
  }
  if (first == "body") {
    auto parsed = parse_json(r.body);
    // A body that is not JSON becomes one string, so res.body and res.body.length still work on
    // plain text.
    JsonValue body = parsed ? std::move(*parsed) : JsonValue::string(std::string(r.body));
    std::string path;
    for (std::size_t i = 1; i < segments.size(); ++i)
      path += (i > 1 ? "." : "") + segments[i];
    return walk_body_path(std::move(body), path);
  }
  return std::unexpected("unknown res field: " + first);
}

} // namespace

// The strict form of the lookup, where a missing field or header is an error. Assertion rows go
// through row_operand instead, which turns such members into undefined.
std::expected<JsonValue, Error> resolve_response_operand(std::string_view expression,
                                                         const ResponseOperands &r) {
  const auto segments = SELVOR_TRY(operand_segments(expression));
  return resolve_segments(segments, std::string(trim(expression)), r);
}

// Folds the longer spellings of equality into eq and neq. Other names pass through trimmed, and an
// unknown one is reported when it is evaluated.
std::string normalize_assertion_operator(std::string_view op) {
  std::string t(trim(op));
  if (t == "equal" || t == "equals")
    return "eq";
  if (t == "notEqual" || t == "notEquals")
    return "neq";
  return t;
}

// A description that holds more than blanks wins and is returned untrimmed; otherwise the name is
// built from the row, as in "res.status eq 200".
std::string assertion_row_name(const RuntimeAssertion &row) {
  if (!trim(row.description).empty())
    return row.description;
  // Trimmed: a row without a value is not named with a trailing blank (saved results keep
  // these names).
  std::string joined = row.expression + " " + row.comparison + " " + row.value.value_or("");
  return std::string(trim(joined));
}

// Compares an operand that exists with the row's text. False means the comparison was made and did
// not hold; an Error means it could not be made, as with a value that is not a number for gt.
std::expected<bool, Error> evaluate_assertion_operator(std::string_view op_text, const JsonValue &x,
                                                       const std::optional<std::string> &expected) {
  std::string op = normalize_assertion_operator(op_text);
  // An absent value compares as the empty text, while expected itself is kept for the messages
  // that tell None from an empty text.
  const std::string v = expected.value_or("");
  using Ty = JsonValue::Type;
  if (op == "eq")
    return loose_equal(x, v);
  if (op == "neq")
    return !loose_equal(x, v);
  if (op == "gt" || op == "gte" || op == "lt" || op == "lte") {
    // The operand is converted before the bound, so when neither is a number the message is about
    // the operand.
    auto n = SELVOR_TRY(to_number(x));
    auto bound = decimal(v);
    if (!bound)
      return std::unexpected("expected a number, got " + quoted_expected(expected));
    if (op == "gt")
      return n > *bound;
    if (op == "gte")
      return n >= *bound;
    if (op == "lt")
      return n < *bound;
    return n <= *bound;
  }
  if (op == "contains")
    return contains(x, v);
  if (op == "notContains")
    return !contains(x, v);
  if (op == "startsWith")
    return assertion_value_text(x).starts_with(unquoted_affix(v));
  if (op == "endsWith")
    return assertion_value_text(x).ends_with(unquoted_affix(v));
  if (op == "matches" || op == "notMatches") {
    auto m = SELVOR_TRY(regex_search(v, assertion_value_text(x)));
    return op == "matches" ? m : !m;
  }
  if (op == "length") {
    // The value is not trimmed here, so a length written with a blank around it is refused.
    auto want = unsigned_index(v);
    if (!want)
      return std::unexpected("length expects a number, got " + quoted_expected(expected));
    std::uint64_t have = 0;
    if (x.is_string())
      have = utf16_length(x.text());
    else if (x.is_array())
      have = x.items().size();
    else if (x.is_object())
      have = x.members().size();
    else
      return std::unexpected("length not defined for " + compact(x));
    return have == *want;
  }
  auto is_empty = [&] {
    switch (x.type()) {
    case Ty::null:
      return true;
    case Ty::string:
      return x.text().empty();
    case Ty::array:
      return x.items().empty();
    case Ty::object:
      return x.members().empty();
    default:
      return false;
    }
  };
  if (op == "isEmpty")
    return is_empty();
  if (op == "isNotEmpty")
    return !is_empty();
  if (op == "isNull")
    return x.is_null();
  // An operand the response does not have never gets this far: assertion_test_result settles that
  // case first, so any value here is defined, null included.
  if (op == "isDefined")
    return true;
  if (op == "isUndefined")
    return false;
  if (op == "isTruthy")
    return truthy(x);
  if (op == "isFalsy")
    return !truthy(x);
  if (op == "isNumber")
    return x.type() == Ty::number;
  if (op == "isString")
    return x.is_string();
  if (op == "isBoolean")
    return x.type() == Ty::boolean;
  if (op == "isArray")
    return x.is_array();
  if (op == "isJson")
    return x.is_array() || x.is_object();
  if (op == "in" || op == "notIn") {
    std::string_view t = trim(v);
    bool found = false;
    std::optional<JsonValue> list;
    // Two spellings of a list are read. A valid JSON array such as ["a,b", 3] keeps commas inside
    // its strings; anything else, such as [a, b] or a, b, is cut at each comma.
    if (t.starts_with('['))
      if (auto doc = whole_json(t); doc && doc->is_array())
        list = std::move(doc);
    if (list) {
      for (const auto &e : list->items()) {
        // Each element is tried strictly and then loosely by its text, so the number 200 is found
        // in ["200"], and a null element also matches the empty string.
        std::string text = e.is_null() ? std::string() : e.is_string() ? e.text() : compact(e);
        if (json_equal(x, e) || loose_equal(x, text)) {
          found = true;
          break;
        }
      }
    } else {
      if (t.size() >= 2 && t.front() == '[' && t.back() == ']')
        t = t.substr(1, t.size() - 2);
      // Commas alone separate, so a listed value may hold blanks ("New York, Paris"); an
      // empty piece is a value too (it matches null and the empty text).
      std::size_t at = 0;
      while (!found) {
        const std::size_t comma = t.find(',', at);
        // loose_equal trims the piece, so blanks after a comma do not matter. The last piece has
        // no comma and runs to the end of the text.
        found = loose_equal(x, t.substr(at, comma == std::string_view::npos ? comma : comma - at));
        if (comma == std::string_view::npos)
          break;
        at = comma + 1;
      }
    }
    return op == "in" ? found : !found;
  }
  if (op == "between") {
    auto n = SELVOR_TRY(to_number(x));
    std::vector<std::string> pieces;
    std::string cur;
    for (char c : v) {
      // Blanks and commas both separate, and runs of them count once, so "1 10" and "1, 10" give
      // the same two pieces. Both bounds belong to the range.
      if (ws(c) || c == ',') {
        if (!cur.empty())
          pieces.push_back(std::move(cur));
        cur.clear();
      } else {
        cur += c;
      }
    }
    if (!cur.empty())
      pieces.push_back(std::move(cur));
    if (pieces.size() != 2)
      return std::unexpected("between expects two numbers: min max");
    auto lo = decimal(pieces[0]);
    if (!lo)
      return std::unexpected("invalid min in between");
    auto hi = decimal(pieces[1]);
    if (!hi)
      return std::unexpected("invalid max in between");
    return *lo <= n && n <= *hi;
  }
  return std::unexpected("unsupported operator: " + op);
}

namespace {

// How the Bruno runner's chai words a failed comparison of numbers.
std::optional<std::string_view> number_comparison_words(std::string_view op) {
  static constexpr std::pair<std::string_view, std::string_view> words[] = {
      {"eq", "to equal"},        {"neq", "to not equal"}, {"gt", "to be above"},
      {"gte", "to be at least"}, {"lt", "to be below"},   {"lte", "to be at most"}};
  for (const auto &[name, text] : words)
    if (name == op)
      return text;
  return std::nullopt;
}

// A value of the row as chai shows it: the expected text read as the JSON it spells, else as
// text; none for an operand that is not there.
std::string chai_shown(const std::optional<JsonValue> &v) {
  if (!v)
    return "undefined";
  const std::string text = v->is_null() ? std::string("null") : compact(*v);
  // The value goes through its JSON text into a script value because chai_inspect works on script
  // values.
  return chai_inspect(parse_json_to_script(text, true).value_or(scrivel::Dynamic()));
}

// Reads the row's text in the same order as loose_equal: apostrophes, JSON, plain text. The
// sentence thus shows the kind of value that was compared, a number for 5 and a string for '5'.
std::string chai_shown_expected(const std::optional<std::string> &value) {
  const std::string text = value.value_or("");
  const std::string_view t = trim(text);
  if (auto inner = apostrophed(t))
    return chai_shown(JsonValue::string(std::string(*inner)));
  if (auto doc = whole_json(t))
    return chai_shown(doc);
  return chai_shown(JsonValue::string(std::string(t)));
}

// A value as JavaScript's String() writes it (chai-string's words put the operand so).
std::string js_text(const std::optional<JsonValue> &v) {
  if (!v)
    return "undefined";
  switch (v->type()) {
  case JsonValue::Type::null:
    return "null";
  case JsonValue::Type::string:
    return v->text();
  case JsonValue::Type::array: {
    std::string out;
    for (std::size_t i = 0; i < v->items().size(); ++i) {
      const JsonValue &e = v->items()[i];
      // A null element is written as nothing and nested lists are flattened by the recursion:
      // [1,null,[2,3]] gives "1,,2,3".
      out += (i ? "," : "") + (e.is_null() ? std::string() : js_text(e));
    }
    return out;
  }
  case JsonValue::Type::object:
    return "[object Object]";
  default:
    return compact(*v);
  }
}

// A pattern as a JavaScript RegExp shows itself: between slashes, a slash inside escaped. The
// runner takes the slashes off a value written between them.
std::string regexp_shown(std::string_view pattern) {
  if (pattern.size() >= 2 && pattern.front() == '/' && pattern.back() == '/')
    pattern = pattern.substr(1, pattern.size() - 2);
  // An empty pattern cannot be shown as two slashes, which start a comment in JavaScript; RegExp
  // shows this empty group instead.
  if (pattern.empty())
    return "/(?:)/";
  std::string out = "/";
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A backslash is copied together with the character after it, so a slash that is already
    // escaped does not get a second backslash. The pattern a/b is shown as /a\/b/.
    if (pattern[i] == '\\' && i + 1 < pattern.size()) {
      out += pattern.substr(i, 2);
      ++i;
    } else {
      out += pattern[i] == '/' ? "\\/" : std::string(1, pattern[i]);
    }
  }
  return out + "/";
}

// Like JavaScript's typeof, with null named on its own; an array is an object here.
std::string type_word(const std::optional<JsonValue> &v) {
  if (!v)
    return "undefined";
  switch (v->type()) {
  case JsonValue::Type::null:
    return "null";
  case JsonValue::Type::boolean:
    return "boolean";
  case JsonValue::Type::number:
    return "number";
  case JsonValue::Type::string:
    return "string";
  default:
    return "object";
  }
}

// chai's sentence for a failed `include` of the row's value: a text or a list names both
// sides; any other operand cannot hold a plain value.
std::string include_failure(const std::optional<JsonValue> &x,
                            const std::optional<std::string> &value, bool negated) {
  if (x && (x->is_string() || x->is_array()))
    return "expected " + chai_shown(x) + (negated ? " to not include " : " to include ") +
           chai_shown_expected(value);
  const auto doc = whole_json(trim(value.value_or("")));
  // Text that is not JSON counts as a string. For the operand 200 and the value 20 the sentence
  // therefore speaks of "number and number".
  const std::string type = !doc || doc->is_string() ? "string" : type_word(doc);
  return "the given combination of arguments (" + type_word(x) + " and " + type +
         ") is invalid for this assertion. You can use an array, a map, an object, a set, a "
         "string, or a weakset instead of a " +
         type;
}

// The list of `in` as the runner reads it: the value without its brackets, cut at commas,
// each piece a number, true, false, null or a text (without its quotes).
JsonValue runner_list(std::string_view value) {
  std::string_view t = trim(value);
  if (t.size() >= 2 && t.front() == '[' && t.back() == ']')
    t = t.substr(1, t.size() - 2);
  JsonValue list = JsonValue::array();
  for (std::size_t at = 0;;) {
    const std::size_t comma = t.find(',', at);
    std::string_view piece =
        trim(t.substr(at, comma == std::string_view::npos ? comma : comma - at));
    auto doc = whole_json(piece);
    // A piece that spells an array or object stays text, since the list holds plain values only.
    // An empty value still gives one element, the empty string.
    if (doc && !doc->is_array() && !doc->is_object())
      list.items().push_back(std::move(*doc));
    else if (piece.size() >= 2 && piece.front() == '\'' && piece.back() == '\'')
      list.items().push_back(JsonValue::string(std::string(piece.substr(1, piece.size() - 2))));
    else
      list.items().push_back(JsonValue::string(std::string(piece)));
    if (comma == std::string_view::npos)
      break;
    at = comma + 1;
  }
  return list;
}

bool is_number(const std::optional<JsonValue> &x) {
  return x && x->type() == JsonValue::Type::number;
}

// The sentence the Bruno runner's chai gives for a row that failed, its operand undefined
// where the response does not have it; none where chai says nothing of its own (the row keeps
// the evaluator's words).
std::optional<std::string> runner_sentence(std::string_view op, const std::optional<JsonValue> &x,
                                           const std::optional<std::string> &value) {
  const std::string v = value.value_or("");
  const std::string shown = chai_shown(x);
  if (op == "eq" || op == "neq") {
    const std::string_view words = op == "eq" ? "to equal" : "to not equal";
    // Two numbers are shown as they are written, without a trip through chai_inspect: 404 against
    // 200 gives "expected 404 to equal 200".
    if (is_number(x) && decimal(v))
      return "expected " + assertion_value_text(*x) + " " + std::string(words) + " " +
             std::string(trim(v));
    return "expected " + shown + " " + std::string(words) + " " + chai_shown_expected(value);
  }
  if (op == "gt" || op == "gte" || op == "lt" || op == "lte" || op == "between") {
    // Also covers a missing operand, which reads "expected undefined to be a number or a date".
    if (!is_number(x))
      return "expected " + shown + " to be a number or a date";
    if (op == "between") {
      const JsonValue bounds = runner_list(v);
      // runner_list cuts at commas only, while the evaluator also takes blanks. For "1 10" there
      // is one element here, so no sentence is given and the caller falls back to its own words.
      if (bounds.items().size() != 2)
        return std::nullopt;
      return "expected " + shown + " to be within " + js_text(bounds.items()[0]) + ".." +
             js_text(bounds.items()[1]);
    }
    if (!decimal(v))
      return std::nullopt;
    // The lookup cannot be empty at this point: gt, gte, lt and lte remain, and each has an entry
    // in the table.
    return "expected " + assertion_value_text(*x) + " " +
           std::string(*number_comparison_words(op)) + " " + v;
  }
  if (op == "contains" || op == "notContains")
    return include_failure(x, value, op == "notContains");
  if (op == "matches" || op == "notMatches")
    return "expected " + shown + (op == "matches" ? " to match " : " not to match ") +
           regexp_shown(trim(v));
  if (op == "startsWith" || op == "endsWith")
    return "expected " + js_text(x) + (op == "startsWith" ? " to start with " : " to end with ") +
           std::string(unquoted_affix(v));
  if (op == "length") {
    if (!x || x->is_null())
      return "Target cannot be null or undefined.";
    if (!x->is_string() && !x->is_array())
      return "expected " + shown + " to have property 'length'";
    // Counted the same way as in the evaluator, so the number in the sentence is the one that was
    // compared.
    const std::uint64_t have = x->is_string() ? utf16_length(x->text()) : x->items().size();
    return "expected " + shown + " to have a length of " + std::string(trim(v)) + " but got " +
           std::to_string(have);
  }
  if (op == "isEmpty" || op == "isNotEmpty") {
    if (!x || (!x->is_string() && !x->is_array() && !x->is_object()))
      return ".empty was passed non-string primitive " + shown;
    return "expected " + shown + (op == "isEmpty" ? " to be empty" : " not to be empty");
  }
  if (op == "in" || op == "notIn")
    return "expected " + shown + (op == "in" ? " to be one of " : " to not be one of ") +
           chai_shown(runner_list(v));
  static constexpr std::pair<std::string_view, std::string_view> unary[] = {
      {"isDefined", "not to be undefined"},
      {"isUndefined", "to be undefined"},
      {"isNull", "to be null"},
      {"isTruthy", "to be true"},
      {"isFalsy", "to be false"},
      {"isNumber", "to be a number"},
      {"isString", "to be a string"},
      {"isBoolean", "to be a boolean"},
      {"isArray", "to be an array"},
      {"isJson", "to be JSON"}};
  // An operator that is in neither the branches above nor this table has no sentence, and the
  // caller keeps its own text.
  for (const auto &[name, words] : unary)
    if (name == op)
      return "expected " + shown + " " + std::string(words);
  return std::nullopt;
}

// The operand of a row: a member JavaScript would read as undefined (a missing field or
// header, a named member of a list, an index past its end) is none; a path that cannot be
// walked up to its last member stays a failure.
std::expected<std::optional<JsonValue>, Error> row_operand(std::string_view expression,
                                                           const ResponseOperands &r) {
  const auto segments = SELVOR_TRY(operand_segments(expression));
  const std::string e(trim(expression));
  // There are three outcomes: a value, none for a member that reads as undefined, and an Error for
  // an expression that cannot be read.
  auto value = resolve_segments(segments, e, r);
  if (value)
    return std::optional<JsonValue>(std::move(*value));
  if (segments[0] == "headers" && value.error().message.starts_with("missing header: "))
    return std::nullopt;
  if (segments[0] != "body" || segments.size() < 2)
    return std::unexpected(value.error());
  // The path is resolved again without its last segment to see whether there was something to look
  // in. For {"a":{"b":1}}, res.body.a.c is undefined because a exists, while res.body.x.y is an
  // error because x does not.
  const std::vector<std::string> parent(segments.begin(), segments.end() - 1);
  auto above = resolve_segments(parent, e, r);
  // Reading a member of null throws in JavaScript, so a null parent keeps the error rather than
  // giving undefined.
  if (!above || above->is_null())
    return std::unexpected(value.error());
  return std::nullopt;
}

} // namespace

// Runs one row in three stages: an unreadable expression, then an undefined operand, then the
// comparison. The value is passed apart from the row, and it, not row.value, is what gets
// compared; the row's own value still goes into the name.
TestResult assertion_test_result(const RuntimeAssertion &row,
                                 const std::optional<std::string> &value,
                                 const ResponseOperands &response) {
  TestResult t;
  t.name = assertion_row_name(row);
  const std::string op = normalize_assertion_operator(row.comparison);
  auto operand = row_operand(row.expression, response);
  if (!operand) {
    // An equality reads as the runner's for an operand it has no value of; any other row says
    // why the expression cannot be read.
    t.passed = op == "isFalsy" || op == "isUndefined";
    // Equality rows always have a sentence in runner_sentence, so the optional can be read
    // directly; the operand is shown as undefined.
    if (!t.passed)
      t.error = op == "eq" || op == "neq" ? *runner_sentence(op, std::nullopt, value)
                                          : operand.error().message;
    return t;
  }
  if (!*operand) {
    // An undefined operand passes just these two operators. Negated ones such as neq, notContains
    // and isNotEmpty fail on it too.
    t.passed = op == "isFalsy" || op == "isUndefined";
    if (!t.passed)
      t.error = runner_sentence(op, std::nullopt, value).value_or("unsupported operator: " + op);
    return t;
  }
  auto outcome = evaluate_assertion_operator(row.comparison, **operand, value);
  if (outcome && *outcome) {
    t.passed = true;
    return t;
  }
  // A failure of the operand's kind (a text compared as a number, the length of a number) is
  // chai's sentence too; one of the row's value keeps the evaluator's words.
  const bool operand_kind =
      !outcome && (outcome.error().message.starts_with("not a number: ") ||
                   outcome.error().message.starts_with("length not defined for "));
  std::optional<std::string> sentence;
  if (outcome || operand_kind)
    sentence = runner_sentence(op, *operand, value);
  // In order of preference: chai's sentence, a plain restatement when the comparison was made but
  // did not hold, and the evaluator's message when it could not be made.
  t.error = sentence ? *sentence
            : outcome
                ? "expected " + row.expression + " " + row.comparison + " " + value.value_or("")
                : outcome.error().message;
  return t;
}

namespace {

// Caps the whole list, basic operands and headers included, because the collecting functions add
// to one vector.
constexpr std::size_t max_suggestions = 200;

std::string operand_preview(const JsonValue &v) {
  std::string text = assertion_value_text(v);
  if (text.size() > 56) {
    // Steps back over UTF-8 continuation bytes to the start of a character. If a three-byte
    // character fills bytes 55 to 57, the cut moves from 56 to 55 and leaves it out whole.
    std::size_t cut = 56;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80)
      --cut; // never inside a character
    text = text.substr(0, cut) + "\u2026";
  }
  return text;
}

// Walks the body depth first, adding a parent before its children. The depth limit, the first five
// elements of each array and the shared cap keep a large body from flooding the list.
void collect_body_suggestions(const std::string &prefix, const JsonValue &value, int depth,
                              std::vector<OperandSuggestion> &out) {
  if (depth > 10 || out.size() >= max_suggestions)
    return;
  auto visit = [&](const std::string &path, const JsonValue &child) {
    // Checked again for each child, since the loops below go on over the siblings after a nested
    // call has filled the list.
    if (out.size() >= max_suggestions)
      return;
    out.push_back({path, operand_preview(child)});
    collect_body_suggestions(path, child, depth + 1, out);
  };
  if (value.is_array()) {
    // Indexes are written as dotted segments, which walk_body_path accepts, so a suggested path
    // such as res.body.items.0 can be resolved as it stands.
    for (std::size_t i = 0; i < value.items().size() && i < 5; ++i)
      visit(prefix + "." + std::to_string(i), value.items()[i]);
  } else if (value.is_object()) {
    for (const auto &m : value.members())
      visit(prefix + "." + m.name, m.value);
  }
}

} // namespace

std::vector<OperandSuggestion> response_operand_suggestions(const ResponseOperands &response) {
  std::vector<OperandSuggestion> out;
  for (const char *base :
       {"res.status", "res.statusText", "res.responseTime", "res.size", "res.body"})
    if (auto v = resolve_response_operand(base, response))
      out.push_back({base, operand_preview(*v)});
  for (const auto &h : response.headers)
    if (out.size() < max_suggestions)
      out.push_back({"res.headers." + h.name, operand_preview(JsonValue::string(h.value))});
  auto parsed = parse_json(response.body);
  // The same fallback as in resolve_segments: a body that is not JSON is one string, which has no
  // members and adds nothing to the list.
  JsonValue body = parsed ? std::move(*parsed) : JsonValue::string(std::string(response.body));
  collect_body_suggestions("res.body", body, 0, out);
  return out;
}

namespace {
// The one test for a row that takes part, shared by the quick check and the evaluation so that
// they cannot disagree.
bool is_capture(const PostResponseVar &row) {
  return row.enabled && !trim_name(row.name).empty() && !trim_name(row.expression).empty();
}
} // namespace

bool has_response_captures(const std::vector<PostResponseVar> &rows) {
  return std::any_of(rows.begin(), rows.end(), is_capture);
}

// Gives one outcome for each active row, in row order. A failed lookup is kept as an error in its
// outcome and does not stop the rows after it.
std::vector<CaptureOutcome> evaluate_response_captures(const std::vector<PostResponseVar> &rows,
                                                       const ResponseOperands &response) {
  std::vector<CaptureOutcome> out;
  for (const auto &row : rows) {
    if (!is_capture(row))
      continue;
    std::string_view name = trim_name(row.name);
    auto v = resolve_response_operand(row.expression, response);
    CaptureOutcome c{std::string(name),
                     v ? std::expected<std::string, Error>(assertion_value_text(*v))
                       : std::unexpected(v.error()),
                     row.target};
    out.push_back(std::move(c));
  }
  return out;
}

VariableChangeLog capture_changes(const std::vector<CaptureOutcome> &captures) {
  VariableChangeLog log;
  for (const auto &c : captures) {
    VarChange change;
    change.name = c.name;
    // A failed capture still gets an entry in the log, but its value is left unset.
    if (c.value)
      change.value = *c.value;
    // Captured values were already turned into text, so a number 42 from the body is logged as the
    // text 42.
    change.value_type = VarType::text;
    // The target's number is used as the scope unchanged, so the two numberings have to stay
    // aligned.
    change.scope = static_cast<std::uint8_t>(c.target);
    log.push_back(std::move(change));
  }
  return log;
}

} // namespace selvor::script
