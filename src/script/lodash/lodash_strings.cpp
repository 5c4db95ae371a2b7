/*
 * Splits texts into words, changes their case, and trims, pads, repeats, cuts, splits and escapes
 * them. Arguments are converted to UTF-16 on entry and results back to UTF-8 on exit, so the work
 * in between counts code units as JavaScript does. The case styles share one path: accents and
 * apostrophes go first, then the text is split into words, and a small joiner per style puts them
 * together. Plain texts are split by a simple loop and the rest by a scanner that tries word
 * patterns in a fixed order. Padding and repeating share one size limit, whose range error reaches
 * the script.
 */
#include "base/try.h"
#include "domain/text/ascii.h"
#include "script/js/js_null.h"
#include "script/js/js_values.h"
#include "script/js/utf16_text.h"
#include "script/lodash/lodash_support.h"
#include "script/run/value_text.h"
#include "scrivel/packages/unicode_text.h"
#include "scrivel/types/script_map.h"

#include <algorithm>
#include <cmath>

namespace selvor::script::lodash {

namespace {

using scrivel::Kind;
using Text = std::u16string;

Dynamic text(const Text &s) { return Dynamic::from_text(utf8_of(s)); }
Text text_arg(const LodashCall &c, std::size_t i) { return utf16_of(text_form(c.at(i))); }

// lodash's word classes, on UTF-16 units as JavaScript sees a text.
bool in(char16_t c, char16_t lo, char16_t hi) { return c >= lo && c <= hi; }
// The multiplication and division signs, 0xd7 and 0xf7, sit among the Latin-1 letters, so the
// letter ranges leave them out and is_break lists them.
bool is_upper(char16_t c) { return in(c, 'A', 'Z') || in(c, 0xc0, 0xd6) || in(c, 0xd8, 0xde); }
bool is_lower(char16_t c) { return in(c, 'a', 'z') || in(c, 0xdf, 0xf6) || in(c, 0xf8, 0xff); }
bool is_digit(char16_t c) { return in(c, '0', '9'); }
bool is_space_break(char16_t c) {
  return c == ' ' || c == '\t' || c == 0x0b || c == '\f' || c == 0xa0 || c == 0xfeff || c == '\n' ||
         c == '\r' || c == 0x2028 || c == 0x2029 || c == 0x1680 || c == 0x180e ||
         in(c, 0x2000, 0x200a) || c == 0x202f || c == 0x205f || c == 0x3000;
}
bool is_break(char16_t c) {
  return c == 0xac || c == 0xb1 || c == 0xd7 || c == 0xf7 || in(c, 0x00, 0x2f) ||
         in(c, 0x3a, 0x40) || in(c, 0x5b, 0x60) || in(c, 0x7b, 0xbf) || in(c, 0x2000, 0x206f) ||
         is_space_break(c);
}
bool is_astral(char16_t c) { return in(c, 0xd800, 0xdfff); }
bool is_dingbat(char16_t c) { return in(c, 0x2700, 0x27bf); }
// Whatever no other class claims. Case is known only for ASCII and Latin-1, so Cyrillic or Chinese
// letters land here and may continue both lower-case and upper-case words.
bool is_misc(char16_t c) {
  return !is_astral(c) && !is_break(c) && !is_digit(c) && c != '+' && !is_dingbat(c) &&
         !is_lower(c) && !is_upper(c);
}
bool is_misc_lower(char16_t c) { return is_lower(c) || is_misc(c); }
bool is_misc_upper(char16_t c) { return is_upper(c) || is_misc(c); }
bool is_word_char(char16_t c) {
  return in(c, 'a', 'z') || in(c, 'A', 'Z') || is_digit(c) || c == '_';
}

// Matches word patterns at a position. Apart from at, boundary and modifiers, the methods return
// the length matched from i, with 0 for no match. The text is held by reference and must outlive
// the scanner.
struct Scan {
  const Text &s;
  // Initialised from s, so it has to stay declared after it.
  std::size_t n = s.size();
  // Gives 0 past the end, which lets the patterns look ahead freely. is_break accepts 0, so it is
  // asked only after the end has been ruled out.
  char16_t at(std::size_t i) const { return i < n ? s[i] : 0; }
  std::size_t run(std::size_t i, bool (*cls)(char16_t)) const {
    std::size_t j = i;
    while (j < n && cls(s[j]))
      ++j;
    return j - i;
  }
  // 's, 'd, 'll and the others after an apostrophe; their length, 0 when none.
  std::size_t contraction(std::size_t i, bool upper) const {
    // The length includes the apostrophe, 3 for 'll. The case styles strip apostrophes before
    // splitting, so this matters to words alone.
    if (i >= n || (s[i] != '\'' && s[i] != 0x2019))
      return 0;
    static const char *const lower_forms[] = {"ll", "re", "ve", "d", "m", "s", "t"};
    static const char *const upper_forms[] = {"LL", "RE", "VE", "D", "M", "S", "T"};
    for (const char *f : upper ? upper_forms : lower_forms) {
      std::size_t k = 0;
      while (f[k] && i + 1 + k < n && s[i + 1 + k] == static_cast<char16_t>(f[k]))
        ++k;
      // The loop stopped at the form's closing zero, so the whole form matched and not just its
      // beginning.
      if (!f[k])
        return 1 + k;
    }
    return 0;
  }
  // True where exactly one side is an ASCII letter, digit or underscore, like \b in a regular
  // expression; the ends of the text count as other characters.
  bool boundary(std::size_t q) const {
    const bool before = q > 0 && is_word_char(s[q - 1]);
    const bool after = q < n && is_word_char(s[q]);
    return before != after;
  }

