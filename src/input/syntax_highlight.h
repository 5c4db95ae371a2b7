#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace selvor::input {

enum class SyntaxFormat : std::uint8_t {
  Json = 0,
  Html = 1,
  Xml = 2,
  Css = 3,
  Script = 4,
  Markdown = 5,
  Yaml = 6,
  Csv = 7,
  PlainText = 8,
};

enum class SpanKind : std::uint8_t {
  Key = 0,
  String = 1,
  Number = 2,
  Keyword = 3,
  Punctuation = 4,
  Comment = 5,
  Tag = 6,
  Heading = 7,
};

struct SyntaxSpan {
  uint64_t start = 0;
  uint64_t end = 0;
  SpanKind kind = SpanKind::Key;
  friend bool operator==(const SyntaxSpan &, const SyntaxSpan &) = default;
};

// Coloured tokens of a text in one pass, in order, never overlapping. The format byte comes
// from the caller; 8 and above give no spans. Markdown and YAML line rules apply at the
// start of the given text only.
std::vector<SyntaxSpan> highlight_syntax(uint8_t format, std::string_view text);
inline std::vector<SyntaxSpan> highlight_syntax(SyntaxFormat format, std::string_view text) {
  return highlight_syntax(static_cast<uint8_t>(format), text);
}

} // namespace selvor::input
