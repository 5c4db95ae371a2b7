/*
 * Wraps PCRE2 for two kinds of subject: bytes through its 8-bit functions and UTF-16 units through
 * its 16-bit ones. Fixed patterns come in through the public constructor; run-time patterns come
 * in through factories that attach match limits and return the compile error. JavaScript patterns
 * are first rewritten and given options that follow that language. Matching only reads the
 * compiled pattern and writes to match data made for the call. A match stopped by a limit looks to
 * the caller like no match.
 */
#include "domain/text/regex.h"

#include "domain/text/ascii.h"

// Must come before the header: it makes the unsuffixed PCRE2 names mean the 8-bit functions, while
// the `_16` names stay available.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

namespace selvor {

// A compiled Regex has either `code` or `code16` set. `search`, `for_each_match`, `replace_all`
// and the byte `match_from` use `code`, so a pattern from `javascript_units` must not reach them;
// the UTF-16 `match_from` needs `code16` in the same way.
struct Regex::Impl {
  pcre2_code *code = nullptr;
  // Bounds of one match, for patterns built from script text.
  pcre2_match_context *limits = nullptr;
  // A pattern on UTF-16 code units instead (javascript_units).
  pcre2_code_16 *code16 = nullptr;
  pcre2_match_context_16 *limits16 = nullptr;
  ~Impl() {
    // PCRE2's free functions accept null, so the unused width and a failed compile need no checks.
    pcre2_match_context_free(limits);
    pcre2_code_free(code);
    pcre2_match_context_free_16(limits16);
    pcre2_code_free_16(code16);
  }
};

namespace {

// Owns the match data of one call, so that early returns and a throwing callback free it too.
// Sized from the pattern, it has room for every group.
struct MatchData {
  pcre2_match_data *data;
  explicit MatchData(const pcre2_code *code)
      : data(pcre2_match_data_create_from_pattern(code, nullptr)) {}
  ~MatchData() { pcre2_match_data_free(data); }
  MatchData(const MatchData &) = delete;
  MatchData &operator=(const MatchData &) = delete;
};

// JavaScript's white space and line ends, what \s means in every JavaScript pattern (PCRE2's
// \s without UCP is ASCII only, and with it misses U+FEFF).
constexpr std::string_view js_spaces = "\\t\\n\\x0b\\f\\r \\u00a0\\u1680\\u2000-\\u200a"
                                       "\\u2028\\u2029\\u202f\\u205f\\u3000\\ufeff";

// A JavaScript pattern in PCRE2's words: \s and \S as JavaScript's set, in a class or outside
// one (\S inside a class stays PCRE2's), and "[]" in a group of its own, which PCRE2 needs to
// repeat it ("[]*" matches nothing there, not the empty text).
std::string pcre2_javascript_pattern(std::string_view pattern) {
  // Patterns with nothing to rewrite are copied as they are.
  if (pattern.find("\\s") == std::string_view::npos &&
      pattern.find("\\S") == std::string_view::npos && pattern.find("[]") == std::string_view::npos)
    return std::string(pattern);
  std::string out;
  bool in_class = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\' && i + 1 < pattern.size()) {
      // An escape is taken as a pair, so the bracket in "\[" opens no class, and in "\\s" the
      // second backslash does not start a "\s". A lone backslash at the end is passed on for PCRE2
      // to refuse.
      const char e = pattern[++i];
      if (e == 's')
        out += in_class ? std::string(js_spaces) : "[" + std::string(js_spaces) + "]";
      else if (e == 'S' && !in_class)
        out += "[^" + std::string(js_spaces) + "]";
      else
        out += {c, e};
      continue;
    }
    // "[]*" becomes "(?:[])*".
    if (c == '[' && !in_class && pattern.substr(i).starts_with("[]")) {
      out += "(?:[])";
      ++i;
      continue;
    }
    // A "[" inside an open class is an ordinary character and leaves `in_class` alone.
    if (c == '[' && !in_class) {
      in_class = true;
      out += c;
      // "[]" and "[^]" are classes of their own in JavaScript: their "]" closes them.
      if (i + 1 < pattern.size() && pattern[i + 1] == '^')
        out += pattern[++i];
      continue;
    }
    if (c == ']' && in_class)
      in_class = false;
    out += c;
  }
  return out;
}

// The options a JavaScript pattern's flags give, in either width.
std::uint32_t javascript_options(std::string_view flags) {
  // "[]" matches nothing and "[^]" any character, as in JavaScript.
  std::uint32_t options = PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF | PCRE2_ALLOW_EMPTY_CLASS;
  if (flags.find('i') != std::string_view::npos)
    options |= PCRE2_CASELESS;
  // Without PCRE2_DOLLAR_ENDONLY, "$" would also match before a final line feed.
  if (flags.find('m') != std::string_view::npos)
    options |= PCRE2_MULTILINE;
  else
    options |= PCRE2_DOLLAR_ENDONLY;
  if (flags.find('s') != std::string_view::npos)
    options |= PCRE2_DOTALL;
  return options;
}

