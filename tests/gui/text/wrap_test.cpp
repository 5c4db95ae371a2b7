// Where wrapped text is cut into rows.
#include "gui/qt/qt_text_system.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

using namespace gui;

namespace {

bool word_byte(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Code has no spaces to break at: its rows end after punctuation, never inside a word, at
// every width; a word longer than the line is still cut to fit.
TEST(TextWrap, CodeIsCutBetweenWordsAndALongWordStillBreaks) {
  QtTextSystem ts;
  const std::string code = "pm.expect(pm.response.json()).to.be.an(\"object\")";
  TextRun run{code.size(), Font{"Inter", FontWeight::normal, FontStyle::normal}, black(), {}, false,
              false};
  for (float width = 40; width <= 320; width += 7) {
    SCOPED_TRACE(width);
    TextParams p;
    p.font_size = 13.5f;
    p.line_height = 23;
    p.wrap_width = width;
    auto l = ts.layout(code, {run}, p);
    const auto &rows = l->rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().start, 0u);
    EXPECT_EQ(rows.back().end, code.size());
    for (std::size_t i = 1; i < rows.size(); ++i) {
      const std::size_t at = rows[i].start;
      EXPECT_EQ(at, rows[i - 1].end) << "no text is lost between rows";
      bool only_word = true; // a word wider than the line: cutting it is all that is left
      for (std::size_t b = rows[i - 1].start; b < at; ++b)
        only_word = only_word && word_byte(code[b]);
      EXPECT_FALSE(word_byte(code[at - 1]) && word_byte(code[at]) && !only_word)
          << "row " << i << " starts inside a word: \"" << code.substr(rows[i - 1].start) << "\"";
      // With room for a few words, a quote or bracket stays with the word it opens and the
      // one it closes: no row ends with `an("` nor starts with `");`.
      if (width >= 100) {
        EXPECT_FALSE(std::string("([{\"").find(code[at - 1]) != std::string::npos ||
                     std::string(")]}\",.").find(code[at]) != std::string::npos)
            << "row " << i << " splits \"" << code.substr(at - 1, 2) << "\"";
      }
    }
  }
  const std::string word = "abcdefghijklmnopqrstuvwxyz";
  run.len = word.size();
  TextParams p;
  p.font_size = 13.5f;
  p.line_height = 23;
  p.wrap_width = 40;
  EXPECT_GT(ts.layout(word, {run}, p)->rows().size(), 2u);
}

// A script's `${name}` and a template's `{{name}}` read as one word: no row ends inside one
// (nor between its `$` and `{`) while the row could end before it.
TEST(TextWrap, PlaceholdersStayOnOneRow) {
  QtTextSystem ts;
  for (const std::string code :
       {"pm.environment.set(\"url\", `${baseUrl}/users/${userId}/orders?limit=${limit}`);",
        "const greeting = `Hello ${user.firstName} ${user.lastName}, welcome back`;",
        "url: {{baseUrl}}/api/{{version}}/items/{{itemId}}?expand={{expand}}"}) {
    // The placeholders' spans, `$`/`{{` to the closing brace.
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (std::size_t at = 0; at + 1 < code.size(); ++at) {
      const bool dollar = code.compare(at, 2, "${") == 0, doubled = code.compare(at, 2, "{{") == 0;
      if (!dollar && !doubled)
        continue;
      const std::size_t close = code.find(doubled ? "}}" : "}", at);
      spans.emplace_back(at, close + (doubled ? 2 : 1));
      at = close;
    }
    TextRun run{code.size(), Font{"JetBrains Mono", FontWeight::normal, FontStyle::normal},
                black(),     {},
                false,       false};
    for (float width = 60; width <= 420; width += 9) {
      SCOPED_TRACE(code + " at " + std::to_string(width));
      TextParams p;
      p.font_size = 13;
      p.line_height = 23;
      p.wrap_width = width;
      const auto &rows = ts.layout(code, {run}, p)->rows();
      for (std::size_t i = 1; i < rows.size(); ++i)
        for (auto [from, to] : spans)
          // A placeholder that begins its row and is wider than it can only be cut.
          EXPECT_FALSE(rows[i].start > from && rows[i].start < to && rows[i - 1].start < from)
              << "row " << i << " starts inside \"" << code.substr(from, to - from) << "\": \""
              << code.substr(rows[i].start) << "\"";
    }
  }
}

} // namespace
