#include "domain/yaml/yaml_block_read.h"

#include "base/hex.h"
#include "domain/text/ascii.h"
#include "domain/yaml/yaml_scalar.h"

#include <algorithm>
#include <cstdint>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace selvor::yaml {
namespace {

// Deeper documents are rare; the general parser checks its own limit on them.
constexpr std::size_t deepest = 64;
// A key must end within 1024 characters of its start; longer ones are left to the general parser.
constexpr std::size_t longest_key = 1000;
constexpr std::size_t small_document = 64 * 1024;

// Whether every character is one the general parser takes as written: printable, with no
// carriage return, and none of the characters YAML reads as a line break or a byte order mark.
bool characters_are_plain(std::string_view text) {
  const auto *s = reinterpret_cast<const unsigned char *>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
#if defined(__SSE2__)
    // Sixteen bytes at a time while they are printable ASCII, tabs and line breaks.
    const __m128i below_space = _mm_set1_epi8(0x1F);
    const __m128i tab = _mm_set1_epi8('\t'), line_break = _mm_set1_epi8('\n');
    const __m128i del = _mm_set1_epi8(0x7F);
    while (n - i >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
      const __m128i control =
          _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, line_break)),
                           _mm_cmpeq_epi8(_mm_max_epu8(v, below_space), below_space));
      const __m128i odd = _mm_or_si128(control, _mm_cmpeq_epi8(v, del));
      if ((_mm_movemask_epi8(odd) | _mm_movemask_epi8(v)) != 0) {
        break;
      }
      i += 16;
    }
    if (i == n) {
      break;
    }
#endif
    const unsigned char c = s[i];
    if (c < 0x80) {
      if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) {
        return false;
      }
      ++i;
      continue;
    }
    std::size_t len = 0;
    std::uint32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1FU;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0FU;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07U;
    } else {
      return false;
    }
    if (i + len > n) {
      return false;
    }
    for (std::size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0U) != 0x80U) {
        return false;
      }
      cp = (cp << 6U) | (s[i + k] & 0x3FU);
    }
    const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp < 0xA0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0x2028 ||
        cp == 0x2029 || cp == 0xFEFF || cp == 0xFFFE || cp == 0xFFFF) {
      return false;
    }
    i += len;
  }
  return true;
}

enum class Seek : std::uint8_t { content, end, refused };

class BlockReader {
public:
  explicit BlockReader(std::string_view text) : t_(text), n_(text.size()) {}

  std::optional<YamlNode> run() {
    if (!characters_are_plain(t_) || seek() != Seek::content) {
      return std::nullopt;
    }
    YamlNode root;
    if (!block_node(indent_, 0, root) || !at_end_) {
      return std::nullopt;
    }
    return root;
  }

private:
  bool end_or_space(std::size_t p) const { return p >= n_ || t_[p] == ' ' || t_[p] == '\n'; }
  bool blank_or_end(std::size_t p) const { return end_or_space(p) || t_[p] == '\t'; }
  std::size_t eol(std::size_t p) const {
    const std::size_t e = t_.find('\n', p);
    return e == std::string_view::npos ? n_ : e;
  }
  std::size_t skip_spaces(std::size_t p) const {
    while (p < n_ && t_[p] == ' ') {
      ++p;
    }
    return p;
  }
  void next_line() {
    const std::size_t e = eol(line_start_);
    line_start_ = e < n_ ? e + 1 : n_;
    ++line_;
  }
  // Positions count characters, as the general parser does.
  YamlMark mark_at(std::size_t p) const {
    std::uint32_t column = 1;
    for (std::size_t i = line_start_; i < p; ++i) {
      column += (static_cast<unsigned char>(t_[i]) & 0xC0U) != 0x80U ? 1 : 0;
    }
    return {line_, column};
  }
  bool dash_at(std::size_t p) const { return p < n_ && t_[p] == '-' && end_or_space(p + 1); }
  // Nothing but spaces and perhaps a comment up to the end of the line.
  bool rest_is_empty(std::size_t p) const {
    p = skip_spaces(p);
    return p >= n_ || t_[p] == '\n' || t_[p] == '#';
  }