// The escapes that are ASCII in JavaScript and Unicode under PCRE2's UCP.
constexpr std::string_view ascii_escapes[] = {"\\d", "\\D", "\\w", "\\W", "\\b", "\\B"};

// Serves both widths, as they share error numbers; `sizeof` is the right length because an 8-bit
// unit is one byte.
Error compile_error(int error) {
  PCRE2_UCHAR message[256];
  pcre2_get_error_message(error, message, sizeof message);
  return Error(reinterpret_cast<const char *>(message));
}

// The match limit caps the work of backtracking and the depth limit its nesting. Passing either
// makes the match return a negative code, which the callers treat as no match.
void bound(pcre2_match_context *limits) {
  pcre2_set_match_limit(limits, 10'000'000);
  pcre2_set_depth_limit(limits, 10'000);
}

void bound(pcre2_match_context_16 *limits) {
  pcre2_set_match_limit_16(limits, 10'000'000);
  pcre2_set_depth_limit_16(limits, 10'000);
}

} // namespace

// Leaves `limits` null, so PCRE2's default limits apply to these patterns.
Regex::Regex(std::string_view pattern) : impl_(std::make_unique<Impl>()) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  impl_->code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                    PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &error, &offset, nullptr);
  if (impl_->code == nullptr) {
    // The view need not end in a zero byte, hence the explicit length.
    std::fprintf(stderr, "regular expression does not compile: %.*s\n",
                 static_cast<int>(pattern.size()), pattern.data());
    std::abort();
  }
  // The result is not checked: without JIT code, `pcre2_match` interprets the pattern.
  pcre2_jit_compile(impl_->code, PCRE2_JIT_COMPLETE);
}

// An empty shell for the factories to fill; no match may run on it before then.
Regex::Regex() : impl_(std::make_unique<Impl>()) {}

std::expected<Regex, Error> Regex::checked(std::string_view pattern) {
  return compile_bounded(pattern, PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, 0);
}

std::expected<Regex, Error> Regex::javascript(std::string_view pattern, std::string_view flags) {
  // PCRE2_UCP is left out to keep \d, \w and \b ASCII; under UTF, case folding still covers
  // letters past ASCII.
  return compile_bounded(pcre2_javascript_pattern(pattern),
                         javascript_options(flags) | PCRE2_UTF | PCRE2_MATCH_INVALID_UTF,
                         PCRE2_EXTRA_ALT_BSUX);
}

std::expected<Regex, Error> Regex::javascript_units(std::string_view pattern,
                                                    std::string_view flags) {
  const std::u16string units = utf16_of_utf8(pcre2_javascript_pattern(pattern));
  // Without UTF, PCRE2 folds the case of letters past ASCII only with UCP, which would also
  // widen \d, \w and \b beyond ASCII: a pattern using them keeps ASCII folding.
  std::uint32_t options = javascript_options(flags);
  // With the "i" flag, "é" also matches "É", but in "é\w" it does not. The test is textual, so an
  // escaped backslash followed by "d" also counts as "\d".
  if ((options & PCRE2_CASELESS) != 0 && !std::ranges::any_of(ascii_escapes, [&](auto e) {
        return pattern.find(e) != std::string_view::npos;
      }))
    options |= PCRE2_UCP;
  pcre2_compile_context_16 *context = pcre2_compile_context_create_16(nullptr);
  pcre2_set_compile_extra_options_16(context, PCRE2_EXTRA_ALT_BSUX);
  int error = 0;
  PCRE2_SIZE offset = 0;
  Regex out;
  out.impl_->code16 = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(units.data()), units.size(),
                                       options, &error, &offset, context);
  // Freed before the result is checked, so both outcomes release it.
  pcre2_compile_context_free_16(context);
  if (out.impl_->code16 == nullptr)
    return std::unexpected(compile_error(error));
  pcre2_jit_compile_16(out.impl_->code16, PCRE2_JIT_COMPLETE);
  out.impl_->limits16 = pcre2_match_context_create_16(nullptr);
  bound(out.impl_->limits16);
  return out;
}

// The shared 8-bit path of `checked` and `javascript`. On failure `out` is dropped with its
// pointers still null.
std::expected<Regex, Error> Regex::compile_bounded(std::string_view pattern, std::uint32_t options,
                                                   std::uint32_t extra_options) {
  pcre2_compile_context *context = pcre2_compile_context_create(nullptr);
  pcre2_set_compile_extra_options(context, extra_options);
  int error = 0;
  PCRE2_SIZE offset = 0;
  Regex out;
  out.impl_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                  options, &error, &offset, context);
  pcre2_compile_context_free(context);
  if (out.impl_->code == nullptr)
    return std::unexpected(compile_error(error));
  pcre2_jit_compile(out.impl_->code, PCRE2_JIT_COMPLETE);
  out.impl_->limits = pcre2_match_context_create(nullptr);
  bound(out.impl_->limits);
  return out;
}

