#include "script/translate/postman/standalone_check.h"

#include "script/js/runtime_map.h"
#include "script/translate/postman/native_patterns.h"
#include "scrivel/api/engine_limits.h"
#include "scrivel/parser/parse_error.h"
#include "scrivel/parser/parser.h"

#include <algorithm>
#include <set>

namespace selvor::postman_script {
namespace {

bool word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Bruno's `req` and `res` have methods; a Scrivel script's are plain maps of the same names.
bool bruno_object(std::string_view name, ScriptSyntax from) {
  return from == ScriptSyntax::bruno && (name == "req" || name == "res");
}

// The first name the translation reads that neither it nor a Scrivel script's host binds
// (`pm`, `bru`, `responseBody`, `moment`, ...): the JavaScript engines bind those, or read an
// undeclared name as undefined, where Scrivel fails.
std::optional<std::string> unbound_name(std::string_view text, ScriptKind kind) {
  scrivel::ParseOptions options;
  const scrivel::EngineLimits limits;
  options.expr_depth_limit = limits.expr_depth_limit;
  options.function_expr_depth_limit = limits.function_expr_depth_limit;
  options.language_options |= scrivel::LangOptions::STRICT_VARIABLES;
  // What a Scrivel script of that kind finds bound.
  for (std::string_view name : {"req", "info", "data"})
    options.external_constants.emplace_back(name);
  if (kind != ScriptKind::before_request)
    for (std::string_view name : {"res", "cookies"})
      options.external_constants.emplace_back(name);
  const auto parsed = scrivel::parse_script(text, options);
  if (parsed || !parsed.error().kind ||
      parsed.error().kind->tag != scrivel::ParseErrorKindTag::VariableUndefined)
    return std::nullopt;
  return parsed.error().kind->text;
}

// Functions only a Postman script's engine registers.
bool postman_only_function(std::string_view name) {
  static const std::set<std::string, std::less<>> names = [] {
    std::set<std::string, std::less<>> out;
    for (const script::RuntimeMapStep &s : script::js_runtime_map())
      if (!s.registrar && script::postman_only_step(s.step))
        out.emplace(s.entry.substr(0, s.entry.find('(')));
    return out;
  }();
  return names.contains(name);
}

// Calls that change their receiver, or the container given first, in place.
bool changes_in_place(std::string_view name) {
  static constexpr std::string_view names[] = {"js_push",
                                               "js_pop",
                                               "push",
                                               "pop",
                                               "js_sort",
                                               "js_reverse",
                                               "splice",
                                               "shift",
                                               "unshift",
                                               "fill",
                                               "remove",
                                               "clear",
                                               "insert",
                                               "append",
                                               "truncate",
                                               "copyWithin",
                                               "object_assign",
                                               "js_delete",
                                               "js_define_property"};
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// An assignment operator (plain or compound) at `at`, not a comparison.
bool assignment_at(std::string_view v, std::size_t at) {
  const std::string_view rest = v.substr(std::min(at, v.size()));
  if (rest.starts_with("=") && !rest.starts_with("=="))
    return true;
  for (std::string_view op : {"+=", "-=", "*=", "/=", "%=", "**=", "<<=", ">>=", "&=", "|=", "^="})
    if (rest.starts_with(op))
      return true;
  return false;
}

std::size_t skip_space(std::string_view v, std::size_t at) {
  while (at < v.size() && (v[at] == ' ' || v[at] == '\t' || v[at] == '\n' || v[at] == '\r'))
    ++at;
  return at;
}

char previous_char(std::string_view v, std::size_t at) {
  while (at > 0) {
    const char c = v[--at];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
      return c;
  }
  return 0;
}

} // namespace

std::optional<std::string> scrivel_translation_gap(std::string_view scrivel_text, ScriptSyntax from,
                                                   ScriptKind kind) {
  if (auto name = unbound_name(scrivel_text, kind))
    return "the translation still uses " + *name;
  // Strings and comments blanked: only code is read.
  const std::string view = code_only_view(scrivel_text);
  const std::string_view v = view;
  // A Postman JSON.parse fails with newman's JSONError, a Scrivel one with a SyntaxError.
  const bool reads_json =
      from == ScriptSyntax::postman && v.find("parse_json(") != std::string_view::npos;
  for (std::size_t i = 0; i < v.size();) {
    const char c = v[i];
    if (c == ']') {
      // The JavaScript engines share objects between names; Scrivel copies them. A change
      // in place of a container could reach other names there and not here.
      if (assignment_at(v, skip_space(v, i + 1)))
        return "the translation changes an object in place";
      ++i;
      continue;
    }
    if (!word_char(c) || (i > 0 && word_char(v[i - 1]))) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < v.size() && word_char(v[end]))
      ++end;
    const std::string_view name = v.substr(i, end - i);
    const std::size_t next = skip_space(v, end);
    const bool member = previous_char(v, i) == '.';
    const bool called = next < v.size() && v[next] == '(';
    const bool key =
        next < v.size() && v[next] == ':' && (next + 1 >= v.size() || v[next + 1] != ':');
    if (!member && !key && !called && bruno_object(name, from))
      return "the translation still uses " + std::string(name);
    // Error texts and schema checks follow the script's syntax: what a Bruno catch reads,
    // and whether a Postman schema holds, would change under Scrivel.
    if (called && (from == ScriptSyntax::bruno || reads_json) && name == "js_caught")
      return "the translation reads a caught error, whose text follows the syntax";
    if (called && member && from == ScriptSyntax::postman && name == "jsonSchema")
      return "the translation checks a JSON schema the Postman way";
    if (called && from == ScriptSyntax::postman && postman_only_function(name))
      return "the translation calls " + std::string(name) + ", which only Postman scripts have";
    if (called && changes_in_place(name))
      return "the translation changes an object in place";
    if (member && !called && assignment_at(v, next))
      return "the translation changes an object in place";
    i = end;
  }
  return std::nullopt;
}

} // namespace selvor::postman_script
