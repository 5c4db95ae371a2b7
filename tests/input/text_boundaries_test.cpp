/*
 * Checks the functions that find word, cluster and line boundaries in UTF-8 text. Offsets are
 * bytes throughout, while columns count characters and input methods count UTF-16 units, so many
 * cases use characters of several bytes to tell these apart.
 */
#include "input/text_boundaries.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace selvor::input;

TEST(TextBoundaries, WordMotionsStopAtRunEndsAndLineBreaks) {
  struct Case {
    std::string text;
    size_t from;
    size_t next_end;
    size_t prev_start;
  };
  // A motion skips whitespace and then one run. From 3 in "foo bar" the space is passed and "bar"
  // ends at 7; backwards from 4, the space and "foo" lead to 0.
  const Case cases[] = {
      {"foo bar", 0, 3, 0},  {"foo bar", 3, 7, 0}, {"foo bar", 7, 7, 4}, {"foo bar", 4, 7, 0},
      {"a.b", 3, 3, 2},      {"ab\ncd", 2, 3, 0}, // before the line feed: over it alone
      {"ab\ncd", 3, 5, 2},                        // after it: back over it alone
      {"ab  \ncd", 2, 4, 0},                      // whitespace skip stops before the line feed
      {"x   ", 0, 1, 0},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(next_word_end(c.text, c.from), c.next_end) << c.text << " @" << c.from;
    EXPECT_EQ(prev_word_start(c.text, c.from), c.prev_start) << c.text << " @" << c.from;
  }
}

TEST(TextBoundaries, GraphemeClustersAreNeverSplit) {
  // Three emoji of 4 bytes joined by two zero-width joiners of 3 bytes: 18 bytes, one cluster.
  const std::string family =
      "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
  const std::string accent = "e\xCC\x81"; // e + combining acute
  std::string text = "a" + family + "b" + accent + "c";
  size_t fam_end = 1 + family.size();
  EXPECT_EQ(next_grapheme_boundary(text, 1), fam_end);
  EXPECT_EQ(prev_grapheme_boundary(text, fam_end), 1u);
  // Offset 5 is where the first joiner starts: a character boundary, but not a cluster boundary.
  EXPECT_EQ(floor_grapheme_boundary(text, 5), 1u); // inside the family
  size_t acc = fam_end + 1;
  EXPECT_EQ(next_grapheme_boundary(text, acc), acc + accent.size());
  // Word motions pass over whole clusters.
  EXPECT_EQ(next_word_end("x" + accent, 0), 1 + accent.size());
  EXPECT_EQ(prev_word_start(family, family.size()), 0u);
  EXPECT_EQ(next_grapheme_boundary(text, text.size()), text.size());
  EXPECT_EQ(next_grapheme_boundary("\r\nx", 0), 2u); // CR LF is one cluster
}

TEST(TextBoundaries, WordRangeAtPicksOneClassRun) {
  struct Case {
    std::string text;
    size_t pos;
    std::pair<size_t, size_t> range;
  };
  const Case cases[] = {
      {"abc", 3, {0, 3}},                                // at the end: the word before
      {"ab\n\ncd", 3, {3, 3}},                           // an empty line
      {"a  b", 2, {1, 3}},                               // the two spaces
      {"foo.bar", 1, {0, 3}},  {"foo...bar", 4, {3, 6}}, // a punctuation run
      {"", 0, {0, 0}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(word_range_at(c.text, c.pos), c.range) << c.text << " @" << c.pos;
}

TEST(TextBoundaries, LineRangesAndStarts) {
  const std::string t = "abc\ndef\nghi";
  // The end is exclusive: 8 is where "ghi" starts, yet that line is not included. The empty range
  // 8..8 below does select it, since a caret belongs to its line.
  EXPECT_EQ(line_range_for(t, 4, 8), (std::pair<size_t, size_t>{4, 8}));
  EXPECT_EQ(line_range_for(t, 8, 8), (std::pair<size_t, size_t>{8, 11}));
  EXPECT_EQ(line_range_for(t, 1, 5), (std::pair<size_t, size_t>{0, 8}));
  EXPECT_EQ(line_range_for("a\n", 2, 2), (std::pair<size_t, size_t>{2, 2}));
  EXPECT_EQ(line_starts_in(t, 1, 9), (std::vector<size_t>{0, 4, 8}));
  EXPECT_EQ(line_starts_in(t, 0, 8), (std::vector<size_t>{0, 4}));
  // The last line holds a two-byte character and "x": 3 bytes, but column 2.
  EXPECT_EQ(column_at("ab\n\xC3\xA9x", 6), 2u);
  // The result is the line's start and the length of its indent: start 2, then a space and a tab.
  EXPECT_EQ(line_indent_at("x\n \tab", 5), (std::pair<size_t, size_t>{2, 2}));
}

TEST(TextBoundaries, Utf16OffsetsMapToBytes) {
  // The literal is split because "b" is a hex digit and would be read as part of the escape before
  // it.
  const std::string t = "a\xF0\x9F\x98\x80"
                        "b"; // a, U+1F600, b
  struct Case {
    size_t unit, byte;
  };
  // Unit 2 falls between the two surrogates and moves on to byte 5, after the emoji; unit 9 is
  // past the end and is clamped to 6.
  for (auto c : {Case{1, 1}, Case{2, 5}, Case{3, 5}, Case{4, 6}, Case{9, 6}, Case{0, 0}})
    EXPECT_EQ(utf16_to_byte(t, c.unit), c.byte) << c.unit;
}

TEST(TextBoundaries, CharClassesFollowUnicodeProperties) {
  EXPECT_EQ(char_class(U' '), CharClass::Whitespace);
  EXPECT_EQ(char_class(U'\u3000'), CharClass::Whitespace);
  EXPECT_EQ(char_class(U'_'), CharClass::Word);
  EXPECT_EQ(char_class(U'\u00e9'), CharClass::Word);
  EXPECT_EQ(char_class(U'\u0663'), CharClass::Word); // Arabic-Indic three
  EXPECT_EQ(char_class(U'-'), CharClass::Punctuation);
}

} // namespace