  // Moves to the next line holding more than spaces and a comment.
  Seek seek() {
    while (line_start_ < n_) {
      const std::size_t p = skip_spaces(line_start_);
      if (p >= n_ || t_[p] == '\n' || t_[p] == '#') {
        next_line();
        continue;
      }
      indent_ = p - line_start_;
      const std::string_view rest = t_.substr(p);
      const bool marker = indent_ == 0 && (rest.starts_with("---") || rest.starts_with("...")) &&
                          blank_or_end(p + 3);
      if (t_[p] == '\t' || marker) {
        return Seek::refused;
      }
      at_end_ = false;
      return Seek::content;
    }
    at_end_ = true;
    return Seek::end;
  }

  // After a value ends its line: the next line may not be indented deeper than `indent`.
  bool seek_after_value(std::size_t indent) {
    const Seek s = seek();
    return s != Seek::refused && (at_end_ || indent_ <= indent);
  }

  static bool plain_may_start(char c, bool next_blank) {
    switch (c) {
    case '-':
    case '?':
    case ':':
      return !next_blank;
    case ',':
    case '[':
    case ']':
    case '{':
    case '}':
    case '#':
    case '&':
    case '*':
    case '!':
    case '|':
    case '>':
    case '\'':
    case '"':
    case '%':
    case '@':
    case '`':
    case ' ':
    case '\t':
    case '\n':
      return false;
    default:
      return true;
    }
  }

  // A plain scalar from `p` to the end of its line or a comment; `colon` gets where a ": "
  // ends it as a key (npos when none).
  bool scan_plain(std::size_t p, std::size_t &end, std::size_t &colon) const {
    if (p >= n_ || !plain_may_start(t_[p], blank_or_end(p + 1))) {
      return false;
    }
    const std::size_t e = eol(p);
    colon = std::string_view::npos;
    std::size_t i = p;
    for (; i < e; ++i) {
      const char c = t_[i];
      if (c == ':' && (i + 1 == e || t_[i + 1] == ' ')) {
        colon = i;
        break;
      }
      if (c == '\t') {
        return false;
      }
      if (c == '#' && t_[i - 1] == ' ') {
        break;
      }
    }
    end = i;
    while (end > p && t_[end - 1] == ' ') {
      --end;
    }
    return true;
  }

  bool block_node(std::size_t indent, std::size_t depth, YamlNode &out) {
    if (depth > deepest) {
      return false;
    }
    const std::size_t p = line_start_ + indent;
    return dash_at(p) ? sequence(indent, depth, out) : mapping(indent, p, depth, out);
  }

  // A block mapping whose keys stand at column `indent`, the first one at `p`.
  bool mapping(std::size_t indent, std::size_t p, std::size_t depth, YamlNode &out) {
    if (depth > deepest) {
      return false;
    }
    out.kind = YamlKind::mapping;
    // Growing a list of entries one by one costs more than the room of a few in the small
    // files a collection is made of; a large document keeps its tree tight.
    if (n_ <= small_document) {
      out.entries.reserve(4);
    }
    out.mark = mark_at(p);
    while (true) {
      std::size_t end = 0;
      std::size_t colon = 0;
      if (!scan_plain(p, end, colon) || colon == std::string_view::npos ||
          colon - p > longest_key) {
        return false;
      }
      // Made where it stays: an entry is two whole nodes. A failed read drops the tree.
      YamlEntry &entry = out.entries.emplace_back();
      entry.key = resolve_plain(t_.substr(p, end - p));
      entry.key.mark = mark_at(p);
      const std::size_t q = skip_spaces(colon + 1);
      if (rest_is_empty(q)) {
        // The empty value stands just after the colon.
        YamlMark after_colon = mark_at(colon);
        ++after_colon.column;
        next_line();
        const Seek s = seek();
        if (s == Seek::refused) {
          return false;
        }
        if (!at_end_ && indent_ > indent) {
          if (!block_node(indent_, depth + 1, entry.value)) {
            return false;
          }
        } else if (!at_end_ && indent_ == indent && dash_at(line_start_ + indent)) {
          if (!sequence(indent, depth + 1, entry.value)) {
            return false;
          }
        } else {
          entry.value = resolve_plain({});
          entry.value.mark = after_colon;
        }
      } else if (!inline_value(q, indent, entry.value) || !seek_after_value(indent)) {
        return false;
      }
      if (at_end_ || indent_ < indent) {
        return true;
      }
      p = line_start_ + indent;
      if (indent_ > indent || dash_at(p)) {
        return false;
      }
    }
  }