  // An optional capital and lower-case letters, which must be followed by the end, a break or a
  // capital. "fooBar" gives "foo", then "Bar". In "foo1" the digit fits none of these, so the
  // answer is 0 and misc_word takes "foo".
  std::size_t lower_word(std::size_t i) const {
    for (std::size_t up : {1, 0}) {
      if (up && !is_upper(at(i)))
        continue;
      const std::size_t j = i + up, l = run(j, is_lower);
      // Longest match first, giving back a letter at a time and preferring a contraction, as a
      // regular expression would backtrack.
      for (std::size_t len = l; len >= 1; --len)
        for (bool with : {true, false}) {
          const std::size_t c = with ? contraction(j + len, false) : 0;
          if (with && c == 0)
            continue;
          const std::size_t k = j + len + c;
          if (k == n || is_break(s[k]) || is_upper(s[k]))
            return k - i;
        }
    }
    return 0;
  }
  // A run of capitals that leaves the last one to a following capitalised word. In "XMLHttp" the
  // run is "XMLH"; at length 4 a "t" follows, which is no valid end, but at length 3 comes "H"
  // before "t", so "XML" matches.
  std::size_t upper_word(std::size_t i) const {
    const std::size_t m = run(i, is_misc_upper);
    for (std::size_t len = m; len >= 1; --len)
      for (bool with : {true, false}) {
        const std::size_t c = with ? contraction(i + len, true) : 0;
        if (with && c == 0)
          continue;
        const std::size_t k = i + len + c;
        if (k == n || is_break(s[k]) || (is_upper(s[k]) && k + 1 < n && is_misc_lower(s[k + 1])))
          return k - i;
      }
    return 0;
  }
  // Like lower_word, but it also takes letters of unknown case and makes no demand on what
  // follows, so it must be tried later.
  std::size_t misc_word(std::size_t i) const {
    for (std::size_t up : {1, 0}) {
      if (up && !is_upper(at(i)))
        continue;
      const std::size_t l = run(i + up, is_misc_lower);
      if (l > 0)
        return up + l + contraction(i + up + l, false);
    }
    return 0;
  }
  // Catches capitals that upper_word refuses, such as "AB" in "AB1", where a digit follows.
  std::size_t capitals(std::size_t i) const {
    const std::size_t l = run(i, is_upper);
    return l == 0 ? 0 : l + contraction(i + l, true);
  }
  std::size_t ordinal(std::size_t i, bool upper) const {
    const std::size_t d = run(i, is_digit);
    // Steps back from the end of the digits to find the one that carries the suffix. For "21st"
    // the match is at k = 1 and q = 4. "12th" has no match, since "th" isn't accepted after 1, 2
    // or 3, and splits into "12" and "th".
    for (std::size_t k = d + 1; k-- > 0;) {
      const std::size_t p = i + k;
      auto is = [&](std::size_t at_, std::string_view lower) {
        const std::string w = upper ? ascii_upper(lower) : std::string(lower);
        for (std::size_t j = 0; j < w.size(); ++j)
          if (at_ + j >= n || s[at_ + j] != static_cast<char16_t>(w[j]))
            return false;
        return true;
      };
      std::size_t q = 0;
      if ((at(p) == '1' && is(p + 1, "st")) || (at(p) == '2' && is(p + 1, "nd")) ||
          (at(p) == '3' && is(p + 1, "rd")) ||
          (is_digit(at(p)) && at(p) != '1' && at(p) != '2' && at(p) != '3' && is(p + 1, "th")))
        q = p + 3;
      if (q == 0)
        continue;
      const char16_t next = at(q);
      // The suffix has to end there: "1stPlace" gives "1st", but "1sts" isn't an ordinal.
      if (boundary(q) ||
          (q < n && (next == '_' || (upper ? in(next, 'a', 'z') : in(next, 'A', 'Z')))))
        return q - i;
    }
    return 0;
  }
  std::size_t pair(std::size_t i) const {
    return in(at(i), 0xd800, 0xdbff) && in(at(i + 1), 0xdc00, 0xdfff) ? 2 : 0;
  }
  // A flag is two regional indicators of two units each, hence 4.
  std::size_t regional(std::size_t i) const {
    auto one = [&](std::size_t p) { return at(p) == 0xd83c && in(at(p + 1), 0xdde6, 0xddff); };
    return one(i) && one(i + 2) ? 4 : 0;
  }
  // Returns the position after the modifiers, not a length: first an optional variation selector,
  // then one combining mark or one skin tone.
  std::size_t modifiers(std::size_t p) const {
    if (in(at(p), 0xfe0e, 0xfe0f))
      ++p;
    if (in(at(p), 0x300, 0x36f) || in(at(p), 0xfe20, 0xfe2f) || in(at(p), 0x20d0, 0x20ff))
      ++p;
    else if (at(p) == 0xd83c && in(at(p + 1), 0xdffb, 0xdfff))
      p += 2;
    return p;
  }
  std::size_t emoji(std::size_t i) const {
    std::size_t base = is_dingbat(at(i)) ? 1 : regional(i) ? 4 : pair(i);
    if (base == 0)
      return 0;
    std::size_t p = modifiers(i + base);
    // A zero-width joiner ties the next symbol to this one: two surrogate pairs with a joiner
    // between them are one word of 5 units. A joiner with nothing suitable behind it is left out.
    while (at(p) == 0x200d) {
      std::size_t next = p + 1 < n && !is_astral(s[p + 1]) ? 1 : regional(p + 1) ? 4 : pair(p + 1);
      if (next == 0)
        break;
      p = modifiers(p + 1 + next);
    }
    return p - i;
  }
  // The first pattern that matches wins, so the order matters: capitals before upper_word would
  // take "XMLH" from "XMLHttp", and plain digits before ordinal would cut "1st" after the 1.
  std::size_t word(std::size_t i) const {
    for (std::size_t len : {lower_word(i), upper_word(i), misc_word(i), capitals(i),
                            ordinal(i, true), ordinal(i, false), run(i, is_digit), emoji(i)})
      if (len > 0)
        return len;
    return 0;
  }
};

// Tells whether splitting at spaces isn't enough: a change of case inside a word, a letter next to
// a digit, or any character besides ASCII letters, digits and spaces. "foo bar" is false, "fooBar"
// and "foo-bar" are true.
bool has_unicode_word(const Text &s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i], d = i + 1 < s.size() ? s[i + 1] : 0,
                   e = i + 2 < s.size() ? s[i + 2] : 0;
    const bool az = in(c, 'a', 'z'), AZ = in(c, 'A', 'Z');
    if ((az && in(d, 'A', 'Z')) || (AZ && in(d, 'A', 'Z') && in(e, 'a', 'z')) ||
        (is_digit(c) && (in(d, 'a', 'z') || in(d, 'A', 'Z'))) || ((az || AZ) && is_digit(d)))
      return true;
    if (!az && !AZ && !is_digit(c) && c != ' ')
      return true;
  }
  return false;
}

