// JavaScript regular expressions: literals, match and replace with patterns.
#include "base/try.h"
#include "domain/text/regex.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_regex_run.h"
#include "script/js/js_runtime.h"
#include "script/js/js_values.h"
#include "script/js/utf16_text.h"
#include "script/native_flags.h"
#include "script/postman/pm_object.h"
#include "script/run/value_text.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"

#include <cmath>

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
using native_flags::P;
using native_flags::V;
using Groups = JsRegexRun::Groups;

std::expected<JsRegexRun, scrivel::EvalErrorPtr>
compile(std::string_view pattern, std::string_view flags, std::string text = {}) {
  auto re = JsRegexRun::make(pattern, flags, std::move(text));
  if (!re)
    return std::unexpected(js_error("SyntaxError: Invalid regular expression: /" +
                                    std::string(pattern) + "/" + std::string(flags) + ": " +
                                    re.error().message));
  return std::move(*re);
}

std::string member_text(const ScriptMap &m, std::string_view key) {
  const Dynamic *v = m.find(key);
  return v ? script_value_to_text(*v) : std::string();
}

// The pattern and flags of a RegExp object or of the translation's {pattern, flags} form.
std::optional<std::pair<std::string, std::string>> pattern_of(const Dynamic &v) {
  const ScriptMap *m = map_of(v);
  if (!m)
    return std::nullopt;
  if (m->find("pattern"))
    return std::pair{member_text(*m, "pattern"), member_text(*m, "flags")};
  const Dynamic *type = m->find("__js_type");
  if (type && string_of(*type) && string_of(*type)->view() == "RegExp")
    return std::pair{member_text(*m, "source"), member_text(*m, "flags")};
  return std::nullopt;
}

// The source as JavaScript writes it back: a slash outside a class escaped, so that
// "/" + source + "/" is the literal again, and "(?:)" for the empty pattern.
std::string written_source(std::string_view pattern) {
  if (pattern.empty())
    return "(?:)";
  std::string out;
  bool in_class = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\' && i + 1 < pattern.size()) {
      out += c;
      out += pattern[++i];
      continue;
    }
    if (c == '[')
      in_class = true;
    else if (c == ']')
      in_class = false;
    else if (c == '/' && !in_class)
      out += '\\';
    out += c;
  }
  return out;
}

NativeResult f_regexp(const CallContext &, CallArgs a) {
  const ScriptMap &spec = a[0]->as_map();
  const std::string pattern = member_text(spec, "pattern");
  const std::string flags = member_text(spec, "flags");
  SELVOR_TRY(compile(pattern, flags));
  ScriptMap out;
  out.set("__js_type", Dynamic::from_text("RegExp"));
  out.set("source", Dynamic::from_text(written_source(pattern)));
  out.set("flags", Dynamic::from_text(flags));
  return Dynamic::from_map(std::move(out));
}

Dynamic group_text(const JsRegexRun &run,
                   const std::optional<std::pair<std::size_t, std::size_t>> &g) {
  return g ? Dynamic::from_text(run.slice(g)) : Dynamic();
}

NativeResult string_match(CallArgs a, bool null_when_none) {
  // A RegExp value brings its own flags; a text is the pattern with the flags given.
  const auto object = pattern_of(*a[1]);
  const std::string source = object ? object->first : js_string_of(*a[1]);
  const std::string flags = object ? object->second : js_string_of(*a[2]);
  // A text that is no pattern throws JavaScript's SyntaxError, as "ab".match("(") does; a
  // silent no-match would hide the mistake from a translated script.
  const auto re = SELVOR_TRY(compile(source, flags, js_string_of(*a[0])));
  auto none = [&] { return null_when_none ? js_null() : Dynamic(); };
  Array out;
  if (flags.find('g') != std::string::npos) {
    std::size_t at = 0;
    while (auto g = re.match_from(at)) {
      out.push_back(group_text(re, (*g)[0]));
      at = re.next_start(*g);
    }
    return out.empty() ? none() : Dynamic::from_array(std::move(out));
  }
  auto g = re.match_from(0);
  // Sticky: the match starts where the search does (lastIndex 0).
  if (g && flags.find('y') != std::string::npos && (*g)[0]->first != 0)
    g.reset();
  if (!g)
    return none();
  for (const auto &group : *g)
    out.push_back(group_text(re, group));
  return Dynamic::from_array(std::move(out));
}

