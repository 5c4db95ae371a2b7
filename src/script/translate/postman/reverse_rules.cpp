/*
 * Supplies the two rule lists that bruno_to_postman applies one after the other. The derived list
 * reads the Postman-to-Bruno rows backwards: a row's Bruno text becomes what to find and its pm
 * text becomes what to write. The fixed list then takes what the derived rules leave. Both are
 * built on the first call and returned by reference from then on.
 */
#include "script/translate/postman/reverse_rules.h"

#include "script/translate/postman/native_patterns.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace selvor::postman_script {
namespace {

// The text a pattern matches when it is a plain literal: only "\(", "\)" and "\." escaped.
std::optional<std::string> plain_literal(std::string_view pattern) {
  static constexpr std::string_view special = "$()*+.?[]^{|}";
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    // The pattern pm\.info gives "pm.info"; an escape such as \s or \b has no single fixed text,
    // so it refuses the row.
    if (c == '\\') {
      if (i + 1 >= pattern.size())
        return std::nullopt;
      const char e = pattern[++i];
      if (e != '(' && e != ')' && e != '.')
        return std::nullopt;
      out += e;
    } else if (special.find(c) != std::string_view::npos) {
      return std::nullopt;
    } else {
      out += c;
    }
  }
  return out;
}

// Strips trailing parentheses, then cuts at the last dot: "pm.environment.get(" gives "get". Text
// without a dot comes back whole.
std::string last_member(std::string text) {
  while (!text.empty() && (text.back() == '(' || text.back() == ')'))
    text.pop_back();
  const std::size_t dot = text.rfind('.');
  return dot == std::string::npos ? text : text.substr(dot + 1);
}

std::vector<ReplacementRule> derive() {
  struct Candidate {
    std::string bruno;
    std::string literal;
  };
  std::vector<Candidate> kept;
  for (const ReplacementRule &row : postman_to_bruno_rules()) {
    const auto literal = plain_literal(row.pattern);
    if (!literal || literal->size() <= 2 || !literal->starts_with("pm.") ||
        row.replacement.find('$') != std::string::npos)
      continue;
    std::string bruno;
    for (char c : row.replacement)
      if (c != '\\')
        bruno += c;
    auto same = std::find_if(kept.begin(), kept.end(),
                             [&](const Candidate &c) { return c.bruno == bruno; });
    if (same == kept.end()) {
      kept.push_back({bruno, *literal});
      continue;
    }
    // The first row for a Bruno text wins unless a later one ends in the same member name and the
    // kept one does not: for bru.a.clear, pm.x.clear would replace pm.x.reset.
    const std::string wanted = last_member(bruno);
    if (last_member(same->literal) != wanted && last_member(*literal) == wanted)
      same->literal = *literal;
  }
  // Rules run in turn over the whole text, so a Bruno text that begins a longer one must come
  // after it, or it would rewrite the start of the longer one.
  std::stable_sort(kept.begin(), kept.end(), [](const Candidate &a, const Candidate &b) {
    return a.bruno.size() > b.bruno.size();
  });
  std::vector<ReplacementRule> rules;
  for (const Candidate &c : kept) {
    std::string replacement = "${1}";
    for (char ch : c.literal)
      replacement += ch == '$' ? std::string("$$") : std::string(1, ch);
    // The group takes the character before the match, which keeps the rule off the tail of a
    // longer name, and ${1} puts that character back.
    rules.push_back({"(^|[^\\w.$])" + escape_pattern(c.bruno), replacement});
  }
  return rules;
}

} // namespace

const std::vector<ReplacementRule> &derived_bruno_to_postman_rules() {
  static const std::vector<ReplacementRule> rules = derive();
  return rules;
}

const std::vector<ReplacementRule> &bruno_to_postman_rules() {
  // JSON.stringify(res.getBody()) must stand before res.getBody(), as the shorter rule would break
  // up the longer text. The test( and expect( rules refuse a preceding dot, so pm.test( gets no
  // second pm.
  static const std::vector<ReplacementRule> rules = {
      {R"(bru\.getEnvVar\(([^()]*)\)\s*!==\s*undefined)", "pm.environment.has($1)"},
      {R"(bru\.setEnvVar\()", "pm.environment.set("},
      {R"(bru\.getEnvVar\()", "pm.environment.get("},
      {R"(bru\.deleteEnvVar\()", "pm.environment.unset("},
      {R"(bru\.deleteAllEnvVars\()", "pm.environment.clear("},
      {R"(bru\.setVar\()", "pm.variables.set("},
      {R"(bru\.getVar\()", "pm.variables.get("},
      {R"(bru\.interpolate\()", "pm.variables.replaceIn("},
      {R"(bru\.setCollectionVar\()", "pm.collectionVariables.set("},
      {R"(bru\.getCollectionVar\()", "pm.collectionVariables.get("},
      {R"(bru\.setGlobalEnvVar\()", "pm.globals.set("},
      {R"(bru\.getGlobalEnvVar\()", "pm.globals.get("},
      {R"(bru\.runner\.setNextRequest\()", "pm.setNextRequest("},
      {R"(bru\.runner\.stopExecution\(\))", "pm.setNextRequest(null)"},
      {R"(bru\.runner\.skipRequest\(\))", "pm.execution.skipRequest()"},
      {R"(JSON\.stringify\(res\.getBody\(\)\))", "pm.response.text()"},
      {R"(\bres\.getBody\(\))", "pm.response.json()"},
      {R"(\bres\.getStatus\(\))", "pm.response.code"},
      {R"(\bres\.getStatusText\(\))", "pm.response.status"},
      {R"(\bres\.statusText\b)", "pm.response.status"},
      {R"(\bres\.getResponseTime\(\))", "pm.response.responseTime"},
      {R"(\bres\.getHeader\()", "pm.response.headers.get("},
      {R"(\breq\.getUrl\(\))", "pm.request.url"},
      {R"(\breq\.getMethod\(\))", "pm.request.method"},
      {R"(\breq\.setHeader\(([^,()]+),\s*([^()]+)\))",
       "pm.request.headers.upsert({ key: $1, value: $2 })"},
      {R"((^|[^\w.$])test\()", "${1}pm.test("},
      {R"((^|[^\w.$])expect\()", "${1}pm.expect("},
  };
  return rules;
}

} // namespace selvor::postman_script