// Returns the words in order without what separates them; an empty text has none.
std::vector<Text> split_words(const Text &s) {
  std::vector<Text> out;
  if (!has_unicode_word(s)) {
    std::size_t i = 0;
    while (i < s.size()) {
      std::size_t j = i;
      while (j < s.size() && !(s[j] <= 0x2f || in(s[j], 0x3a, 0x40) || in(s[j], 0x5b, 0x60) ||
                               in(s[j], 0x7b, 0x7f)))
        ++j;
      if (j > i)
        out.push_back(s.substr(i, j - i));
      // Continue after the word, or step over one separator when no word began here.
      i = j == i ? i + 1 : j;
    }
    return out;
  }
  Scan scan{s};
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t len = scan.word(i);
    // No word begins here, so one unit is skipped; without that step the loop would stand still.
    if (len == 0) {
      ++i;
      continue;
    }
    out.push_back(s.substr(i, len));
    i += len;
  }
  return out;
}

// deburr's letters for U+00C0 to U+017F ("" where a letter stays).
constexpr const char *deburred[] = {
    "A", "A", "A",  "A",  "A", "A", "Ae", "C", "E", "E",  "E", "E", "I", "I", "I",  "I",
    "D", "N", "O",  "O",  "O", "O", "O",  "",  "O", "U",  "U", "U", "U", "Y", "Th", "ss",
    "a", "a", "a",  "a",  "a", "a", "ae", "c", "e", "e",  "e", "e", "i", "i", "i",  "i",
    "d", "n", "o",  "o",  "o", "o", "o",  "",  "o", "u",  "u", "u", "u", "y", "th", "y",
    "A", "a", "A",  "a",  "A", "a", "C",  "c", "C", "c",  "C", "c", "C", "c", "D",  "d",
    "D", "d", "E",  "e",  "E", "e", "E",  "e", "E", "e",  "E", "e", "G", "g", "G",  "g",
    "G", "g", "G",  "g",  "H", "h", "H",  "h", "I", "i",  "I", "i", "I", "i", "I",  "i",
    "I", "i", "IJ", "ij", "J", "j", "K",  "k", "k", "L",  "l", "L", "l", "L", "l",  "L",
    "l", "L", "l",  "N",  "n", "N", "n",  "N", "n", "'n", "N", "n", "O", "o", "O",  "o",
    "O", "o", "Oe", "oe", "R", "r", "R",  "r", "R", "r",  "S", "s", "S", "s", "S",  "s",
    "S", "s", "T",  "t",  "T", "t", "T",  "t", "U", "u",  "U", "u", "U", "u", "U",  "u",
    "U", "u", "U",  "u",  "W", "w", "Y",  "y", "Y", "Z",  "z", "Z", "z", "Z", "z",  "s",
};