NativeResult f_string_match(const CallContext &, CallArgs a) { return string_match(a, false); }
NativeResult f_string_match_or_null(const CallContext &ctx, CallArgs a) {
  if (auto e = js_method_on_nothing(ctx, *a[0], "match"))
    return std::unexpected(std::move(e));
  return string_match(a, true);
}

// A method call on an object that is no RegExp: its own member of that name, if any.
std::optional<NativeResult> own_member_call(const CallContext &ctx, Dynamic &object,
                                            std::string_view name, CallArgs a) {
  const ScriptMap *m = map_of(object);
  if (!m)
    return std::nullopt;
  auto f = map_fn(*m, name);
  if (!f)
    return NativeResult(
        std::unexpected(js_error("TypeError: " + std::string(name) + " is not a function")));
  std::vector<Dynamic> args;
  for (std::size_t i = 1; i < a.size(); ++i)
    args.push_back(a[i]->clone());
  return call_with_this(ctx, *f, &object, std::move(args));
}

// RegExp exec and test: from lastIndex when the pattern is global or sticky, which the match
// then moves on (or back to 0).
// The match is in the indexes of the run it returns.
std::expected<std::pair<JsRegexRun, std::optional<Groups>>, scrivel::EvalErrorPtr>
regexp_exec(Dynamic &object, std::string text) {
  const auto pattern = pattern_of(object);
  auto re = SELVOR_TRY(compile(pattern->first, pattern->second, std::move(text)));
  const bool moves = pattern->second.find_first_of("gy") != std::string::npos;
  ScriptMap *m = writable_map_of(object);
  std::size_t from = 0;
  if (moves) {
    const Dynamic *last = m->find("lastIndex");
    const double index = last ? js_number_of(*last) : 0;
    if (index > static_cast<double>(re.size())) {
      m->set("lastIndex", Dynamic::from_int(0));
      return std::pair{std::move(re), std::optional<Groups>()};
    }
    from = index > 0 ? static_cast<std::size_t>(index) : 0;
  }
  auto g = re.match_from(from);
  if (g && pattern->second.find('y') != std::string::npos && (*g)[0]->first != from)
    g.reset();
  if (moves)
    m->set("lastIndex",
           Dynamic::from_int(g ? static_cast<std::int64_t>((*g)[0]->second) : std::int64_t{0}));
  return std::pair{std::move(re), std::move(g)};
}

// text.search(pattern): the UTF-16 index of the first match, -1 for none; a text is read as
// the pattern it writes (undefined as the empty one), and g is of no account.
NativeResult f_string_search(const CallContext &ctx, CallArgs a) {
  if (auto e = js_method_on_nothing(ctx, *a[0], "search"))
    return std::unexpected(std::move(e));
  const auto object = pattern_of(*a[1]);
  const std::string source = object                          ? object->first
                             : read_through(*a[1]).is_unit() ? std::string()
                                                             : js_string_of(*a[1]);
  const std::string flags = object ? object->second : std::string();
  const auto re = SELVOR_TRY(compile(source, flags, js_string_of(*a[0])));
  auto g = re.match_from(0);
  if (g && flags.find('y') != std::string::npos && (*g)[0]->first != 0)
    g.reset();
  return Dynamic::from_int(g ? static_cast<std::int64_t>((*g)[0]->first) : std::int64_t{-1});
}

NativeResult f_regexp_test(const CallContext &ctx, CallArgs a) {
  if (!pattern_of(*a[0]))
    return *own_member_call(ctx, *a[0], "test", a);
  const auto run = SELVOR_TRY(regexp_exec(*a[0], js_string_of(*a[1])));
  return Dynamic::from_bool(run.second.has_value());
}

NativeResult f_regexp_exec(const CallContext &ctx, CallArgs a) {
  if (!pattern_of(*a[0]))
    return *own_member_call(ctx, *a[0], "exec", a);
  const auto [re, g] = SELVOR_TRY(regexp_exec(*a[0], js_string_of(*a[1])));
  if (!g)
    return js_null();
  Array out;
  for (const auto &group : *g)
    out.push_back(group_text(re, group));
  return Dynamic::from_array(std::move(out));
}

