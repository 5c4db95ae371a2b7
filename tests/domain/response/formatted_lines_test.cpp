#include "domain/response/body_view.h"
#include "domain/response/json_pretty.h"
#include "domain/response/text_matches.h"
#include "domain/response/visible_rows.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>

namespace {

using namespace selvor;

// A large JSON body kept as lines must show, fold and measure exactly as its formatted text
// written out whole would; the body stays as received.
void expect_lines_match_whole_text(const std::string &body) {
  const auto pretty = pretty_print_json(body);
  auto formatted = format_large_json(body);
  ASSERT_EQ(formatted.has_value(), pretty.has_value());
  if (!pretty)
    return;
  const BodyIndex whole = index_body_text(*pretty);
  ResponseBodyView view;
  view.body = body;
  const bool as_lines = formatted->lines != nullptr;
  set_formatted_body(view, std::move(*formatted));
  ASSERT_TRUE(view.formatted());
  EXPECT_EQ(view.row_starts, whole.row_starts);
  EXPECT_EQ(view.folds, whole.folds);
  EXPECT_EQ(display_size(view), pretty->size());
  EXPECT_EQ(shown_response_size(view), pretty->size());
  std::string scratch;
  for (std::size_t row = 0; row < whole.row_starts.size(); ++row) {
    ASSERT_EQ(shown_row(view, row, scratch), row_text(*pretty, whole.row_starts, row))
        << "row " << row << (as_lines ? " (lines)" : " (text)");
    ASSERT_EQ(shown_row_range(view, row), row_range(*pretty, whole.row_starts, row));
  }
  EXPECT_EQ(shown_row(view, whole.row_starts.size(), scratch), "");
  // Any range of it, ends moved back to character boundaries, as cut from the whole text.
  std::mt19937 random(static_cast<unsigned>(body.size()));
  for (int k = 0; k < 40; ++k) {
    std::size_t from = random() % (pretty->size() + 2), to = random() % (pretty->size() + 2);
    if (k < 4)
      from = 0, to = k < 2 ? pretty->size() : from + 1;
    const std::size_t a = floor_char_boundary(*pretty, from);
    const std::size_t b = floor_char_boundary(*pretty, to);
    ASSERT_EQ(shown_text_range(view, from, to), a < b ? pretty->substr(a, b - a) : "")
        << from << ".." << to;
  }
  // Read whole (a search, a copy), the text is the formatted one; the body is untouched.
  EXPECT_EQ(view.display_text(), *pretty);
  EXPECT_EQ(view.body, body);
}

TEST(FormattedLines, RowsFoldsAndTextAreThoseOfTheWholeFormattedText) {
  const std::string long_string(3000, 'x');
  const std::string very_long(70000, 'y'); // past what is written out per row: kept whole
  const std::string cases[] = {
      R"({"b":1.50,"a":[1E+300,-0,{}],"c":[]})",
      "  [true,null,\"x\\u00e9\\n\"]  ",
      R"(["\u0041\u0022\u005c\u000a\u001f\u00E9\ud83d\ude00","\/"])",
      "12345678901234567890123",
      "\"alone\"",
      "[ { } , [ ] , { \"a\" : [ { \"b\" : { } } ] } ]",
      "{\"k\":\"" + long_string + "\",\"n\":[\"" + long_string + "\\u00e9\\n\"]}",
      "[\"" + std::string(1000, '\xc3') + "\"]", // not UTF-8: not formatted
      "[\"" +
          [] {
            std::string s;
            for (int i = 0; i < 700; ++i)
              s += "\xc3\xa9";
            return s;
          }() +
          "\"]",
      "{\"big\":\"" + very_long + "\",\"after\":{\"x\":1}}",
      "{\"a\":1,}",
      "[1] [2]",
      "",
      std::string(128, '[') + std::string(128, ']'),
      std::string(129, '[') + std::string(129, ']'),
      "[\"ends with {\",\"[\",{\"x\":\"}\"}]",
      // Rows a long way into the body, and lines of several rows across every 64th row.
      [] {
        std::string s = "[";
        for (int i = 0; i < 300; ++i)
          s += (i ? "," : "") + std::to_string(i * 7919);
        for (int i = 0; i < 40; ++i)
          s += ",\"" + std::string(static_cast<std::size_t>(1500 + 37 * i), 'q') + "\"";
        return s + "]";
      }(),
      // Blanks between values, as far as a row's source can step from the one before and past.
      [] {
        std::string s = "[";
        for (const std::size_t blanks : {65530, 65532, 65533, 65534, 65535, 70000})
          s += "1," + std::string(blanks, ' ');
        return s + "2]";
      }(),
      "[1,2," + std::string(65533, ' ') + "3,{\"a\":[4]}]",
      "[1,2," + std::string(65534, '\n') + "3,{\"a\":[4]}]",
  };
  for (const auto &body : cases) {
    SCOPED_TRACE(body.substr(0, 80));
    expect_lines_match_whole_text(body);
  }
  // Short lines are kept as lines; a line too long to write out per row keeps the text whole.
  EXPECT_TRUE(format_large_json(cases[0])->lines);
  EXPECT_FALSE(format_large_json(cases[0])->text);
  EXPECT_TRUE(format_large_json(cases[9])->text);
}

TEST(FormattedLines, MatchTheWholeTextOnRandomDocumentsAndTheSharedFixtures) {
  std::mt19937 random(43);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char *const scalars[] = {"0",    "-1.5e3",    "true",           "false",          "null",
                                 "\"\"", "\"a\\tb\"", "\"\\u00e9\\/\"", "\"caf\xc3\xa9\""};
  std::function<std::string(int)> value = [&](int depth) -> std::string {
    const int kind = depth > 5 ? 0 : pick(4);
    const std::string space = pick(3) == 0 ? " \n\t" : "";
    if (kind == 0)
      return pick(20) == 0 ? "\"" + std::string(static_cast<std::size_t>(pick(1500)), 'z') + "\""
                           : scalars[pick(9)];
    const bool object = kind == 1;
    std::string out = object ? "{" : "[";
    const int n = pick(5);
    for (int i = 0; i < n; ++i) {
      out += (i ? "," : "") + space;
      if (object)
        out += "\"k" + std::to_string(i) + "\"" + space + ":";
      out += space + value(depth + 1);
    }
    return out + space + (object ? "}" : "]");
  };
  for (int i = 0; i < 300; ++i) {
    std::string body = value(0);
    if (i % 10 == 9 && !body.empty())
      body.erase(static_cast<std::size_t>(pick(static_cast<int>(body.size()))), 1); // mutated
    SCOPED_TRACE(body.substr(0, 120));
    expect_lines_match_whole_text(body);
  }
  for (const auto &entry :
       std::filesystem::recursive_directory_iterator(SELVOR_SHARED_FIXTURES_DIR)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json")
      continue;
    SCOPED_TRACE(entry.path().string());
    expect_lines_match_whole_text(support::read_text_file(entry.path()));
  }
}

} // namespace