  // A block sequence whose dashes stand at column `indent`.
  bool sequence(std::size_t indent, std::size_t depth, YamlNode &out) {
    if (depth > deepest) {
      return false;
    }
    out.kind = YamlKind::sequence;
    out.mark = mark_at(line_start_ + indent);
    while (true) {
      const std::size_t q = skip_spaces(line_start_ + indent + 1);
      // An empty item, one on the lines below and a sequence in a sequence are left alone.
      if (rest_is_empty(q) || dash_at(q)) {
        return false;
      }
      YamlNode &item = out.items.emplace_back();
      std::size_t end = 0;
      std::size_t colon = 0;
      if (scan_plain(q, end, colon) && colon != std::string_view::npos) {
        if (!mapping(q - line_start_, q, depth + 1, item)) {
          return false;
        }
      } else if (!inline_value(q, indent, item) || !seek_after_value(indent)) {
        return false;
      }
      if (at_end_ || indent_ < indent) {
        return true;
      }
      if (indent_ > indent) {
        return false;
      }
      if (!dash_at(line_start_ + indent)) {
        return true; // the mapping holding it goes on
      }
    }
  }

  // A scalar, `[]` or `{}` starting at `q` on this line; leaves the reader on the line after it.
  // `indent` is the column of the collection holding it.
  bool inline_value(std::size_t q, std::size_t indent, YamlNode &out) {
    const YamlMark mark = mark_at(q);
    std::size_t after = 0;
    switch (t_[q]) {
    case '\'':
      if (!single_quoted(q, out.text, after)) {
        return false;
      }
      out.kind = YamlKind::string;
      out.style = ScalarStyle::single_quoted;
      break;
    case '"':
      if (!double_quoted(q, out.text, after)) {
        return false;
      }
      out.kind = YamlKind::string;
      out.style = ScalarStyle::double_quoted;
      break;
    case '|':
      return literal(q, indent, out);
    case '[':
    case '{':
      if (q + 1 >= n_ || t_[q + 1] != (t_[q] == '[' ? ']' : '}')) {
        return false;
      }
      out.kind = t_[q] == '[' ? YamlKind::sequence : YamlKind::mapping;
      after = q + 2;
      break;
    default: {
      std::size_t colon = 0;
      if (!scan_plain(q, after, colon) || colon != std::string_view::npos) {
        return false;
      }
      out = resolve_plain(t_.substr(q, after - q));
      break;
    }
    }
    out.mark = mark;
    if (!rest_is_empty(after)) {
      return false;
    }
    next_line();
    return true;
  }

  bool single_quoted(std::size_t q, std::string &text, std::size_t &after) const {
    // Taken a run at a time: only a doubled quote differs from what is written.
    std::size_t run = q + 1;
    for (std::size_t i = q + 1; i < n_; ++i) {
      const char c = t_[i];
      if (c == '\n' || c == '\t') {
        return false;
      }
      if (c == '\'') {
        text.append(t_.substr(run, i - run));
        if (i + 1 < n_ && t_[i + 1] == '\'') {
          text += '\'';
          ++i;
          run = i + 1;
          continue;
        }
        after = i + 1;
        return true;
      }
    }
    return false;
  }