Text deburr(const Text &s) {
  Text out;
  for (char16_t c : s) {
    // The range has to match the table, which is indexed from U+00C0: U+00E9 is entry 41, "e". An
    // empty entry falls through to the second test, so U+00D7 is kept.
    if (in(c, 0xc0, 0x17f) && *deburred[c - 0xc0]) {
      for (const char *p = deburred[c - 0xc0]; *p; ++p)
        out += static_cast<char16_t>(*p);
    } else if (!(in(c, 0x300, 0x36f) || in(c, 0xfe20, 0xfe2f) || in(c, 0x20d0, 0x20ff))) {
      out += c;
    }
  }
  return out;
}

Text upper(const Text &s) { return utf16_of(scrivel::text_to_upper(utf8_of(s))); }
Text lower(const Text &s) { return utf16_of(scrivel::text_to_lower(utf8_of(s))); }

// The first code point and the rest.
std::size_t first_length(const Text &s) {
  // A surrogate pair is taken whole, since changing the case of half of one would break the
  // character. An empty text gives 0, and the callers then return it empty.
  return s.size() >= 2 && in(s[0], 0xd800, 0xdbff) && in(s[1], 0xdc00, 0xdfff)
             ? 2
             : std::min<std::size_t>(1, s.size());
}
Text upper_first(const Text &s) {
  const std::size_t k = first_length(s);
  return upper(s.substr(0, k)) + s.substr(k);
}
Text lower_first(const Text &s) {
  const std::size_t k = first_length(s);
  return lower(s.substr(0, k)) + s.substr(k);
}