std::optional<std::vector<std::optional<std::pair<std::size_t, std::size_t>>>>
Regex::match_from(std::string_view subject, std::size_t start) const {
  // A start equal to the size is allowed, since an empty match can lie at the very end.
  if (start > subject.size())
    return std::nullopt;
  MatchData md(impl_->code);
  // The whole subject is passed with an offset, not a substring, so look-behind, "^" and "\b" see
  // the text before `start`.
  const int rc = pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()),
                             subject.size(), start, 0, md.data, impl_->limits);
  if (rc < 0)
    return std::nullopt;
  const PCRE2_SIZE *ov = pcre2_get_ovector_pointer(md.data);
  std::vector<std::optional<std::pair<std::size_t, std::size_t>>> groups(group_count() + 1);
  // `rc` is one more than the highest group that took part. "(a)|(b)" on "a" gives 2, so group 2
  // stays absent; on "b" it gives 3, and group 1 is PCRE2_UNSET.
  for (std::size_t g = 0; g < groups.size() && g < static_cast<std::size_t>(rc); ++g)
    if (ov[2 * g] != PCRE2_UNSET)
      groups[g] = std::pair<std::size_t, std::size_t>(ov[2 * g], ov[2 * g + 1]);
  return groups;
}

std::optional<std::vector<std::optional<std::pair<std::size_t, std::size_t>>>>
Regex::match_from(std::u16string_view subject, std::size_t start) const {
  if (start > subject.size())
    return std::nullopt;
  pcre2_match_data_16 *md = pcre2_match_data_create_from_pattern_16(impl_->code16, nullptr);
  const int rc = pcre2_match_16(impl_->code16, reinterpret_cast<PCRE2_SPTR16>(subject.data()),
                                subject.size(), start, 0, md, impl_->limits16);
  std::optional<std::vector<std::optional<std::pair<std::size_t, std::size_t>>>> groups;
  if (rc >= 0) {
    // `ov` points into `md`, so the offsets are copied out before `md` is freed below.
    const PCRE2_SIZE *ov = pcre2_get_ovector_pointer_16(md);
    groups.emplace(group_count() + 1);
    for (std::size_t g = 0; g < groups->size() && g < static_cast<std::size_t>(rc); ++g)
      if (ov[2 * g] != PCRE2_UNSET)
        (*groups)[g] = std::pair<std::size_t, std::size_t>(ov[2 * g], ov[2 * g + 1]);
  }
  pcre2_match_data_free_16(md);
  return groups;
}

// Counts capture groups without the whole match, which is why both `match_from` overloads add 1.
std::size_t Regex::group_count() const {
  std::uint32_t count = 0;
  if (impl_->code16)
    pcre2_pattern_info_16(impl_->code16, PCRE2_INFO_CAPTURECOUNT, &count);
  else
    pcre2_pattern_info(impl_->code, PCRE2_INFO_CAPTURECOUNT, &count);
  return count;
}

std::vector<std::pair<std::string, std::size_t>> Regex::group_names() const {
  if (impl_->code16) {
    // Each entry is the group's number in one unit, then its name, ended by a zero unit.
    std::uint32_t count = 0, entry_size = 0;
    PCRE2_SPTR16 table = nullptr;
    pcre2_pattern_info_16(impl_->code16, PCRE2_INFO_NAMECOUNT, &count);
    pcre2_pattern_info_16(impl_->code16, PCRE2_INFO_NAMEENTRYSIZE, &entry_size);
    pcre2_pattern_info_16(impl_->code16, PCRE2_INFO_NAMETABLE, &table);
    std::vector<std::pair<std::string, std::size_t>> out;
    for (std::uint32_t i = 0; i < count; ++i) {
      // `entry_size` counts 16-bit units here, and bytes in the 8-bit table further down.
      const PCRE2_SPTR16 entry = table + i * entry_size;
      std::string name;
      for (PCRE2_SPTR16 c = entry + 1; *c != 0; ++c)
        append_utf8(name, *c);
      out.emplace_back(std::move(name), entry[0]);
    }
    return out;
  }
  std::uint32_t count = 0, entry_size = 0;
  PCRE2_SPTR table = nullptr;
  pcre2_pattern_info(impl_->code, PCRE2_INFO_NAMECOUNT, &count);
  pcre2_pattern_info(impl_->code, PCRE2_INFO_NAMEENTRYSIZE, &entry_size);
  pcre2_pattern_info(impl_->code, PCRE2_INFO_NAMETABLE, &table);
  std::vector<std::pair<std::string, std::size_t>> out;
  for (std::uint32_t i = 0; i < count; ++i) {
    const PCRE2_SPTR entry = table + i * entry_size;
    // The 8-bit table keeps the number in two bytes, high byte first, then the name ended by a
    // zero: 01 02 is group 258.
    const std::size_t number = (static_cast<std::size_t>(entry[0]) << 8) | entry[1];
    out.emplace_back(reinterpret_cast<const char *>(entry + 2), number);
  }
  return out;
}

