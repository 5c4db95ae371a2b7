/*
 * Checks the pure functions that turn a received response into what is shown: its size and
 * language as labels, its text as rows, folds and matches. Most tests walk a table of cases and
 * name the failing one in the message. In the row tests, index_body_text yields row starts and
 * folds, compute_visible_rows combines the folds with the set of folded rows, and
 * copy_visible_text needs the results of both for the same text. Offsets are bytes, not
 * characters, and match ranges leave out their end.
 */
#include "domain/response/body_view.h"
#include "domain/response/response_language.h"
#include "domain/response/response_size.h"
#include "domain/response/text_matches.h"
#include "domain/response/visible_rows.h"
#include "domain/response/visualizer_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace selvor {
namespace {

// The unit is chosen from the byte count before rounding, so 1048575 bytes, just under 1024 KB,
// round up to "1024.0 KB" and not to "1.0 MB". Megabytes are still used at 1073741824 bytes, which
// read "1024.0 MB".
TEST(ResponseSize, UnitsAndRounding) {
  struct Case {
    std::uint64_t bytes;
    const char *text;
  } cases[] = {{0, "0 B"},
               {1023, "1023 B"},
               {1024, "1.0 KB"},
               {1536, "1.5 KB"},
               {1048575, "1024.0 KB"},
               {1048576, "1.0 MB"},
               {1073741824, "1024.0 MB"}};
  for (const Case &c : cases)
    EXPECT_EQ(response_size_text(c.bytes), c.text) << c.bytes;
}

TEST(ResponseLanguage, FromContentTypeThenFromText) {
  struct Case {
    const char *content_type; // null: no header
    const char *text;
    ResponseLanguage want;
  } cases[] = {
      {"application/vnd.api+json; charset=utf-8", "x", ResponseLanguage::Json},
      {"image/svg+xml", "", ResponseLanguage::Xml},
      {nullptr, "   [1]", ResponseLanguage::Json},
      {"text/plain", "word", ResponseLanguage::Plain},
      {"TEXT/HTML", "", ResponseLanguage::Html},
      {"text/css", "", ResponseLanguage::Css},
      {"application/x-javascript", "", ResponseLanguage::JavaScript},
      {"text/x-yaml", "", ResponseLanguage::Yaml},
      {"text/csv", "", ResponseLanguage::Csv},
      {"text/markdown", "", ResponseLanguage::Markdown},
      // A type no rule knows falls back to the text.
      {"application/octet-stream", "<?xml version=\"1.0\"?>", ResponseLanguage::Xml},
      {nullptr, "<!doctype html><p>", ResponseLanguage::Html},
      {nullptr, "<p>hi</p>", ResponseLanguage::Html},
      {nullptr, "<p", ResponseLanguage::Plain},
  };
  for (const Case &c : cases) {
    // A JSON type under another header name goes into each case. If the lookup took it for the
    // content type, the null cases would come out as Json instead of following their text.
    std::vector<HeaderPair> headers{{"X-Other", "application/json"}};
    if (c.content_type)
      headers.push_back({"Content-Type", c.content_type});
    EXPECT_EQ(response_language_for(headers, c.text), c.want)
        << (c.content_type ? c.content_type : "(none)") << " / " << c.text;
  }
}

TEST(TextMatches, CaseWordAndOverlap) {
  using M = std::vector<TextMatch>;
  struct Case {
    const char *text, *query;
    // The first flag makes case count, the second asks for whole words. In "cat category _cat cat"
    // the second drops the match at 4, followed by a letter, and the one at 14, preceded by an
    // underscore.
    MatchOptions options;
    M want;
  } cases[] = {
      {"Foo foo FOO", "foo", {}, M{{0, 3}, {4, 7}, {8, 11}}},
      {"Foo foo FOO", "foo", {true, false}, M{{4, 7}}},
      {"cat category _cat cat", "cat", {false, true}, M{{0, 3}, {18, 21}}},
      {"aaaa", "aa", {}, M{{0, 2}, {2, 4}}},
      // Only ASCII letters fold.
      {"\xC3\x89t\xC3\xA9", "\xC3\xA9", {}, M{{3, 5}}},
      // A letter beyond ASCII is a word character.
      {"\xC3\xA9"
       "cat cat",
       "cat",
       {false, true},
       M{{6, 9}}},
      {"abc", "", {}, M{}},
      {"ab", "abc", {}, M{}},
      {"", "a", {}, M{}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(find_text_matches(c.text, c.query, c.options), c.want) << c.text << " / " << c.query;
}

// A text searched in pieces of any size finds what one search finds: matches that run past a
// piece's end, overlapping candidates, whole words next to a cut and letters in both cases.
TEST(TextMatches, PiecesOfAnySizeFindWhatOneSearchFinds) {
  struct Case {
    const char *text, *query;
    MatchOptions options;
  } cases[] = {
      {"aaaaaaa", "aa", {}},
      {"xAbab aB ab_ab abab", "ab", {}},
      {"cat category _cat cat Cat", "cat", {false, true}},
      {"Foo foo FOO fOO", "foo", {true, false}},
      {"\xC3\xA9"
       "cat cat\xC3\xA9 cat",
       "cat",
       {false, true}},
  };
  for (const Case &c : cases) {
    const std::string_view text = c.text;
    const auto whole = find_text_matches(text, c.query, c.options);
    for (std::size_t piece = 1; piece <= text.size(); ++piece) {
      std::vector<TextMatch> stitched;
      for (std::size_t from = 0; from < text.size();) {
        const std::size_t to = std::min(text.size(), from + piece);
        // The range bounds where a match may start, not where it ends. In "aaaaaaa" with pieces of
        // 3, the first piece yields {0, 2} and {2, 4}, the latter running past the cut at 3.
        auto found = find_text_matches(text, c.query, c.options, from, to);
        for (const TextMatch &m : found)
          EXPECT_TRUE(m.start >= from && m.start < to) << c.text << " piece " << piece;
        stitched.insert(stitched.end(), found.begin(), found.end());
        // The next piece starts after the last match if that ran over the cut. In the same example
        // it resumes at 4; resuming at 3 would find {3, 5}, which overlaps {2, 4} and is absent
        // from the single search.
        from = std::max(to, stitched.empty() ? 0 : stitched.back().end);
      }
      EXPECT_EQ(stitched, whole) << c.text << " / " << c.query << " piece " << piece;
    }
  }
}

TEST(TextMatches, StepsWrapAndFindTheCurrentMatch) {
  const std::string text = "ab ab ab";
  auto m = find_text_matches(text, "ab", {});
  ASSERT_EQ(m.size(), 3u);
  using Sel = std::optional<std::pair<std::size_t, std::size_t>>;
  // The matches are {0, 2}, {3, 5} and {6, 8}. A selection may be given end first: {5, 3} is the
  // second match, so a step back gives index 0. Stepping past either end wraps round.
  struct Case {
    Sel selection;
    bool backwards;
    std::size_t want;
  } cases[] = {
      {std::nullopt, false, 0}, {std::nullopt, true, 2}, {Sel{{6, 8}}, false, 0},
      {Sel{{0, 2}}, true, 2},   {Sel{{3, 5}}, false, 2}, {Sel{{5, 3}}, true, 0},
      {Sel{{4, 4}}, false, 0}, // an empty selection counts as none
  };
  for (const Case &c : cases)
    EXPECT_EQ(step_match_index(m, c.selection, text, c.backwards), c.want);
  EXPECT_EQ(current_match_index(m, Sel{{5, 3}}, text), 1u);
  // Both ends must agree with a match: {3, 4} lies inside the second one but is not current.
  EXPECT_EQ(current_match_index(m, Sel{{3, 4}}, text), std::nullopt);
  EXPECT_EQ(step_match_index({}, std::nullopt, text, false), std::nullopt);
  // Ends inside a character move back to its start.
  const std::string wide = "\xC3\xA9x";
  EXPECT_EQ(floor_char_boundary(wide, 1), 0u);
  // An offset past the end is brought back to the text's size, here 3.
  EXPECT_EQ(floor_char_boundary(wide, 9), 3u);
}

// The seven-row object of the folding cases: { "a": 1, "b": [1, 2] }.
const char *const seven_rows = "{\n  \"a\": 1,\n  \"b\": [\n    1,\n    2\n  ]\n}";

// The HTML preview drops each tag and reads every '>' as the end of a line.
TEST(HtmlPlainText, TagsGoAndEachClosingBracketEndsALine) {
  // A '>' outside any tag also becomes a line end, and a '<' inside a tag does not open another,
  // so "<a <b>c" gives one newline. A tag left open swallows the rest of the text, and entities
  // stay undecoded.
  struct Case {
    const char *html;
    const char *text;
  } cases[] = {
      {"<p>a</p><p>b</p>", "\na\n\nb\n"},
      {"plain", "plain"},
      {"a > b", "a \n b"},
      {"x<br/>y", "x\ny"},
      {"<b>Hi &amp; bye", "\nHi &amp; bye"},
      {"<script>f()</script>", "\nf()\n"},
      {"text <unclosed tag", "text "},
      {"<a <b>c", "\nc"},
      {"", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(html_to_plain_text(c.html), c.text) << c.html;
}

TEST(VisibleRows, FoldsHideTheirRowsAndSummarise) {
  BodyIndex index = index_body_text(seven_rows);
  // Each fold holds its opening row, its closing row, its number of direct entries and its
  // bracket. The outer object counts 2 keys, without the array's own items.
  ASSERT_EQ(index.folds, (std::vector<BodyFold>{{0, 6, 2, '{'}, {2, 5, 2, '['}}));
  FoldedRows folded;
  VisibleRows all = compute_visible_rows(7, folded, index.folds);
  // With nothing hidden the flag stands in for the runs, which stay empty. Code that reads the
  // runs must test the flag first, or it would see no rows.
  EXPECT_TRUE(all.all);
  EXPECT_TRUE(all.runs.empty());
  EXPECT_EQ(all.size(), 7u);

  folded = {2};
  VisibleRows v = compute_visible_rows(7, folded, index.folds);
  // Folding row 2 hides rows 3 to 5, closing bracket included; the summary puts that bracket back
  // on row 2. The copied text has the bracket too, but not the item count.
  EXPECT_EQ(v.listed(), (std::vector<std::uint32_t>{0, 1, 2, 6}));
  EXPECT_EQ(fold_summary(index.folds[1]), " \u2026 ]  2 items");
  EXPECT_EQ(copy_visible_text(seven_rows, index.row_starts, v, folded, index.folds),
            "{\n  \"a\": 1,\n  \"b\": [ \u2026 ]\n}");

  folded = {0, 2};
  v = compute_visible_rows(7, folded, index.folds);
  // Row 2 is still in the folded set but lies inside the outer fold, so it is hidden and adds no
  // summary of its own.
  EXPECT_EQ(v.listed(), (std::vector<std::uint32_t>{0}));
  EXPECT_EQ(fold_summary(index.folds[0]), " \u2026 }  2 keys");
  EXPECT_EQ(copy_visible_text(seven_rows, index.row_starts, v, folded, index.folds), "{ \u2026 }");
  // A folded row that opens no region hides nothing.
  folded = {1};
  EXPECT_EQ(compute_visible_rows(7, folded, index.folds).size(), 7u);
  EXPECT_EQ(fold_summary({0, 1, 1, '{'}), " \u2026 }  1 key");
  EXPECT_EQ(fold_summary({0, 1, 1, '['}), " \u2026 ]  1 item");
  EXPECT_EQ(fold_summary({0, 1, 0, '['}), " \u2026 ]  0 items");
}

TEST(VisibleRows, RevealUnfoldsOutermostFirst) {
  BodyIndex index = index_body_text(seven_rows);
  FoldedRows folded{0, 2};
  bool changed = false;
  // Row 4 lies in both folds, so both must open. The result is a position among the visible rows,
  // equal to the row number here because nothing stays folded.
  EXPECT_EQ(reveal_row(7, folded, index.folds, 4, changed), 4u);
  EXPECT_TRUE(changed);
  EXPECT_TRUE(folded.empty());
  folded = {2};
  // Rows 0, 1, 2 and 6 are visible, so row 6 is at position 3. The flag was left true by the call
  // before, so this also checks that it is reset.
  EXPECT_EQ(reveal_row(7, folded, index.folds, 6, changed), 3u); // already visible
  EXPECT_FALSE(changed);
  // Rows count from 0, so 7 is one past the last; the folded set must stay as it was.
  EXPECT_EQ(reveal_row(7, folded, index.folds, 7, changed), std::nullopt);
  EXPECT_EQ(folded, FoldedRows{2});
}

TEST(VisibleRows, RowTextsAndCopyVisible) {
  struct Case {
    const char *text;
    std::vector<std::string> rows;
  } cases[] = {
      {"a\nb\nc", {"a", "b", "c"}},
      {"a\nb\n", {"a", "b", ""}},
      {"", {""}},
      {"\n\nabc", {"", "", "abc"}}, // leading empty rows are copied as shown
  };
  for (const Case &c : cases) {
    BodyIndex index = index_body_text(c.text);
    // A newline at the end opens one more, empty row, and an empty text still has one row.
    ASSERT_EQ(index.row_starts.size(), c.rows.size()) << c.text;
    for (std::size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(row_text(c.text, index.row_starts, i), c.rows[i]);
    VisibleRows v = compute_visible_rows(c.rows.size(), {}, index.folds);
    EXPECT_EQ(copy_visible_text(c.text, index.row_starts, v, {}, index.folds), c.text);
  }
  // 2,000 bytes make rows of 512, 512, 512 and 464; a two-byte character on a cut starts the
  // next row.
  std::string line(2000, 'x');
  BodyIndex index = index_body_text(line);
  EXPECT_EQ(index.row_starts, (std::vector<std::uint32_t>{0, 512, 1024, 1536}));
  // The two-byte character fills bytes 511 and 512, so a cut at 512 would split it. The first row
  // therefore ends one byte early.
  std::string wide = std::string(511, 'x') + "\xC3\xA9" + std::string(10, 'y');
  index = index_body_text(wide);
  EXPECT_EQ(index.row_starts, (std::vector<std::uint32_t>{0, 511}));
  // A row's start offset belongs to that row, and the byte before it to the previous one.
  EXPECT_EQ(row_of_offset(index.row_starts, 511), 1u);
  EXPECT_EQ(row_of_offset(index.row_starts, 510), 0u);
}

TEST(VisibleRows, AnEmptyBodyShowsAnEmptyText) {
  ResponseBodyView view;
  format_response_body(view);
  EXPECT_EQ(shown_response_text(view), "");
  ASSERT_EQ(view.row_starts.size(), 1u);
  // The same view is used again: formatting must replace the text and rows left from the empty
  // body.
  view.body = "{\"a\":1}";
  format_response_body(view);
  EXPECT_EQ(shown_response_text(view), "{\n  \"a\": 1\n}");
}

} // namespace
} // namespace selvor