// String.prototype.split with a pattern: the pieces between matches, each match's groups
// between them, an empty match never splitting at the start of a piece.
NativeResult f_split_pattern(const CallContext &, CallArgs a) {
  const auto pattern = pattern_of(*a[1]);
  const auto re = SELVOR_TRY(compile(pattern->first, pattern->second, js_string_of(*a[0])));
  const std::size_t size = re.size();
  Array out;
  if (size == 0) {
    if (!re.match_from(0))
      out.push_back(Dynamic::from_text(""));
    return Dynamic::from_array(std::move(out));
  }
  std::size_t piece = 0, at = 0;
  while (at < size) {
    auto g = re.match_from(at);
    if (!g || (*g)[0]->first >= size)
      break;
    const auto [start, end] = *(*g)[0];
    if (end == piece) {
      at = re.next_start(*g);
      continue;
    }
    out.push_back(Dynamic::from_text(re.slice(piece, start)));
    for (std::size_t i = 1; i < g->size(); ++i)
      out.push_back(group_text(re, (*g)[i]));
    piece = end;
    at = end > start ? end : re.next_start(*g);
  }
  out.push_back(Dynamic::from_text(re.slice(piece, size)));
  return Dynamic::from_array(std::move(out));
}

// String.prototype.split: no separator gives the whole text, an empty one its UTF-16 units,
// a pattern its pieces and groups; a limit keeps that many pieces.
NativeResult f_js_split(const CallContext &ctx, CallArgs a) {
  const Dynamic &value = read_through(*a[0]);
  if (auto e = js_method_on_nothing(ctx, value, "split"))
    return std::unexpected(std::move(e));
  if (!value.is_string())
    if (auto own = own_member_call(ctx, *a[0], "split", a))
      return std::move(*own);
  const std::string text = js_string_of(value);
  const Dynamic &separator = read_through(*a[1]);
  Array out;
  if (pattern_of(separator)) {
    Dynamic subject = Dynamic::from_text(text);
    Dynamic pattern = separator.clone();
    Dynamic *args[] = {&subject, &pattern};
    Dynamic pieces = SELVOR_TRY(f_split_pattern(ctx, args));
    out = std::move(pieces.as_array());
  } else if (separator.is_unit()) {
    out.push_back(Dynamic::from_text(text));
  } else if (const std::string sep = js_string_of(separator); sep.empty()) {
    for (char16_t unit : utf16_of(text))
      out.push_back(Dynamic::from_text(utf8_of(std::u16string_view(&unit, 1))));
  } else {
    std::size_t from = 0;
    for (std::size_t at = text.find(sep); at != std::string::npos; at = text.find(sep, from)) {
      out.push_back(Dynamic::from_text(text.substr(from, at - from)));
      from = at + sep.size();
    }
    out.push_back(Dynamic::from_text(text.substr(from)));
  }
  const Dynamic &limit = read_through(*a[2]);
  if (!limit.is_unit()) {
    // ToUint32 of the limit.
    const double n = js_number_of(limit);
    const double kept = std::isfinite(n) ? std::fmod(std::trunc(n), 4294967296.0) : 0;
    const auto count = static_cast<std::size_t>(kept < 0 ? kept + 4294967296.0 : kept);
    if (count < out.size())
      out.resize(count);
  }
  return Dynamic::from_array(std::move(out));
}

// A replacement text with JavaScript's $$, $&, $`, $', $n, $nn and $<name>.
std::string expand(std::string_view replacement, const JsRegexRun &run, const Groups &g) {
  std::string out;
  for (std::size_t i = 0; i < replacement.size(); ++i) {
    const char c = replacement[i];
    if (c != '$' || i + 1 >= replacement.size()) {
      out += c;
      continue;
    }
    const char n = replacement[i + 1];
    if (n == '$') {
      out += '$';
      ++i;
    } else if (n == '&') {
      out += run.slice(g[0]);
      ++i;
    } else if (n == '`') {
      out += run.slice(0, g[0]->first);
      ++i;
    } else if (n == '\'') {
      out += run.slice(g[0]->second, run.size());
      ++i;
    } else if (n >= '0' && n <= '9') {
      std::size_t number = static_cast<std::size_t>(n - '0');
      std::size_t used = 1;
      if (i + 2 < replacement.size() && replacement[i + 2] >= '0' && replacement[i + 2] <= '9') {
        const std::size_t two = number * 10 + static_cast<std::size_t>(replacement[i + 2] - '0');
        if (two >= 1 && two < g.size()) {
          number = two;
          used = 2;
        }
      }
      if (number >= 1 && number < g.size()) {
        out += run.slice(g[number]);
        i += used;
      } else {
        out += c;
      }
    } else if (n == '<') {
      const auto names = run.regex().group_names();
      const std::size_t close = replacement.find('>', i + 2);
      if (names.empty() || close == std::string_view::npos) {
        out += c;
        continue;
      }
      const std::string_view name = replacement.substr(i + 2, close - i - 2);
      for (const auto &[group, number] : names)
        if (group == name && number < g.size())
          out += run.slice(g[number]);
      i = close;
    } else {
      out += c;
    }
  }
  return out;
}

