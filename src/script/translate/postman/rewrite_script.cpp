#include "script/translate/postman/rewrite_script.h"

#include "domain/text/regex.h"
#include "script/translate/lowering/prepare_script.h"
#include "script/translate/postman/native_patterns.h"
#include "script/translate/postman/replacement_table.h"
#include "script/translate/postman/reverse_rules.h"
#include "script/translate/postman/standalone_check.h"
#include "script/translate/postman/tree_passes.h"

namespace selvor::postman_script {
namespace {

std::string expand(std::string_view replacement, std::string_view text,
                   const Regex::Groups &groups) {
  std::string out;
  for (std::size_t i = 0; i < replacement.size(); ++i) {
    const char c = replacement[i];
    if (c != '$' || i + 1 >= replacement.size()) {
      out += c;
      continue;
    }
    if (replacement[i + 1] == '$') {
      out += '$';
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    const bool braced = replacement[j] == '{';
    if (braced)
      ++j;
    std::size_t number = 0;
    const std::size_t digits_start = j;
    while (j < replacement.size() && replacement[j] >= '0' && replacement[j] <= '9')
      number = number * 10 + static_cast<std::size_t>(replacement[j++] - '0');
    if (j == digits_start || (braced && (j >= replacement.size() || replacement[j] != '}'))) {
      out += c;
      continue;
    }
    if (braced)
      ++j;
    if (number < groups.size() && groups[number])
      out.append(
          text.substr(groups[number]->first, groups[number]->second - groups[number]->first));
    i = j - 1;
  }
  return out;
}

// The rows carry no boundary of their own: a match must not continue a longer name.
std::string bounded(const std::string &pattern) {
  const char first = pattern.empty() ? '\0' : pattern[0];
  const bool word = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
  return word ? "(?<![\\w$.])" + pattern : pattern;
}

// Rules act on code only: a string or a comment that names pm or bru stays as written.
void apply_rules(std::string &text, const std::vector<ReplacementRule> &rules) {
  for (const ReplacementRule &rule : rules)
    text = replace_code_matches(text, bounded(rule.pattern), rule.replacement);
}

bool has_marker(const std::string &text) { return text.find("TODO (script)") != std::string::npos; }

} // namespace

std::string replace_code_matches(std::string_view text, std::string_view pattern,
                                 std::string_view replacement) {
  const std::string view = code_only_view(text);
  std::string out;
  std::size_t copied = 0;
  bool changed = false;
  cached_regex(pattern).for_each_match(text, [&](Regex::Groups groups) {
    const auto [start, end] = *groups[0];
    // A match that starts in a string or a comment is text, not code.
    if (start < view.size() && view[start] != text[start])
      return;
    out.append(text.substr(copied, start - copied));
    out.append(expand(replacement, text, groups));
    copied = end;
    changed = true;
  });
  if (!changed)
    return std::string(text);
  out.append(text.substr(copied));
  return out;
}

std::string rewrite_legacy_tests(std::string_view input) {
  static const Regex pattern(R"re(\btests\[(?:'([^']*)'|"([^"]*)"|`([^`]*)`)\]\s*=(?:[^=]|$))re");
  std::string text(input);
  std::size_t from = 0;
  for (;;) {
    std::optional<std::pair<std::size_t, std::size_t>> whole;
    std::string name;
    std::size_t eq = 0;
    bool found = false;
    pattern.for_each_match(std::string_view(text).substr(from), [&](Regex::Groups g) {
      if (found)
        return;
      found = true;
      whole = g[0];
      const std::string_view rest = std::string_view(text).substr(from);
      if (g.size() > 1 && g[1]) {
        std::string raw(rest.substr(g[1]->first, g[1]->second - g[1]->first));
        name = "\"";
        for (char c : raw)
          name += c == '"' ? std::string("\\\"") : std::string(1, c);
        name += "\"";
      } else if (g.size() > 2 && g[2]) {
        name = "\"" + std::string(rest.substr(g[2]->first, g[2]->second - g[2]->first)) + "\"";
      } else if (g.size() > 3 && g[3]) {
        name = "`" + std::string(rest.substr(g[3]->first, g[3]->second - g[3]->first)) + "`";
      }
      // The "=" that follows the bracket, not the first one of the match: a name such as
      // "status=200" holds one too. The match ends with it, or with the one byte after it.
      const std::size_t end = from + g[0]->second;
      eq = text[end - 1] == '=' ? end - 1 : end - 2;
    });
    if (!found)
      return text;
    const std::size_t match_start = from + whole->first;
    std::size_t value_start = eq + 1;
    while (value_start < text.size() &&
           std::string_view(" \t\r\n\f\v").find(text[value_start]) != std::string_view::npos)
      ++value_start;
    std::size_t i = value_start;
    char quote = 0;
    int depth = 0;
    std::size_t value_end = text.size();
    bool semicolon = false;
    while (i < text.size()) {
      const char c = text[i];
      if (quote != 0) {
        if (c == '\\')
          ++i;
        else if (c == quote)
          quote = 0;
        ++i;
        continue;
      }
      if (c == '"' || c == '\'' || c == '`') {
        quote = c;
      } else if (c == '(' || c == '[' || c == '{') {
        ++depth;
      } else if (c == ')' || c == ']' || c == '}') {
        --depth;
      } else if (depth < 1 && c == ';') {
        value_end = i;
        semicolon = true;
        break;
      } else if (depth < 1 && c == '\n') {
        std::string_view before = std::string_view(text).substr(value_start, i - value_start);
        while (!before.empty() && std::isspace(static_cast<unsigned char>(before.back())))
          before.remove_suffix(1);
        std::string_view after = std::string_view(text).substr(i + 1);
        while (!after.empty() && std::isspace(static_cast<unsigned char>(after.front())))
          after.remove_prefix(1);
        bool continues =
            !before.empty() &&
            std::string_view("!&*+,-./:<=>?|").find(before.back()) != std::string_view::npos;
        if (!continues && !after.empty())
          continues = std::string_view("*+.:?&<>|").find(after.front()) != std::string_view::npos ||
                      after.starts_with("==") || after.starts_with("!=");
        if (!continues) {
          value_end = i;
          break;
        }
      }
      ++i;
    }
    std::string_view value = std::string_view(text).substr(value_start, value_end - value_start);
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())))
      value.remove_suffix(1);
    if (value.empty()) {
      from = from + whole->second;
      continue;
    }
    const std::string call = "test(" + name + ", function() { expect(Boolean(" +
                             std::string(value) + ")).to.be.true; });";
    const std::size_t replace_end = semicolon ? value_end + 1 : value_end;
    text.replace(match_start, replace_end - match_start, call);
    from = match_start + call.size();
  }
}

