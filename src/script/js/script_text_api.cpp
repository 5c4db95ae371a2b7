// The script library's typeof, JSON path and pattern functions. `type_of` is the engine's own
// keyword function, which a native of that name would never reach.
#include "domain/text/regex.h"
#include "script/js/js_null.h"
#include "script/js/js_runtime.h"
#include "script/js/js_values.h"
#include "script/native_flags.h"
#include "script/run/value_text.h"
#include "scrivel/types/script_map.h"

#include <charconv>
#include <optional>
#include <string>
#include <vector>

namespace selvor::script {

namespace {

using scrivel::CallArgs;
using scrivel::CallContext;
using scrivel::Dynamic;
using scrivel::Kind;
using scrivel::NativeResult;
namespace T = scrivel::type_ids;
using native_flags::P;

NativeResult f_native_type_of(const CallContext &, CallArgs a) {
  const Dynamic &v = read_through(*a[0]);
  std::string_view name = "object";
  if (v.is_unit())
    name = "undefined";
  else if (v.is_bool())
    name = "boolean";
  else if (v.is_int() || v.is_float())
    name = "number";
  else if (v.is_string())
    name = "string";
  else if (v.is(Kind::array))
    name = "array";
  else if (v.is(Kind::fn_ptr))
    name = "function";
  return Dynamic::from_text(std::string(name));
}

// "a.b[0].c" as keys and indexes; a bracket holds an index or a quoted key.
std::vector<std::string> path_segments(std::string_view path) {
  std::vector<std::string> out;
  std::string part;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (c == '.' || c == '[' || c == ']') {
      if (!part.empty())
        out.push_back(std::move(part));
      part.clear();
      continue;
    }
    if ((c == '\'' || c == '"') && i > 0 && path[i - 1] == '[') {
      const std::size_t end = path.find(c, i + 1);
      if (end != std::string_view::npos) {
        out.emplace_back(path.substr(i + 1, end - i - 1));
        i = end;
        continue;
      }
    }
    part += c;
  }
  if (!part.empty())
    out.push_back(std::move(part));
  return out;
}

const Dynamic *step_into(const Dynamic &value, const std::string &key) {
  const Dynamic &v = read_through(value);
  if (v.is(Kind::map))
    return v.as_map().find(key);
  if (v.is(Kind::array)) {
    // A negative index counts from the end.
    std::int64_t index = 0;
    const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), index);
    const auto size = static_cast<std::int64_t>(v.as_array().size());
    if (ec != std::errc() || end != key.data() + key.size())
      return nullptr;
    if (index < 0)
      index += size;
    if (index < 0 || index >= size)
      return nullptr;
    return &v.as_array()[static_cast<std::size_t>(index)];
  }
  return nullptr;
}

NativeResult f_json_path(const CallContext &, CallArgs a) {
  std::string_view path = a[1]->as_string().view();
  while (path.starts_with('$'))
    path.remove_prefix(1);
  while (path.starts_with('.'))
    path.remove_prefix(1);
  const Dynamic *at = a[0];
  for (const std::string &key : path_segments(path)) {
    at = step_into(*at, key);
    if (!at)
      return Dynamic();
  }
  // The value found as JSON reads it: a JSON null found is null, not a missing value.
  auto found = parse_json_to_script(script_value_to_json_text(*at), true);
  return found ? std::move(*found) : Dynamic();
}

// Patterns come from the script: one that does not compile is no match, and every match is
// bounded.
std::optional<Regex> script_pattern(const Dynamic &pattern) {
  auto re = Regex::checked(pattern.as_string().view());
  return re ? std::optional<Regex>(std::move(*re)) : std::nullopt;
}

NativeResult f_matches(const CallContext &, CallArgs a) {
  const auto re = script_pattern(*a[1]);
  return Dynamic::from_bool(re && re->search(a[0]->as_string().view()));
}

NativeResult f_regex_find(const CallContext &, CallArgs a) {
  const auto re = script_pattern(*a[1]);
  const std::string_view text = a[0]->as_string().view();
  const auto m = re ? re->match_from(text, 0) : std::nullopt;
  if (!m || !(*m)[0])
    return Dynamic();
  return Dynamic::from_text(
      std::string(text.substr((*m)[0]->first, (*m)[0]->second - (*m)[0]->first)));
}

NativeResult f_regex_replace(const CallContext &, CallArgs a) {
  const auto re = script_pattern(*a[1]);
  const std::string_view text = a[0]->as_string().view();
  if (!re)
    return Dynamic::from_text(std::string(text));
  return Dynamic::from_text(re->replace_all(text, a[2]->as_string().view()));
}

const scrivel::NativeFnDesc text_table[] = {
    // Not also as "type_of": the engine answers every one-argument call of that name itself.
    {"typeof", f_native_type_of, P, 1, {T::any}, T::string},
    {"json_path", f_json_path, P, 2, {T::any, T::string}},
    {"matches", f_matches, P, 2, {T::string, T::string}, T::boolean},
    {"regex_find", f_regex_find, P, 2, {T::string, T::string}},
    {"regex_replace", f_regex_replace, P, 3, {T::string, T::string, T::string}, T::string},
};

} // namespace

std::span<const scrivel::NativeFnDesc> script_text_functions() { return text_table; }

} // namespace selvor::script
