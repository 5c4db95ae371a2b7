/*
 * Rewrites the `${[ ... ]}` expressions of a text in one pass from left to right: a plain name
 * becomes `{{name}}`, a secure() call becomes its literal, its decrypted value or a placeholder,
 * and other expressions are copied unchanged and noted. Both public converters share that pass and
 * differ only in where a decrypted value goes. The context gathers counts, names and secrets over
 * many calls, so the texts of one workspace must share one context. The report is built from that
 * context and therefore belongs after the last conversion.
 */
#include "domain/import/yaak/yaak_template.h"

#include "domain/text/blank.h"
#include "domain/url/percent_encoding.h"
#include "scrivel/types/utf8.h"

#include <algorithm>
#include <fmt/format.h>

namespace selvor::importing {
namespace {

// Letters and digits as Yaak's names take them; outside ASCII, every character that is not
// white space counts as a letter.
bool is_name_start(char32_t c) {
  // U+FFFD, the Unicode replacement character, is refused, so a text that contains it is never
  // taken for a name.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' ||
         (c >= 0x80 && !is_unicode_white_space(c) && c != 0xfffd);
}

// Digits, `-` and `.` count only after the first character: `api.v2-key` is a name, `2fa` is not.
bool is_name_char(char32_t c) {
  return is_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool is_yaak_name(std::string_view text) {
  // These three words would pass the character tests below, so they are turned away first; convert
  // then leaves them as written and lists them as unresolved.
  if (text.empty() || text == "true" || text == "false" || text == "null")
    return false;
  std::size_t i = 0;
  if (!is_name_start(scrivel::utf8_next(text, i)))
    return false;
  // utf8_next has moved `i` past the first character, so the looser test starts at the second one.
  while (i < text.size())
    if (!is_name_char(scrivel::utf8_next(text, i)))
      return false;
  return true;
}

std::string_view trim_white(std::string_view text) { return trim_unicode(text); }

// Takes the URL alphabet (`-` and `_`) without padding; a `=` or any other character fails the
// whole text. `TWE` gives 18 bits: the two bytes `Ma` and two zero bits left over. `TWF` gives the
// same bytes but leaves the bits 01, so it is refused.
std::optional<std::string> base64_url_nopad_decode(std::string_view text) {
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    int v = -1;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '-')
      v = 62;
    else if (c == '_')
      v = 63;
    if (v < 0)
      return std::nullopt;
    // Old bits are never cleared; they shift out at the top of the unsigned word. That does no
    // harm because only the lowest `count` bits are read, and `count` never exceeds 12.
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xff);
    }
  }
  // A lone last character carries no whole byte; leftover bits must be zero.
  if (text.size() % 4 == 1 || (bits & ((1u << count) - 1)) != 0)
    return std::nullopt;
  return out;
}

// The argument of a secure() call, or none when the inner text is no such call.
std::optional<std::string_view> secure_argument(std::string_view inner) {
  // The prefix alone proves nothing: `secured(x)` leaves `d(x)`, which fails the parenthesis test,
  // while `secure (x)` passes because the white space is trimmed.
  if (!inner.starts_with("secure"))
    return std::nullopt;
  const std::string_view rest = trim_white(inner.substr(6));
  if (!rest.starts_with('(') || !rest.ends_with(')') || rest.size() < 2)
    return std::nullopt;
  return trim_white(rest.substr(1, rest.size() - 2));
}

// The literal a secure() argument holds, or none when it is an expression.
std::optional<std::string> secure_literal(std::string_view arg) {
  // The argument may be named or bare: `value = 'abc'` and `'abc'` both give abc. Without a `=`
  // after the word, `arg` stays whole and fails the quote tests below.
  if (arg.starts_with("value")) {
    const std::string_view after = trim_white(arg.substr(5));
    if (after.starts_with('='))
      arg = trim_white(after.substr(1));
  }
  if (arg.size() >= 2 && arg.front() == '\'' && arg.back() == '\'')
    return std::string(arg.substr(1, arg.size() - 2));
  // Five is the length of `b64'` plus the closing quote, so `b64'TWE'` passes `TWE` to the
  // decoder. Bytes that do not decode, or are not UTF-8, count as no literal, and the expression
  // then stays as written.
  if (arg.size() >= 5 && arg.starts_with("b64'") && arg.back() == '\'') {
    auto decoded = base64_url_nopad_decode(arg.substr(4, arg.size() - 5));
    if (decoded && url::is_valid_utf8(*decoded))
      return decoded;
  }
  return std::nullopt;
}

void remember(YaakTemplateContext &context, std::string name) {
  if (std::find(context.unresolved.begin(), context.unresolved.end(), name) ==
      context.unresolved.end())
    context.unresolved.push_back(std::move(name));
}

// Cuts at the first parenthesis or white space, so `uuid.v4(x)` is listed as `uuid.v4`. Text that
// starts with a parenthesis has nothing before the cut and is returned whole.
std::string expression_name(std::string_view inner) {
  std::size_t end = 0;
  while (end < inner.size()) {
    std::size_t next = end;
    const char32_t c = scrivel::utf8_next(inner, next);
    if (c == '(' || is_unicode_white_space(c))
      break;
    end = next;
  }
  return std::string(end == 0 ? inner : inner.substr(0, end));
}