// createCompounder: the words of the deburred text without apostrophes.
template <typename Join> JsResult compound(const LodashCall &c, Join join) {
  // The accents go before the split, so that the words are found in their plain letters.
  Text s = deburr(text_arg(c, 0));
  // Without this "don't" would keep its apostrophe in the joined name; now it is the single word
  // "dont".
  std::erase_if(s, [](char16_t ch) { return ch == '\'' || ch == 0x2019; });
  Text out;
  std::size_t i = 0;
  for (const Text &w : split_words(s))
    out = join(std::move(out), w, i++);
  return text(out);
}

JsResult words(const LodashCall &c) {
  Array out;
  for (const Text &w : split_words(text_arg(c, 0)))
    out.push_back(text(w));
  return Dynamic::from_array(std::move(out));
}
JsResult camel_case(const LodashCall &c) {
  // The word is lowered completely before its first letter is raised, so "XMLHttp request" becomes
  // "xmlHttpRequest".
  return compound(c, [](Text acc, const Text &w, std::size_t i) {
    const Text l = lower(w);
    acc += i ? upper_first(l) : l;
    return acc;
  });
}
// One body for kebab, snake and lower case, which differ only in the separator between the words.
template <char16_t Sep> JsResult joined_lower(const LodashCall &c) {
  return compound(c, [](Text acc, const Text &w, std::size_t i) {
    if (i)
      acc += Sep;
    acc += lower(w);
    return acc;
  });
}
JsResult upper_case(const LodashCall &c) {
  return compound(c, [](Text acc, const Text &w, std::size_t i) {
    return (acc += i ? u" " : u"") += upper(w);
  });
}
// Only the first letter of a word changes, so "fooBAR" becomes "Foo BAR", not "Foo Bar".
JsResult start_case(const LodashCall &c) {
  return compound(c, [](Text acc, const Text &w, std::size_t i) {
    return (acc += i ? u" " : u"") += upper_first(w);
  });
}
JsResult capitalize(const LodashCall &c) { return text(upper_first(lower(text_arg(c, 0)))); }
JsResult upper_first_fn(const LodashCall &c) { return text(upper_first(text_arg(c, 0))); }
JsResult lower_first_fn(const LodashCall &c) { return text(lower_first(text_arg(c, 0))); }
JsResult to_upper(const LodashCall &c) { return text(upper(text_arg(c, 0))); }
JsResult to_lower(const LodashCall &c) { return text(lower(text_arg(c, 0))); }

