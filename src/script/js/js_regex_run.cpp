/*
 * Runs a compiled pattern over one text while callers see UTF-16 indexes throughout. make chooses
 * the form of the text once: UTF-16 units, or UTF-8 with two tables translating between byte
 * offsets and indexes, or plain ASCII with no tables. match_from, slice, size and after_empty then
 * branch on that choice, so the flag and the tables must agree and stay unchanged after make.
 */
#include "script/js/js_regex_run.h"

#include "script/js/utf16_text.h"

#include <algorithm>

namespace selvor::script {

namespace {

bool beyond_bmp(std::string_view text) {
  return std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) >= 0xF0; });
}

bool ascii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// "\uD800" to "\uDFFF": a surrogate only UTF-16 units can hold.
bool names_surrogate(std::string_view pattern) {
  for (std::size_t at = pattern.find("\\u"); at != std::string_view::npos;
       at = pattern.find("\\u", at + 2))
    if (at + 3 < pattern.size() && (pattern[at + 2] | 0x20) == 'd' &&
        std::string_view("89abcdefABCDEF").find(pattern[at + 3]) != std::string_view::npos)
      return true;
  return false;
}

std::size_t utf8_length(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

} // namespace

std::expected<JsRegexRun, Error> JsRegexRun::make(std::string_view pattern, std::string_view flags,
                                                  std::string text) {
  bool wide =
      flags.find('u') == std::string_view::npos && (beyond_bmp(text) || names_surrogate(pattern));
  auto re = wide ? Regex::javascript_units(pattern, flags) : Regex::javascript(pattern, flags);
  if (!re && wide) {
    // "\u{1F600}" names a code point no unit holds: such a pattern reads code points on every
    // text, rather than failing on the texts beyond the BMP only.
    if (auto points = Regex::javascript(pattern, flags)) {
      re = std::move(points);
      wide = false;
    }
  }
  if (!re)
    return std::unexpected(std::move(re.error()));
  // The text is moved into the run here, so everything below must read run.text_, not the
  // parameter.
  JsRegexRun run(std::move(*re), std::move(text));
  run.wide_ = wide;
  if (wide) {
    run.units_ = utf16_of(run.text_);
  } else if (!ascii(run.text_)) {
    const std::string &t = run.text_;
    // For "a😀b" the bytes map to 0,1,1,1,1,3 with 4 for the end, and the indexes 0 to 4 map to
    // bytes 0,1,5,5,6.
    run.index_at_byte_.assign(t.size() + 1, 0);
    std::uint32_t index = 0;
    for (std::size_t b = 0; b < t.size();) {
      // The clamp keeps a sequence cut off at the end of the text from filling past the table.
      const std::size_t n = std::min(utf8_length(static_cast<unsigned char>(t[b])), t.size() - b);
      const std::uint32_t units = n == 4 ? 2 : 1;
      run.byte_at_index_.push_back(static_cast<std::uint32_t>(b));
      if (units == 2)
        run.byte_at_index_.push_back(static_cast<std::uint32_t>(b + n));
      std::fill_n(run.index_at_byte_.begin() + static_cast<std::ptrdiff_t>(b), n, index);
      index += units;
      b += n;
    }
    // Both tables get an entry for the end of the text, since a match may end there; size()
    // subtracts it again.
    run.byte_at_index_.push_back(static_cast<std::uint32_t>(t.size()));
    run.index_at_byte_[t.size()] = index;
  }
  return run;
}

std::size_t JsRegexRun::size() const {
  if (wide_)
    return units_.size();
  return byte_at_index_.empty() ? text_.size() : byte_at_index_.size() - 1;
}

std::size_t JsRegexRun::byte_of(std::size_t index) const {
  return byte_at_index_.empty() ? index : byte_at_index_[index];
}

std::optional<JsRegexRun::Groups> JsRegexRun::match_from(std::size_t index) const {
  // An index equal to size() is still searched, because an empty match can sit at the very end.
  if (index > size())
    return std::nullopt;
  if (wide_)
    return re_.match_from(std::u16string_view(units_), index);
  auto g = re_.match_from(std::string_view(text_), byte_of(index));
  if (g && !index_at_byte_.empty())
    for (auto &group : *g)
      if (group)
        group = std::pair<std::size_t, std::size_t>(index_at_byte_[group->first],
                                                    index_at_byte_[group->second]);
  return g;
}

std::string JsRegexRun::slice(std::size_t from, std::size_t to) const {
  if (wide_)
    return utf8_of(std::u16string_view(units_).substr(from, to - from));
  const std::size_t start = byte_of(from);
  return text_.substr(start, byte_of(to) - start);
}

std::size_t JsRegexRun::after_empty(std::size_t index) const {
  // At the end this gives an index past size(), for which match_from finds nothing, so a loop over
  // empty matches stops.
  if (wide_ || byte_at_index_.empty() || index >= size())
    return index + 1;
  // With the "u" flag a pair is one character: step over both its units.
  const std::size_t b = byte_of(index);
  const std::size_t next = b + utf8_length(static_cast<unsigned char>(text_[b]));
  return next >= text_.size() ? size() : index_at_byte_[next];
}

} // namespace selvor::script
