#include "domain/crash/crash_mask.h"

#include "domain/text/ascii.h"
#include "domain/text/regex.h"

#include <array>

namespace selvor {
namespace {

struct Rule {
  Regex pattern;
  std::string_view replacement;
};

// "\z" where the end of the text is meant: "$" would also stop before a final line break.
// The patterns are fixed: one that did not compile would stop the program with the shared
// Regex's message ("regular expression does not compile: ..."), not one of the mask's own.
const std::array<Rule, 7> &mask_rules() {
  static const std::array<Rule, 7> rules{{
      {Regex(R"((?s)-----BEGIN [A-Z ]+-----.*?(-----END [A-Z ]+-----|\z))"), "<redacted>"},
      {Regex(R"((?i)\b[a-z][a-z0-9+.-]*://[^\s\x22'<>\x60)]+)"), "<url>"},
      {Regex(R"(\beyJ[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]*)"), "<redacted>"},
      {Regex(R"((?i)\b(bearer|basic|digest|negotiate|ntlm|aws4-hmac-sha256|oauth)\s+[^\s,;<]+)"),
       "$1 <redacted>"},
      {Regex(R"((?i)\b[a-z0-9._%+-]+@[a-z0-9.-]+\.[a-z]{2,}\b)"), "<email>"},
      {Regex(R"((/home/|/Users/)[^/\s]+)"), "$1<user>"},
      {Regex(R"((?i)([a-z]:\\{1,2}users\\{1,2})[^\\\s]+)"), "$1<user>"},
  }};
  return rules;
}

const Regex &secret_assignment_pattern() {
  static const Regex re(
      R"((?i)\b(authorization|proxy-authorization|cookie|set-cookie|x-api-key|api[-_]?key|apikey|)"
      R"(access[-_]?token|refresh[-_]?token|id[-_]?token|client[-_]?secret|secret|password|)"
      R"(passwd|pwd|passphrase|token|session[-_]?id|private[-_]?key|signature))"
      R"(([\x22']?\s*[:=]\s*[\x22']?)([^\s\x22'&,;}\]]+))");
  return re;
}

const Regex &long_token_pattern() {
  static const Regex re(R"([A-Za-z0-9_\-+]{32,}={0,2})");
  return re;
}

bool scheme_word(std::string_view v) {
  for (std::string_view w :
       {"bearer", "basic", "digest", "negotiate", "ntlm", "aws4-hmac-sha256", "oauth"})
    if (iequals_ascii(v, w))
      return true;
  return false;
}

// Every match replaced by what `replace` makes of it.
template <class F> std::string rewrite(const Regex &re, std::string_view text, F replace) {
  std::string out;
  std::size_t at = 0;
  re.for_each_match(text, [&](Regex::Groups g) {
    out.append(text.substr(at, g[0]->first - at));
    out += replace(g);
    at = g[0]->second;
  });
  out.append(text.substr(at));
  return out;
}

std::string truncated(std::string text) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
      continue;
    if (chars == 1024) {
      text.resize(i);
      return text + "…";
    }
    ++chars;
  }
  return text;
}

} // namespace

std::string mask_crash_message(std::string_view input) {
  std::string text(input);
  for (const auto &rule : mask_rules())
    text = rule.pattern.replace_all(text, rule.replacement);
  auto part = [](std::string_view s, const std::optional<std::pair<std::size_t, std::size_t>> &g) {
    return g ? s.substr(g->first, g->second - g->first) : std::string_view{};
  };
  text = rewrite(secret_assignment_pattern(), text, [&](Regex::Groups g) {
    std::string_view value = part(text, g[3]);
    if (value.starts_with('<') || scheme_word(value))
      return std::string(part(text, g[0]));
    return std::string(part(text, g[1])) + std::string(part(text, g[2])) + "<redacted>";
  });
  text = rewrite(long_token_pattern(), text, [&](Regex::Groups g) {
    std::string_view run = part(text, g[0]);
    bool digit = false, letter = false;
    for (char c : run) {
      digit = digit || (c >= '0' && c <= '9');
      letter = letter || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    return digit && letter ? std::string("<redacted>") : std::string(run);
  });
  return truncated(std::move(text));
}

} // namespace selvor