// An omitted second argument means white space. A given one is a set of characters, not a prefix:
// trimming "-_a-" with "_-" leaves "a", and an empty set removes nothing.
JsResult trim_ends(const LodashCall &c, bool start, bool end) {
  const Text s = text_arg(c, 0);
  const bool spaces = c.at(1).is_unit();
  const Text chars = spaces ? Text() : text_arg(c, 1);
  auto removable = [&](char16_t ch) {
    return spaces ? is_js_space(ch) : chars.find(ch) != Text::npos;
  };
  std::size_t b = 0, e = s.size();
  while (start && b < e && removable(s[b]))
    ++b;
  // Stops at b, so a text made up of removable characters ends empty and the two ends never cross.
  while (end && e > b && removable(s[e - 1]))
    --e;
  return text(s.substr(b, e - b));
}
JsResult trim(const LodashCall &c) { return trim_ends(c, true, true); }
JsResult trim_start(const LodashCall &c) { return trim_ends(c, true, false); }
JsResult trim_end(const LodashCall &c) { return trim_ends(c, false, true); }

std::expected<Text, scrivel::EvalErrorPtr> repeated(const Text &s, double n) {
  if (s.empty() || n < 1)
    return Text();
  // Reckoned in doubles at two bytes per unit, before anything is built. An infinite count is
  // refused here too, so the conversion to an integer below stays defined.
  if (n * static_cast<double>(s.size()) * 2 > static_cast<double>(max_result_bytes))
    return std::unexpected(range_error("Invalid string length"));
  Text out;
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
    out += s;
  return out;
}

// Fills exactly length units by rounding the repeats up and cutting the surplus: "ab" for length 5
// is repeated 3 times to "ababab" and cut to "ababa". Empty padding characters give no padding.
std::expected<Text, scrivel::EvalErrorPtr> padding(double length, const LodashCall &c) {
  const Text chars = c.at(2).is_unit() ? Text(u" ") : text_arg(c, 2);
  if (chars.empty())
    return Text();
  auto r = repeated(chars, std::ceil(length / static_cast<double>(chars.size())));
  if (r)
    r->resize(std::min(r->size(), static_cast<std::size_t>(length)));
  return r;
}

enum class Side : std::uint8_t { both, start, end };

JsResult pad_to(const LodashCall &c, Side side) {
  const Text s = text_arg(c, 0);
  const double length = to_integer(c.at(1));
  // lodash measures the text in symbols: a character beyond the BMP counts once.
  const double size = static_cast<double>(
      std::count_if(s.begin(), s.end(), [](char16_t u) { return u < 0xDC00 || u > 0xDFFF; }));
  if (length <= size)
    return text(s);
  const double missing = length - size;
  // With both sides an odd remainder goes to the end: "ab" padded to 5 misses 3, of which 1 goes
  // before and 2 after.
  const double before = side == Side::start ? missing
                        : side == Side::end ? 0
                                            : std::floor(missing / 2);
  auto head = padding(before, c);
  auto tail = padding(missing - before, c);
  if (!head)
    return std::unexpected(std::move(head.error()));
  if (!tail)
    return std::unexpected(std::move(tail.error()));
  return text(*head + s + *tail);
}
JsResult pad(const LodashCall &c) { return pad_to(c, Side::both); }
JsResult pad_start(const LodashCall &c) { return pad_to(c, Side::start); }
JsResult pad_end(const LodashCall &c) { return pad_to(c, Side::end); }

JsResult repeat(const LodashCall &c) {
  auto r = SELVOR_TRY(repeated(text_arg(c, 0), c.at(1).is_unit() ? 1 : to_integer(c.at(1))));
  return text(r);
}

