/*
 * Rewrites Bruno calls in script text to native function calls by regular expression, without
 * parsing the script. Replacements search a copy in which strings, comments and regex literals are
 * blanked, then cut the original at the same offsets, so the copy must keep its length. The main
 * routine collects cookie aliases, removes their declarations, rewrites calls on each alias and on
 * the direct receivers, and last works out which library lines the result needs. That order
 * matters, since the aliases can be read only while their declarations are still there.
 */
#include "script/translate/postman/native_patterns.h"

#include "domain/text/regex.h"

#include <fmt/format.h>

#include <array>
#include <utility>

namespace selvor::postman_script {
namespace {

// Bytes from 128 up count as word bytes, so a UTF-8 identifier stays one word. The parameter is
// unsigned for that test: where char is signed, such a byte would be negative, hence the casts at
// the call sites.
bool is_word_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$' ||
         c == '_' || c >= 128;
}

// Tells a regex from a division after a word: in return /a/ the slash opens a literal, in total /
// 2 it divides.
bool word_allows_regex(std::string_view word) {
  static constexpr std::array<std::string_view, 14> words = {
      "do",    "of",    "in",    "new",    "void",   "else",   "case",
      "await", "yield", "throw", "delete", "typeof", "return", "instanceof"};
  for (std::string_view w : words)
    if (w == word)
      return true;
  return false;
}

// Several names may share one function. The order of rows has no effect, because the pattern wants
// a parenthesis right after the method: get cannot match inside getCookie.
constexpr std::pair<std::string_view, std::string_view> kJarMethods[] = {
    {"getCookie", "cookie_jar_get"},          {"get", "cookie_jar_get_value"},
    {"hasCookie", "cookie_jar_has"},          {"has", "cookie_jar_has"},
    {"getCookies", "cookie_jar_all"},         {"getAll", "cookie_jar_all"},
    {"setCookie", "cookie_jar_set_object"},   {"set", "cookie_jar_set"},
    {"setCookies", "cookie_jar_set_many_at"}, {"deleteCookie", "cookie_jar_delete_at"},
    {"unset", "cookie_jar_delete_at"},        {"deleteCookies", "cookie_jar_delete_all_at"},
    {"clear", "cookie_jar_delete_all"}};

constexpr std::pair<std::string_view, std::string_view> kListMethods[] = {
    {"get", "cookie_get"},
    {"has", "cookie_has"},
    {"one", "cookie_one"},
    {"all", "cookie_all"},
    {"count", "cookie_count"},
    {"idx", "cookie_idx"},
    {"indexOf", "cookie_index_of"},
    {"find", "cookie_find"},
    {"filter", "cookie_filter"},
    {"each", "cookie_each"},
    {"map", "cookie_map_values"},
    {"reduce", "cookie_reduce"},
    {"toObject", "cookie_to_object"},
    {"toJSON", "cookie_all"},
    {"toString", "cookie_to_string"},
    {"clear", "cookie_clear"},
    {"remove", "cookie_delete"},
    {"delete", "cookie_delete"},
    {"add", "cookie_add_object"},
    {"upsert", "cookie_upsert_object"}};

} // namespace

std::string escape_pattern(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (std::string_view("\\^$.|?*+()[]{}/-").find(c) != std::string_view::npos)
      out += '\\';
    out += c;
  }
  return out;
}

