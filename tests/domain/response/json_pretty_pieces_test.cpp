// A large text is cut into pieces formatted on several threads. Whatever the cuts, the result
// must be the one-thread result byte for byte, and a text that is not JSON must still be none.
#include "domain/response/body_view.h"
#include "domain/response/json_pretty.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string nested(int depth, std::string_view inner) {
  return std::string(static_cast<std::size_t>(depth), '[') + std::string(inner) +
         std::string(static_cast<std::size_t>(depth), ']');
}

// Texts whose commas, quotes and escapes fall on every byte of a scan block, so that a cut is
// tried inside strings, after escaped quotes and across runs of backslashes.
std::vector<std::string> shifted_escapes() {
  std::vector<std::string> texts;
  for (const std::string_view tail : {R"(\")", R"(\\)", R"(\\\")", R"(\\\\)", R"(\u00e9,\n)"}) {
    std::string text = "[";
    for (std::size_t pad = 0; pad < 140; ++pad)
      text += (pad ? "," : "") + std::string("\"") + std::string(pad, 'x') + std::string(tail) +
              ",[]\",{\"k,\":[" + std::to_string(pad) + ",\"]\"]}";
    texts.push_back(text + "]");
  }
  return texts;
}

std::vector<std::string> tricky_texts() {
  std::vector<std::string> texts = shifted_escapes();
  std::string many_short = "[";
  for (int i = 0; i < 5000; ++i)
    many_short += i ? ",1" : "1";
  texts.push_back(many_short + "]");
  std::string empties = "{";
  for (int i = 0; i < 3000; ++i)
    empties += (i ? ",\"" : "\"") + std::to_string(i) + "\":" + (i % 2 ? "[ ]" : "{}");
  texts.push_back(empties + "}");
  std::string unicode = "[";
  for (int i = 0; i < 2000; ++i)
    unicode += std::string(i ? "," : "") + "\"é€😀\\ud83d\\ude00\\u0001\\/\", -1.5e+3, true";
  texts.push_back(unicode + "]");
  texts.push_back("[\"" + std::string(300000, 'a') + "\",\"" + std::string(70000, ',') + "\"]");
  texts.push_back(nested(128, "1,2,3,[4,5],{\"a\":[6,7]}"));
  texts.push_back("  \r\n\t[ 1 ,\n 2 , { \"a\" : [ ] , \"b\" : null } , 3 ]  \n");
  // Not JSON: the pieces must find the fault the one thread finds, wherever it lies.
  std::string spaced = "[";
  for (int i = 0; i < 4000; ++i)
    spaced += i ? ", [1, \"two\"]" : "[1, \"two\"]";
  for (const std::string_view fault :
       {"]", "]]", ",", "\\", "\"", "[", "}", ",1]x", "\x01", "\"\\q\"]", "\"\\ud800\"]", "01]"})
    for (const std::size_t at : {std::size_t{1}, spaced.size() / 2, spaced.size()})
      texts.push_back(spaced.substr(0, at) + std::string(fault) + spaced.substr(at) + "]");
  texts.push_back(spaced + "]" + spaced + "]");
  texts.push_back(nested(129, "1,2"));
  // Blanks after commas, some as far as a row's source can step from the row before and some
  // past it, wherever the cuts fall.
  std::string blanks = "[";
  for (int i = 0; i < 3000; ++i) {
    const std::string far(65525 + static_cast<std::size_t>(i / 250), ' ');
    if (i > 0)
      blanks += i % 500 == 100 ? "," + far : ",";
    blanks += "{\"n\":" + std::to_string(i) + ",\"s\":[true]}";
    if (i % 500 == 250)
      blanks += far;
  }
  texts.push_back(blanks + "]");
  texts.push_back(blanks + "," + std::string(65600, ' ') + "0]");
  return texts;
}

std::vector<std::string> all_texts() {
  std::vector<std::string> texts = tricky_texts();
  for (const auto &entry : fs::recursive_directory_iterator(SELVOR_SHARED_FIXTURES_DIR))
    if (entry.is_regular_file() && entry.path().extension() == ".json")
      texts.push_back(support::read_text_file(entry.path()));
  return texts;
}

bool count_line(void *lines, std::size_t, int, std::string_view) {
  ++*static_cast<std::size_t *>(lines);
  return true;
}