// Reads an optional position and keeps it within the text, which the compare calls need, as they
// throw on a start beyond the end. Null counts as omitted only where the fallback is 0; otherwise
// it is converted like a number.
double position(const LodashCall &c, std::size_t i, double fallback, double size) {
  if (c.at(i).is_unit() || (fallback == 0 && is_js_null(c.at(i))))
    return fallback;
  return std::clamp(to_integer(c.at(i)), 0.0, size);
}

JsResult starts_with(const LodashCall &c) {
  const Text s = text_arg(c, 0), target = text_arg(c, 1);
  const auto p = static_cast<std::size_t>(position(c, 2, 0, static_cast<double>(s.size())));
  // Compare takes no more than is left of s, so a target longer than the rest is simply unequal.
  return Dynamic::from_bool(s.compare(p, target.size(), target) == 0);
}

JsResult ends_with(const LodashCall &c) {
  const Text s = text_arg(c, 0), target = text_arg(c, 1);
  const double size = static_cast<double>(s.size());
  const double end = position(c, 2, size, size);
  const double start = end - static_cast<double>(target.size());
  // A target longer than the part before end gives a negative start, which must be ruled out
  // before the conversion to an unsigned type.
  return Dynamic::from_bool(start >= 0 &&
                            s.compare(static_cast<std::size_t>(start), target.size(), target) == 0);
}

JsResult split(const LodashCall &c) {
  double limit = 4294967295.0;
  if (!c.at(2).is_unit()) {
    // The limit wraps to 32 unsigned bits as in JavaScript: -1 becomes 4294967295, in effect no
    // limit, 4294967298 becomes 2, and NaN or infinity becomes 0.
    const double x = to_number(c.at(2));
    limit = std::isfinite(x) ? std::fmod(std::trunc(x), 4294967296.0) : 0;
    if (limit < 0)
      limit += 4294967296.0;
  }
  Array out;
  if (limit == 0)
    return Dynamic::from_array(std::move(out));
  const Text s = text_arg(c, 0);
  auto add = [&](const Text &piece) {
    // Pieces beyond the limit are dropped, though the walk over the text goes on.
    if (static_cast<double>(out.size()) < limit)
      out.push_back(text(piece));
  };
  // Without a separator the whole text is the only piece.
  if (c.at(1).is_unit() || is_js_null(c.at(1))) {
    add(s);
  } else {
    const Text sep = text_arg(c, 1);
    if (sep.empty()) {
      for (std::size_t i = 0; i < s.size();) {
        // An empty separator splits into code points, so a surrogate pair stays in one piece; two
        // units are enough to recognise it.
        const std::size_t k = first_length(s.substr(i, 2));
        add(s.substr(i, k));
        i += k;
      }
    } else {
      std::size_t from = 0;
      for (std::size_t at = s.find(sep); at != Text::npos; at = s.find(sep, from)) {
        add(s.substr(from, at - from));
        from = at + sep.size();
      }
      // The rest is added even when empty: "a,b," split at commas gives "a", "b" and "".
      add(s.substr(from));
    }
  }
  return Dynamic::from_array(std::move(out));
}

// Goes over the source once, so the ampersands of the entities it writes aren't escaped again.
JsResult escape(const LodashCall &c) {
  Text out;
  for (char16_t ch : text_arg(c, 0)) {
    switch (ch) {
    case '&':
      out += u"&amp;";
      break;
    case '<':
      out += u"&lt;";
      break;
    case '>':
      out += u"&gt;";
      break;
    case '"':
      out += u"&quot;";
      break;
    case '\'':
      out += u"&#39;";
      break;
    default:
      out += ch;
    }
  }
  return text(out);
}

JsResult unescape(const LodashCall &c) {
  static const std::pair<std::u16string_view, char16_t> entities[] = {
      {u"&amp;", '&'}, {u"&lt;", '<'}, {u"&gt;", '>'}, {u"&quot;", '"'}, {u"&#39;", '\''}};
  const Text s = text_arg(c, 0);
  Text out;
  for (std::size_t i = 0; i < s.size();) {
    bool replaced = false;
    for (const auto &[name, ch] : entities)
      if (std::u16string_view(s).substr(i).starts_with(name)) {
        out += ch;
        i += name.size();
        replaced = true;
        break;
      }
    if (!replaced)
      out += s[i++];
  }
  return text(out);
}