// These are defaulted here because `unique_ptr` needs the complete `Impl`. A moved-from Regex has
// no `impl_` and may only be destroyed or assigned to.
Regex::~Regex() = default;
Regex::Regex(Regex &&) noexcept = default;
Regex &Regex::operator=(Regex &&) noexcept = default;

void Regex::for_each_match(std::string_view subject,
                           const std::function<void(Groups groups)> &on_match) const {
  // One match data serves all rounds, each overwriting the last one's offsets.
  MatchData md(impl_->code);
  const auto *text = reinterpret_cast<PCRE2_SPTR>(subject.data());
  std::vector<std::optional<std::pair<std::size_t, std::size_t>>> groups;
  std::size_t at = 0;
  while (at <= subject.size()) {
    const int rc = pcre2_match(impl_->code, text, subject.size(), at, 0, md.data, impl_->limits);
    // A limit hit partway ends the loop just as the last match does; earlier matches have already
    // been reported.
    if (rc < 0)
      return;
    const PCRE2_SIZE *ov = pcre2_get_ovector_pointer(md.data);
    const std::uint32_t count = pcre2_get_ovector_count(md.data);
    groups.assign(count, std::nullopt);
    for (std::uint32_t g = 0; g < count && g < static_cast<std::uint32_t>(rc); ++g)
      if (ov[2 * g] != PCRE2_UNSET)
        groups[g] = std::pair<std::size_t, std::size_t>(ov[2 * g], ov[2 * g + 1]);
    // The span views `groups`, which the next round refills, so the callback must copy what it
    // keeps. It holds `rc` entries, not `count`: trailing groups that took no part lie outside it,
    // so check its size before indexing.
    on_match(Groups(groups.data(), static_cast<std::size_t>(rc)));
    // Without the step below, an empty match would be found at the same place forever. In "é" (C3
    // A9) an empty match at 0 moves to 2, past the continuation byte; one at the end moves beyond
    // the size and ends the loop.
    std::size_t next = ov[1];
    if (next == ov[0]) {
      // An empty match moves on by one whole character.
      ++next;
      while (next < subject.size() && (static_cast<unsigned char>(subject[next]) & 0xC0) == 0x80)
        ++next;
    }
    at = next;
  }
}

bool Regex::search(std::string_view subject) const {
  MatchData md(impl_->code);
  return pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                     0, md.data, impl_->limits) >= 0;
}

std::string Regex::replace_all(std::string_view subject, std::string_view replacement) const {
  // A first guess with room for growth: 100 bytes get 100 + 25 + 64 = 189.
  std::string out(subject.size() + subject.size() / 4 + 64, '\0');
  for (;;) {
    // Set again each round, because PCRE2 overwrites it with the length written or needed.
    PCRE2_SIZE size = out.size();
    const int rc =
        pcre2_substitute(impl_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                         0, PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH, nullptr,
                         impl_->limits, reinterpret_cast<PCRE2_SPTR>(replacement.data()),
                         replacement.size(), reinterpret_cast<PCRE2_UCHAR *>(out.data()), &size);
    if (rc == PCRE2_ERROR_NOMEMORY) {
      // PCRE2_SUBSTITUTE_OVERFLOW_LENGTH has put the needed length in `size`, so the next round
      // has enough room.
      out.assign(size + 1, '\0');
      continue;
    }
    // A malformed replacement or a limit hit gives the subject back unchanged, which the caller
    // cannot tell from no match.
    if (rc < 0)
      return std::string(subject);
    out.resize(size);
    return out;
  }
}

// Compiles with the public constructor, so a pattern that does not compile ends the process.
// Entries are never removed: the reference stays valid after the lock is released, and each
// distinct pattern takes memory until exit.
const Regex &cached_regex(std::string_view pattern) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<Regex>, std::less<>> cache;
  // Held while compiling too, so threads asking for the same new pattern compile it once.
  const std::lock_guard lock(mutex);
  // `std::less<>` lets the view be looked up without building a string.
  auto it = cache.find(pattern);
  if (it == cache.end())
    it = cache.emplace(std::string(pattern), std::make_unique<Regex>(pattern)).first;
  return *it->second;
}

} // namespace selvor