std::string code_only_view(std::string_view text) {
  std::string view(text);
  bool regex_allowed = true;
  std::size_t depth = 0;
  std::vector<std::size_t> substitutions;
  // Line feeds survive so that line-based patterns still work on the view. The bound check on
  // view.size() covers ends that an escape has pushed past the text.
  auto blank = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to && k < view.size(); ++k)
      if (view[k] != '\n')
        view[k] = ' ';
  };
  // Template text from `i` (just after a backtick or a closing brace) to its end or "${".
  auto template_text = [&](std::size_t i, std::size_t start) {
    while (i < text.size()) {
      if (text[i] == '\\') {
        i += 2;
        continue;
      }
      if (text[i] == '`') {
        blank(start, i + 1);
        regex_allowed = false;
        return i + 1;
      }
      if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '{') {
        blank(start, i + 2);
        // Remembers the brace depth outside the substitution, so that the matching brace can be
        // found. In `${ {a: 1}.a }` depth 0 is stored, the inner braces go to 1 and back, and the
        // next closing brace at depth 0 resumes the template text. As a stack this also handles
        // nested templates.
        substitutions.push_back(depth);
        regex_allowed = true;
        return i + 2;
      }
      ++i;
    }
    blank(start, text.size());
    regex_allowed = false;
    return text.size();
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      std::size_t j = i + 1;
      // A line feed ends an unclosed string, so one stray quote does not blank the rest of the
      // script. An escape skips two characters, which may carry j past the end, hence the std::min
      // below.
      while (j < text.size() && text[j] != c && text[j] != '\n')
        j += text[j] == '\\' ? 2 : 1;
      const std::size_t end = j < text.size() && text[j] == c ? j + 1 : std::min(j, text.size());
      blank(i, end);
      regex_allowed = false;
      i = end;
    } else if (c == '`') {
      i = template_text(i + 1, i);
    } else if (c == '}') {
      if (!substitutions.empty() && substitutions.back() == depth) {
        substitutions.pop_back();
        i = template_text(i + 1, i);
      } else {
        if (depth > 0)
          --depth;
        regex_allowed = true;
        ++i;
      }
    } else if (c == '{') {
      ++depth;
      regex_allowed = true;
      ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      std::size_t j = text.find('\n', i);
      if (j == std::string_view::npos)
        j = text.size();
      blank(i, j);
      i = j;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      std::size_t j = text.find("*/", i + 2);
      j = j == std::string_view::npos ? text.size() : j + 2;
      blank(i, j);
      i = j;
    } else if (c == '/') {
      // After a value the slash divides, and what follows is an operand, where a regex may start
      // again.
      if (!regex_allowed) {
        regex_allowed = true;
        ++i;
        continue;
      }
      std::size_t j = i + 1;
      bool in_class = false;
      while (j < text.size() && text[j] != '\n') {
        if (text[j] == '\\') {
          j += 2;
          continue;
        }
        // Inside a class a slash does not close the literal: /[/]x/ ends at its last slash.
        if (text[j] == '[')
          in_class = true;
        else if (text[j] == ']')
          in_class = false;
        else if (text[j] == '/' && !in_class)
          break;
        ++j;
      }
      const std::size_t end = j < text.size() && text[j] == '/' ? j + 1 : std::min(j, text.size());
      blank(i, end);
      regex_allowed = false;
      i = end;
    } else if (is_word_byte(static_cast<unsigned char>(c))) {
      std::size_t j = i;
      while (j < text.size() && is_word_byte(static_cast<unsigned char>(text[j])))
        ++j;
      regex_allowed = word_allows_regex(text.substr(i, j - i));
      i = j;
    } else if (c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ') {
      ++i;
    } else {
      // A closing parenthesis or bracket ends a value, so a slash after it divides. After other
      // punctuation, such as = or a comma, a slash starts a regex.
      regex_allowed = c != ')' && c != ']';
      ++i;
    }
  }
  return view;
}

std::string replace_in_code(std::string_view text, std::string_view pattern,
                            std::string_view replacement) {
  const std::string view = code_only_view(text);
  std::string out;
  std::size_t copied = 0;
  // Offsets found in the view are used to cut the original, so string arguments between matches
  // come through unblanked. The replacement is appended as it stands, so a $ in it has no special
  // meaning. With no match the text comes back unchanged.
  cached_regex(pattern).for_each_match(view, [&](Regex::Groups groups) {
    const auto [start, end] = *groups[0];
    out.append(text.substr(copied, start - copied));
    out.append(replacement);
    copied = end;
  });
  out.append(text.substr(copied));
  return out;
}

std::vector<std::string> cookie_alias_names(std::string_view text, std::string_view pattern) {
  std::vector<std::string> found;
  cached_regex(pattern).for_each_match(text, [&](Regex::Groups groups) {
    // A capture that took no part in the match is skipped. A name bound twice is returned twice.
    if (groups.size() > 1 && groups[1])
      found.emplace_back(text.substr(groups[1]->first, groups[1]->second - groups[1]->first));
  });
  return found;
}

std::string rewrite_cookie_calls(std::string_view text, std::string_view receiver, bool is_jar) {
  const std::string e = escape_pattern(receiver);
  std::string out(text);
  // Each method gets its own pass over the latest text, because every replacement shifts the
  // offsets. The receiver disappears: with receiver jar, jar.getCookie(u) becomes
  // cookie_jar_get(u).
  auto rewrite = [&](const auto &table) {
    for (const auto &[method, function] : table)
      out = replace_in_code(out, fmt::format("\\b{}\\s*\\.\\s*{}\\s*\\(", e, method),
                            std::string(function) + "(");
  };
  if (is_jar)
    rewrite(kJarMethods);
  else
    rewrite(kListMethods);
  // A bare bru.cookies.jar() is left for the lowering, which marks it: no script function
  // stands for the jar itself.
  return out;
}