// Every pattern here is a constant; one that failed to compile would end the program with the
// pattern's own text (Regex), which names it more exactly than a label would.
std::string postman_to_bruno(std::string_view input) {
  std::string text = replace_code_matches(input, R"(\bpostman\b)", "pm");
  text = expand_postman_aliases(text);
  text = rewrite_legacy_response_globals(text);
  text = rewrite_header_mutations(text);
  text = rewrite_legacy_tests(text);
  apply_rules(text, postman_to_bruno_rules());
  return text;
}

std::string bruno_to_postman(std::string_view input) {
  std::string text(input);
  apply_rules(text, derived_bruno_to_postman_rules());
  apply_rules(text, bruno_to_postman_rules());
  return text;
}

bool rewrite_postman_script(RuntimeScript &script, ScriptSyntax target, std::string *why_kept) {
  auto keep = [&](std::string_view why) {
    if (why_kept != nullptr)
      *why_kept = std::string(why);
    return false;
  };
  if (script.syntax == target)
    return keep("the script is in that syntax already");
  if (script.syntax == ScriptSyntax::scrivel)
    return keep("Scrivel scripts are not converted");
  if (script.syntax == ScriptSyntax::postman && target == ScriptSyntax::bruno) {
    std::string text = postman_to_bruno(script.code);
    // A pm member left over would not run as a Bruno script: keep the script as written.
    if (!bruno_script::list_postman_references(text).empty())
      return keep("the Bruno text would still use pm");
    script.code = std::move(text);
    script.syntax = ScriptSyntax::bruno;
    return true;
  }
  if (script.syntax == ScriptSyntax::bruno && target == ScriptSyntax::postman) {
    std::string text = bruno_to_postman(script.code);
    static const Regex receiver(R"(\b(bru|req|res)\.)");
    if (receiver.search(code_only_view(text)))
      return keep("the Postman text would still use bru, req or res");
    script.code = std::move(text);
    script.syntax = ScriptSyntax::postman;
    return true;
  }
  // To Scrivel: only a translation that stands on its own, without markers or diagnostics.
  const bruno_script::PreparedScript prepared =
      bruno_script::prepare_script_text(script.syntax, script.code);
  if (!prepared.diagnostics.empty() || has_marker(prepared.text))
    return keep("the translation has parts without a Scrivel equivalent");
  if (script.syntax == ScriptSyntax::postman &&
      !bruno_script::list_postman_references(prepared.text).empty())
    return keep("the translation still uses pm");
  // The text test above misses `pm` as a plain name (`js_read(pm, [...])`), and a Bruno
  // translation can still need Bruno's own `req` and `res`: a script that would fail, or run
  // otherwise, as Scrivel stays as written, whatever its syntax.
  if (auto gap = scrivel_translation_gap(prepared.text, script.syntax, script.kind))
    return keep(*gap);
  script.code = prepared.text;
  script.syntax = ScriptSyntax::scrivel;
  return true;
}

} // namespace selvor::postman_script