// The placeholder of the secret variable that holds `value`, made on first use.
std::string secret_placeholder(YaakTemplateContext &context, std::string value) {
  // Equal values share one variable, so a token used in ten requests yields a single secret.
  for (const EnvVar &v : context.secrets)
    if (v.value == value)
      return "{{" + v.key + "}}";
  EnvVar var;
  // The number is unique as long as `secrets` only grows: with two held, the next key is
  // yaak_secret_3. Removing entries between conversions could hand out a key twice.
  var.key = fmt::format("yaak_secret_{}", context.secrets.size() + 1);
  var.value = std::move(value);
  var.secret = true;
  context.secrets.push_back(var);
  return "{{" + var.key + "}}";
}

std::string convert(std::string_view text, YaakTemplateContext &context, bool in_place) {
  if (text.find("${[") == std::string_view::npos)
    return std::string(text);
  std::string out;
  std::size_t at = 0;
  while (true) {
    const std::size_t open = text.find("${[", at);
    if (open == std::string_view::npos) {
      out.append(text.substr(at));
      break;
    }
    out.append(text.substr(at, open - at));
    const std::size_t close = text.find("]}", open + 3);
    // An expression that is never closed is copied with the rest of the text, and nothing is noted
    // in the context for it.
    if (close == std::string_view::npos) {
      out.append(text.substr(open));
      break;
    }
    // In `a${[ x ]}b`, `open` is 1 and `close` is 7, so `at` becomes 9, `whole` spans eight
    // characters and `inner` trims to `x`. Moving `at` before the branches lets each of them
    // simply continue.
    at = close + 2;
    const std::string_view whole = text.substr(open, at - open);
    const std::string_view inner = trim_white(text.substr(open + 3, close - open - 3));
    // Names are tested before calls, so a bare `secure` without parentheses is treated as a
    // variable.
    if (is_yaak_name(inner)) {
      out += "{{";
      out += inner;
      out += "}}";
      continue;
    }
    if (const auto arg = secure_argument(inner)) {
      if (auto literal = secure_literal(*arg)) {
        const bool encrypted = literal->size() > 4 && literal->starts_with("YENC_");
        if (!encrypted) {
          out += *literal;
          continue;
        }
        // Without a key nothing is tried and `failed` stays as it is; the expression falls through
        // to the verbatim copy below.
        if (context.key) {
          if (auto plain = decrypt_yaak_value(*context.key, *literal)) {
            ++context.decrypted;
            // Only one arm of the conditional runs, so `plain` is moved from once. The in-place
            // arm puts the plaintext itself into the result, which is why it is reserved for
            // variable values.
            out += in_place ? std::move(*plain) : secret_placeholder(context, std::move(*plain));
            continue;
          }
          ++context.failed;
        }
      }
      // Reached when the argument is no literal, when there is no key, and when decryption failed.
      // All three are noted under the one name `secure`, which the report looks for.
      out.append(whole);
      remember(context, "secure");
      continue;
    }
    out.append(whole);
    remember(context, expression_name(inner));
  }
  return out;
}

} // namespace

std::string convert_yaak_template(std::string_view text, YaakTemplateContext &context) {
  return convert(text, context, false);
}

std::string convert_yaak_variable_value(std::string_view text, YaakTemplateContext &context) {
  return convert(text, context, true);
}

// Adds at most three warnings, for decrypted values, secure() calls left over and other
// expressions, and none when the context is empty.
void report_yaak_template(const YaakTemplateContext &context, std::string_view subject,
                          ImportResult &result) {
  if (context.decrypted > 0)
    add_warning(
        result, std::string(subject),
        fmt::format("{} encrypted value(s) decrypted with the workspace key — they are kept "
                    "secret: marked secret where they were environment variables, held "
                    "in secret collection variables (yaak_secret_1, …) where they stood in "
                    "requests",
                    context.decrypted));
  const bool secure_left = std::find(context.unresolved.begin(), context.unresolved.end(),
                                     "secure") != context.unresolved.end();
  if (secure_left) {
    // `failed` counts every occurrence, whereas `unresolved` holds `secure` once. With a key
    // given, `failed` can still be 0 if the argument was no literal and was never tried; the
    // message then says 1.
    if (context.key)
      add_warning(result, std::string(subject),
                  fmt::format("{} encrypted value(s) did not open with the key given — check it "
                              "against Reveal Key in Yaak's workspace settings; they arrive as-is",
                              context.failed == 0 ? 1 : context.failed));
    else
      // Says where the key goes: a file import cannot take one, the database import asks for
      // it, so "enter the workspace key" alone would leave the user looking for a field.
      add_warning(result, std::string(subject),
                  "Encrypted values (`${[ secure(…) ]}`) arrive as-is — to decrypt them, import "
                  "the workspace again from Settings → Import Data → Yaak and paste its key "
                  "when asked (Yaak: Workspace Settings → Encryption → Reveal Key), or "
                  "re-enter each one here");
  }
  std::vector<std::string> names;
  for (const std::string &n : context.unresolved)
    if (n != "secure")
      names.push_back(n);
  if (names.empty())
    return;
  // The names are sorted in a copy, which leaves the context in first-met order and makes the
  // message independent of the order of the texts.
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const std::string &n : names) {
    if (!joined.empty())
      joined += ", ";
    joined += n;
  }
  add_warning(result, std::string(subject),
              fmt::format("Yaak template function(s) not resolved by Selvor: {} — these arrive "
                          "verbatim and will be sent as written, so replace them with an "
                          "environment variable if the value matters",
                          joined));
}

} // namespace selvor::importing