// truncate counts characters, as lodash does for text holding astral symbols: a surrogate pair
// is one.
bool truncate_pair_at(const Text &s, std::size_t i) {
  return i + 1 < s.size() && s[i] >= 0xD800 && s[i] <= 0xDBFF && s[i + 1] >= 0xDC00 &&
         s[i + 1] <= 0xDFFF;
}

std::size_t truncate_char_count(const Text &s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); i += truncate_pair_at(s, i) ? 2 : 1)
    ++n;
  return n;
}

// The first n characters of s, the whole text when it is shorter.
Text truncate_chars(const Text &s, std::size_t n) {
  std::size_t i = 0;
  for (; i < s.size() && n > 0; --n)
    i += truncate_pair_at(s, i) ? 2 : 1;
  return s.substr(0, i);
}

// The length covers the omission as well: by default a text of 40 characters keeps its first 27
// and gets "..." for a total of 30. A text that fits is returned whole.
JsResult truncate(const LodashCall &c) {
  const Text s = text_arg(c, 0);
  double length = 30;
  Text omission = u"...";
  std::optional<Text> separator;
  if (const Dynamic &o = c.at(1); o.is(Kind::map)) {
    const scrivel::ScriptMap &m = o.as_map();
    // Read as lodash reads it (toInteger), so a text "5" is 5, not the default: scripts written
    // against lodash pass lengths taken from variables, which are texts.
    if (const Dynamic *v = m.find("length"))
      length = to_integer(*v);
    if (const Dynamic *v = m.find("omission"))
      omission = utf16_of(text_form(*v));
    if (const Dynamic *v = m.find("separator"))
      separator = utf16_of(js_string_of(*v));
  }
  if (length >= static_cast<double>(truncate_char_count(s)))
    return text(s);
  const double end = length - static_cast<double>(truncate_char_count(omission));
  // No room for even one character of the text: the omission is returned alone and uncut, even
  // when it is longer than the length asked for.
  if (end < 1)
    return text(omission);
  Text result = truncate_chars(s, static_cast<std::size_t>(end));
  // Goes back to the last separator unless the cut already falls right before one. With a space as
  // separator, "one two three" at length 10 is cut to "one two" and stays so; at length 9 the cut
  // "one tw" goes back to "one".
  if (separator && s.find(*separator, result.size()) != result.size()) {
    const std::size_t at = result.rfind(*separator);
    if (at != Text::npos)
      result.resize(at);
  }
  return text(result + omission);
}

const LodashEntry lodash_strings_entries[] = {
    {"words", words},
    {"camelCase", camel_case},
    {"kebabCase", joined_lower<'-'>},
    {"snakeCase", joined_lower<'_'>},
    {"lowerCase", joined_lower<' '>},
    {"upperCase", upper_case},
    {"startCase", start_case},
    {"capitalize", capitalize},
    {"upperFirst", upper_first_fn},
    {"lowerFirst", lower_first_fn},
    {"toUpper", to_upper},
    {"toLower", to_lower},
    {"trim", trim},
    {"trimStart", trim_start},
    {"trimEnd", trim_end},
    {"pad", pad},
    {"padStart", pad_start},
    {"padEnd", pad_end},
    {"repeat", repeat},
    {"startsWith", starts_with},
    {"endsWith", ends_with},
    {"split", split},
    {"escape", escape},
    {"unescape", unescape},
    {"truncate", truncate},
};

} // namespace

// The span refers to a table that lasts as long as the program, so callers may keep it.
std::span<const LodashEntry> lodash_string_entries() { return lodash_strings_entries; }

} // namespace selvor::script::lodash