TEST(JsonPrettyPieces, WritesTheOneThreadTextWhateverTheCuts) {
  const std::vector<std::string> texts = all_texts();
  std::size_t formatted = 0, refused = 0;
  for (const std::string &text : texts) {
    const auto whole = selvor::pretty_print_json_in_pieces(text, 1);
    (whole ? formatted : refused)++;
    // A text that formats is formatted in the pieces it was cut into, none going back to the
    // one-thread road; each line is met once.
    if (whole && text.size() > 4096) {
      const auto cuts = selvor::cut_json_text(text, 7);
      ASSERT_FALSE(cuts.empty()) << text.substr(0, 120);
      std::size_t lines = 0;
      for (std::size_t part = 0; part <= cuts.size(); ++part)
        ASSERT_TRUE(selvor::for_each_pretty_json_line_of_part(text, cuts, part, count_line, &lines))
            << part << " of " << text.substr(0, 120);
      EXPECT_EQ(lines,
                static_cast<std::size_t>(std::count(whole->begin(), whole->end(), '\n')) + 1);
    }
    for (const std::size_t pieces : {2, 3, 7, 16, 200}) {
      const auto cut = selvor::pretty_print_json_in_pieces(text, pieces);
      ASSERT_EQ(cut.has_value(), whole.has_value())
          << pieces << " pieces of " << text.substr(0, 120);
      if (whole) {
        ASSERT_TRUE(*cut == *whole) << pieces << " pieces of " << text.substr(0, 120);
      }
    }
  }
  // Both kinds are really met: the faults above are faults, the rest formats.
  EXPECT_GT(formatted, 20u);
  EXPECT_GT(refused, 30u);
}

// Pieces of many megabytes move down behind one another a stretch at a time, the pages read
// handed back as they go, some before the end of the result: a later stretch is then moved onto
// pages given back. Items of several sizes make the rooms' unwritten ends differ piece to piece.
TEST(JsonPrettyPieces, LargePiecesMovedOntoPagesHandedBackKeepEveryByte) {
  std::string text = "[";
  for (int i = 0; text.size() < (std::size_t{40} << 20); ++i)
    text += std::string(i ? "," : "") + "{\"id\":" + std::to_string(i) + ",\"tags\":[\"" +
            std::string(static_cast<std::size_t>(i % 97), 'x') + "\",1,2]," +
            (i % 3 ? "\"n\":null}" : "\"deep\":{\"a\":[[true],{\"b\":-1.5e3}]}}");
  text += "]";
  const auto whole = selvor::pretty_print_json_in_pieces(text, 1);
  ASSERT_TRUE(whole);
  for (const std::size_t pieces : {3, 8}) {
    const auto cut = selvor::pretty_print_json_in_pieces(text, pieces);
    ASSERT_TRUE(cut) << pieces;
    ASSERT_EQ(cut->size(), whole->size()) << pieces;
    EXPECT_TRUE(*cut == *whole) << pieces;
  }
}

// Kept as lines, a body formatted in parts has the rows, lines and folds of one formatted whole.
TEST(JsonPrettyPieces, LinesInPartsAreTheLinesOfOnePass) {
  for (const std::string &text : all_texts()) {
    const auto one = selvor::format_large_json(text, 1);
    for (const std::size_t parts : {2, 5, 16}) {
      const auto cut = selvor::format_large_json(text, parts);
      ASSERT_EQ(cut.has_value(), one.has_value()) << parts << " parts of " << text.substr(0, 120);
      if (!one)
        continue;
      ASSERT_EQ(cut->lines != nullptr, one->lines != nullptr);
      EXPECT_EQ(cut->index.row_starts, one->index.row_starts);
      EXPECT_EQ(cut->index.folds, one->index.folds);
      if (one->lines) {
        ASSERT_EQ(cut->lines->rows(), one->lines->rows());
        for (std::size_t row = 0; row < one->lines->rows(); ++row) {
          ASSERT_EQ(cut->lines->source(row), one->lines->source(row)) << "row " << row;
          ASSERT_EQ(cut->lines->depth(row), one->lines->depth(row)) << "row " << row;
          ASSERT_EQ(cut->lines->continues(row), one->lines->continues(row)) << "row " << row;
        }
        EXPECT_EQ(cut->lines->size, one->lines->size);
      } else {
        EXPECT_EQ(*cut->text, *one->text);
      }
    }
  }
}

} // namespace