NativeResult f_replace(const CallContext &ctx, CallArgs a) {
  const bool all = read_through(*a[3]).is_bool() && read_through(*a[3]).as_bool();
  if (auto e = js_method_on_nothing(ctx, *a[0], all ? "replaceAll" : "replace"))
    return std::unexpected(std::move(e));
  // An object of the collection SDK has a replace of its own (VariableList.replace).
  if (postman::as_pm_object(*a[0])) {
    std::vector<Dynamic> call;
    call.push_back(read_through(*a[0]).clone());
    call.push_back(Dynamic::from_text(all ? "replaceAll" : "replace"));
    call.push_back(read_through(*a[1]).clone());
    call.push_back(read_through(*a[2]).clone());
    return postman::call_native(ctx, "pm_call_method", std::move(call));
  }
  const std::string text = js_string_of(*a[0]);
  const Dynamic &with = read_through(*a[2]);
  const auto pattern = pattern_of(*a[1]);
  std::string source = pattern ? pattern->first : std::string();
  std::string flags = pattern ? pattern->second : std::string();
  if (!pattern) {
    // A plain text is a pattern of literals; the replacement still reads $$, $& and the rest,
    // as in JavaScript. An empty text matches between every character when all is set
    // ("abc".replaceAll("", "X") is "XaXbXcX"), and only at the start otherwise.
    for (char c : js_string_of(*a[1])) {
      if (std::string_view("\\^$.|?*+()[]{}/").find(c) != std::string_view::npos)
        source += '\\';
      source += c;
    }
  }
  const auto re = SELVOR_TRY(compile(source, flags, text));
  const bool global = all || flags.find('g') != std::string::npos;
  std::string out;
  std::size_t copied = 0, at = 0;
  while (auto g = re.match_from(at)) {
    out += re.slice(copied, (*g)[0]->first);
    if (with.is(Kind::fn_ptr)) {
      std::vector<Dynamic> args;
      for (const auto &group : *g)
        args.push_back(group_text(re, group));
      args.push_back(Dynamic::from_int(static_cast<std::int64_t>((*g)[0]->first)));
      args.push_back(Dynamic::from_text(text));
      auto r = SELVOR_TRY(call_with_this(ctx, with.as_fn_ptr(), nullptr, std::move(args)));
      out += js_string_of(r);
    } else {
      out += expand(js_string_of(with), re, *g);
    }
    copied = (*g)[0]->second;
    at = re.next_start(*g);
    if (!global)
      break;
  }
  out += re.slice(copied, re.size());
  return Dynamic::from_text(out);
}

// A match is an array of its texts: the index, input and named groups JavaScript hangs on it
// are not carried, and reading one says so rather than giving undefined.
NativeResult f_match_groups(const CallContext &, CallArgs) {
  return std::unexpected(js_error("TypeError: match.groups is not supported in Selvor's scripts"));
}
NativeResult f_match_index(const CallContext &, CallArgs) {
  return std::unexpected(js_error("TypeError: match.index is not supported in Selvor's scripts"));
}
NativeResult f_match_input(const CallContext &, CallArgs) {
  return std::unexpected(js_error("TypeError: match.input is not supported in Selvor's scripts"));
}

const scrivel::NativeFnDesc regex_table[] = {
    {"get$groups", f_match_groups, P, 1, {T::array}},
    {"get$index", f_match_index, P, 1, {T::array}},
    {"get$input", f_match_input, P, 1, {T::array}},
    {"js_regexp", f_regexp, P, 1, {T::map}, T::map},
    {"js_string_match", f_string_match, P, 3, {T::any, T::any, T::any}},
    {"js_string_match_or_null", f_string_match_or_null, P, 3, {T::any, T::any, T::any}},
    {"js_string_search", f_string_search, P, 2, {T::any, T::any}, T::integer},
    {"test", f_regexp_test, scrivel::fn_flags::method, 2, {T::map, T::any}, T::boolean},
    {"exec", f_regexp_exec, scrivel::fn_flags::method, 2, {T::map, T::any}},
    {"split", f_split_pattern, P, 2, {T::string, T::map}, T::array},
    {"js_split", f_js_split, V, 3, {T::any, T::any, T::any}},
    {"js_replace", f_replace, V, 4, {T::any, T::any, T::any, T::any}, T::string},
};

} // namespace

std::span<const scrivel::NativeFnDesc> js_regex_functions() { return regex_table; }

} // namespace selvor::script