bool has_require_of(std::string_view text, std::string_view name) {
  // Needs the real text, not the blanked view, because the module name sits inside a string.
  return cached_regex("\\brequire\\s*\\(\\s*['\"]" + escape_pattern(name) + "['\"]\\s*\\)")
      .search(text);
}

bool uses_identifier(std::string_view view, std::string_view name) {
  // Expects the view, so that a name mentioned in a string or comment does not count as a use. The
  // word boundaries keep _ from matching inside _id.
  return cached_regex("\\b" + escape_pattern(name) + "\\b").search(view);
}

bool declares_identifier(std::string_view view, std::string_view name) {
  return cached_regex("\\b(?:const|let|var|function)\\s+" + escape_pattern(name) + "\\b")
      .search(view);
}

// The patterns are constants or built from escaped names, and the constants always compile, so
// no "cookie alias pattern" failure is raised: it could never be reached. One that failed would
// end the program with its own text (Regex) rather than a label.
NativeRewrite rewrite_native_script_parts(std::string_view input) {
  static constexpr std::string_view jar_alias =
      R"((?m)\b(?:const|let|var)\s+([A-Za-z_$][\w$]*)\s*=\s*bru\.cookies\.jar\(\)\s*(?:;|$))";
  // With (?m), $ also matches at a line end, so a declaration without a semicolon is found.
  // bru.cookies must be followed by one of the two, which keeps bru.cookies.jar() out of this
  // list.
  static constexpr std::string_view list_alias =
      R"((?m)\b(?:const|let|var)\s+([A-Za-z_$][\w$]*)\s*=\s*bru\.cookies\s*(?:;|$))";
  const std::vector<std::string> jars = cookie_alias_names(input, jar_alias);
  const std::vector<std::string> lists = cookie_alias_names(input, list_alias);
  // The declarations go because their calls no longer need the alias: const jar =
  // bru.cookies.jar(); followed by jar.get(u, n) leaves only cookie_jar_get_value(u, n).
  std::string text =
      cached_regex(
          R"((?m)\b(?:const|let|var)\s+[A-Za-z_$][\w$]*\s*=\s*bru\.cookies\.jar\(\)\s*(?:;|$))")
          .replace_all(input, "");
  text = cached_regex(R"((?m)\b(?:const|let|var)\s+[A-Za-z_$][\w$]*\s*=\s*bru\.cookies\s*(?:;|$))")
             .replace_all(text, "");
  for (const std::string &jar : jars)
    text = rewrite_cookie_calls(text, jar, true);
  for (const std::string &list : lists)
    text = rewrite_cookie_calls(text, list, false);
  text = rewrite_cookie_calls(text, "bru.cookies", false);
  text = rewrite_cookie_calls(text, "bru.cookies.jar()", true);
  text = replace_in_code(text, R"(\bbru\.runRequest\s*\()", "run_request(");

  // Taken after all rewriting, so the library checks see the final code. A library line is added
  // only if the name is used, not declared by the script and not already required.
  const std::string view = code_only_view(text);
  std::string prelude;
  if (uses_identifier(view, "CryptoJS") && !declares_identifier(view, "CryptoJS") &&
      !has_require_of(text, "crypto-js"))
    prelude += "const CryptoJS = require(\"crypto-js\");\n";
  if (uses_identifier(view, "_") && !declares_identifier(view, "_") &&
      !has_require_of(text, "lodash"))
    prelude += "const _ = require(\"lodash\");\n";
  if (cached_regex(R"(\bmoment\s*\()").search(view) && !declares_identifier(view, "moment") &&
      !has_require_of(text, "moment"))
    prelude += "const moment = require(\"moment\");\n";
  return {std::move(prelude), std::move(text)};
}

std::string rewrite_native_script_patterns(std::string_view text) {
  NativeRewrite parts = rewrite_native_script_parts(text);
  // Each prelude line ends in a line feed, so the script starts on a line of its own.
  return parts.prelude + parts.text;
}

} // namespace selvor::postman_script