  bool double_quoted(std::size_t q, std::string &text, std::size_t &after) const {
    for (std::size_t i = q + 1; i < n_; ++i) {
      const char c = t_[i];
      if (c == '\n' || c == '\t') {
        return false;
      }
      if (c == '"') {
        after = i + 1;
        return true;
      }
      if (c != '\\') {
        text += c;
        continue;
      }
      if (++i >= n_) {
        return false;
      }
      std::size_t digits = 0;
      switch (t_[i]) {
      case '0':
        text += '\0';
        break;
      case 'a':
        text += '\a';
        break;
      case 'b':
        text += '\b';
        break;
      case 't':
        text += '\t';
        break;
      case 'n':
        text += '\n';
        break;
      case 'v':
        text += '\v';
        break;
      case 'f':
        text += '\f';
        break;
      case 'r':
        text += '\r';
        break;
      case 'e':
        text += '\x1b';
        break;
      case ' ':
        text += ' ';
        break;
      case '"':
        text += '"';
        break;
      case '\\':
        text += '\\';
        break;
      case 'N':
        append_utf8(text, 0x85);
        break;
      case '_':
        append_utf8(text, 0xA0);
        break;
      case 'L':
        append_utf8(text, 0x2028);
        break;
      case 'P':
        append_utf8(text, 0x2029);
        break;
      case 'x':
        digits = 2;
        break;
      case 'u':
        digits = 4;
        break;
      case 'U':
        digits = 8;
        break;
      default:
        return false;
      }
      if (digits == 0) {
        continue;
      }
      std::uint32_t cp = 0;
      for (std::size_t k = 0; k < digits; ++k) {
        const int d = i + 1 + k < n_ ? hex_digit_value(t_[i + 1 + k]) : -1;
        if (d < 0) {
          return false;
        }
        cp = (cp << 4U) | static_cast<std::uint32_t>(d);
      }
      if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        return false;
      }
      append_utf8(text, static_cast<char32_t>(cp));
      i += digits;
    }
    return false;
  }

  // A literal block scalar whose `|` is at `q`, inside a collection at column `indent`. Its
  // lines stand deeper than that collection, at the column of its first line.
  bool literal(std::size_t q, std::size_t indent, YamlNode &out) {
    std::size_t i = q + 1;
    int chomp = 0;
    if (i < n_ && (t_[i] == '-' || t_[i] == '+')) {
      chomp = t_[i] == '-' ? -1 : 1;
      ++i;
    }
    if ((i < n_ && t_[i] >= '0' && t_[i] <= '9') || !rest_is_empty(i)) {
      return false;
    }
    out.kind = YamlKind::string;
    out.style = ScalarStyle::literal;
    out.mark = mark_at(q);
    next_line();
    std::size_t leading = 0;
    std::size_t widest_blank = 0;
    std::size_t own = 0;
    while (true) {
      const std::size_t p = skip_spaces(line_start_);
      // An empty scalar, or a tab where the general parser wants spaces.
      if (p >= n_ || t_[p] == '\t') {
        return false;
      }
      if (t_[p] != '\n') {
        own = p - line_start_;
        break;
      }
      widest_blank = std::max(widest_blank, p - line_start_);
      ++leading;
      next_line();
    }
    if (own <= indent || widest_blank > own) {
      return false;
    }
    std::string &text = out.text;
    text.assign(leading, '\n');
    std::size_t blank_lines = 0;
    bool broken = false;
    bool first = true;
    while (true) {
      if (!first) {
        text += '\n';
        text.append(blank_lines, '\n');
      }
      first = false;
      blank_lines = 0;
      const std::size_t e = eol(line_start_);
      text.append(t_.substr(line_start_ + own, e - line_start_ - own));
      broken = e < n_;
      next_line();
      if (!broken) {
        break;
      }
      // Blank lines up to the next line of the scalar or the first line past it.
      bool more = false;
      while (line_start_ < n_) {
        const std::size_t limit = line_start_ + own;
        std::size_t p = line_start_;
        while (p < n_ && p < limit && t_[p] == ' ') {
          ++p;
        }
        if (p < n_ && t_[p] == '\n') {
          ++blank_lines;
          next_line();
          continue;
        }
        if (p < limit && p < n_ && t_[p] == '\t') {
          return false;
        }
        more = p == limit && p < n_;
        break;
      }
      if (!more) {
        break;
      }
    }
    if (chomp != -1 && broken) {
      text += '\n';
    }
    if (chomp == 1) {
      text.append(blank_lines, '\n');
    }
    return true;
  }

  std::string_view t_;
  std::size_t n_;
  std::size_t line_start_ = 0;
  std::uint32_t line_ = 1;
  std::size_t indent_ = 0;
  bool at_end_ = false;
};

} // namespace

std::optional<YamlNode> read_block_document(std::string_view text) {
  return BlockReader(text).run();
}

} // namespace selvor::yaml
