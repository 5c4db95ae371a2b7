#include "domain/response/body_view.h"
#include "domain/response/json_pretty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace {

using namespace selvor;

TEST(JsonPretty, FormatsStrictJsonKeepingNumbersAndOrder) {
  struct Case {
    std::string in;
    std::optional<std::string> out;
  };
  const Case cases[] = {
      {R"({"b":1.50,"a":[1E+300,-0,{}],"c":[]})",
       "{\n  \"b\": 1.50,\n  \"a\": [\n    1E+300,\n    -0,\n    {}\n  ],\n  \"c\": []\n}"},
      {"  [true,null,\"x\\u00e9\\n\"]  ", "[\n  true,\n  null,\n  \"x\u00e9\\n\"\n]"},
      {R"({"dup":1,"dup":2})", "{\n  \"dup\": 1,\n  \"dup\": 2\n}"},
      {"12345678901234567890123", "12345678901234567890123"},
      {"{\"a\":1,}", std::nullopt},
      {"[1] [2]", std::nullopt},
      {"{'a':1}", std::nullopt},
      {"", std::nullopt},
      {std::string("[1]\0", 4), std::nullopt},
      {"\"\xff\"", std::nullopt},
      // Escapes are written back as a decoded text would be escaped.
      {R"(["\u0041\u0022\u005c\u000a\u001f\u00E9\ud83d\ude00"])",
       "[\n  \"A\\\"\\\\\\n\\u001F\u00e9\U0001F600\"\n]"},
      // Half a surrogate pair is no character: the text is shown as it came.
      {R"(["\ud83d"])", std::nullopt},
      {R"(["\udc00"])", std::nullopt},
      {R"(["\ud83d\u0041"])", std::nullopt},
      // Numbers a double cannot hold keep their text exactly.
      {"[1e308,1.0e309,0.001e310]", "[\n  1e308,\n  1.0e309,\n  0.001e310\n]"},
      {"{\"big\":[1E+400,-1e99999,0.5e-400]}",
       "{\n  \"big\": [\n    1E+400,\n    -1e99999,\n    0.5e-400\n  ]\n}"},
      {"1e309", "1e309"},
      {"[-1" + std::string(400, '0') + "]", "[\n  -1" + std::string(400, '0') + "\n]"},
      {"[01]", std::nullopt},
      {"[1.]", std::nullopt},
      {"[-]", std::nullopt},
      {"[\"a\tb\"]", std::nullopt},
      {"{\"a\" 1}", std::nullopt},
      {"[1,]", std::nullopt},
      {"[1}", std::nullopt},
      {"tru", std::nullopt},
      // Leading byte-order marks are dropped, then the white space around the text.
      {"\xEF\xBB\xBF\xEF\xBB\xBF  {\"a\":1} ", "{\n  \"a\": 1\n}"},
      {"\xEF\xBB\xBF  ", std::nullopt},
      {"[\xEF\xBB\xBF"
       "1]",
       std::nullopt},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.in));
    const auto out = pretty_print_json(c.in);
    ASSERT_EQ(out.has_value(), c.out.has_value());
    if (out) {
      EXPECT_EQ(*out, *c.out);
    }
  }
  // Short items grow to more than twice their size: the text runs past its first buffer.
  std::string items = "[", want = "[\n";
  for (int i = 0; i < 3000; ++i) {
    items += std::to_string(i % 10) + (i < 2999 ? "," : "]");
    want += "  " + std::to_string(i % 10) + (i < 2999 ? ",\n" : "\n]");
  }
  EXPECT_EQ(pretty_print_json(items), want);
  // Nesting past the limit is not formatted (a small body would become gigabytes of indent).
  EXPECT_TRUE(pretty_print_json(std::string(128, '[') + std::string(128, ']')));
  EXPECT_FALSE(pretty_print_json(std::string(129, '[') + std::string(129, ']')));
  EXPECT_FALSE(pretty_print_json(std::string(60000, '[') + std::string(60000, ']')));
}

TEST(ResponseBody, DisplayNeverChangesTheBody) {
  struct Case {
    std::string body;
    std::string display;
    bool display_is_body;
  };
  const std::string bom = "\xEF\xBB\xBF";
  const Case cases[] = {
      {"", "(empty body)", false},
      {"{\"a\":1}", "{\n  \"a\": 1\n}", false},
      {bom + bom + "[1]", "[\n  1\n]", false},
      {bom + "not json", "not json", false},
      {"plain text", "plain text", true},
      {"{\n  \"a\": 1\n}", "{\n  \"a\": 1\n}", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.body);
    ResponseBodyView view;
    view.body = c.body;
    view.raw = c.body;
    format_response_body(view);
    EXPECT_EQ(view.display_text(), c.display);
    EXPECT_EQ(view.display == nullptr, c.display_is_body);
    EXPECT_EQ(view.body, c.body);
    EXPECT_EQ(view.raw, c.body);
    EXPECT_FALSE(view.row_starts.empty());
    EXPECT_NE(view.version, 0u);
  }
}

TEST(ResponseBody, SizeLimitOfFormatting) {
  const auto json_of_size = [](std::size_t n) {
    std::string s = "[\"" + std::string(n - 4, 'x') + "\"]";
    return s;
  };
  ResponseBodyView at_limit;
  at_limit.body = json_of_size(max_formatted_body_bytes);
  format_response_body(at_limit);
  EXPECT_TRUE(at_limit.display != nullptr);
  ResponseBodyView over;
  over.body = json_of_size(max_formatted_body_bytes + 1);
  format_response_body(over);
  EXPECT_TRUE(over.display == nullptr);
  const auto first = over.version;
  format_response_body(over);
  EXPECT_GT(over.version, first);
}

TEST(BodyRows, LinesAndLongLines) {
  using Rows = std::vector<std::uint32_t>;
  EXPECT_EQ(index_body_text("").row_starts, Rows{0});
  EXPECT_EQ(index_body_text("a\nb\n").row_starts, (Rows{0, 2, 4}));
  EXPECT_EQ(index_body_text("a\r\nb").row_starts, (Rows{0, 3}));
  EXPECT_EQ(index_body_text(std::string(1300, 'a')).row_starts, (Rows{0, 512, 1024}));
  // Offset 512 inside a two-byte character: the row ends before it.
  const std::string wide = std::string(511, 'a') + "\u00e9" + std::string(100, 'b');
  EXPECT_EQ(index_body_text(wide).row_starts, (Rows{0, 511}));

  Rows rows;
  row_starts_from(rows, "ab\ncd", 0);
  std::string grown = "ab\ncdef\ng";
  extend_row_starts(rows, grown);
  EXPECT_EQ(rows, (Rows{0, 3, 8}));
  Rows stale = {0, 50};
  extend_row_starts(stale, "x\ny");
  EXPECT_EQ(stale, (Rows{0, 2}));
}

TEST(BodyRows, FoldsCountDirectMembers) {
  const std::string text = "{\n  \"a\": 1,\n  \"b\": {\n    \"x\": 1,\n    \"y\": 2\n  },\n"
                           "\n  \"c\": [\n  ]\n}";
  const auto index = index_body_text(text);
  const std::vector<BodyFold> expected = {{0, 9, 3, '{'}, {2, 5, 2, '{'}, {7, 8, 0, '['}};
  EXPECT_EQ(index.folds, expected);
  const auto else_row = index_body_text("if {\n  x\n} else {\n  y\n}");
  EXPECT_EQ(else_row.folds, (std::vector<BodyFold>{{0, 2, 1, '{'}}));
  EXPECT_TRUE(index_body_text("[\n  [\n").folds.empty());
}

// A text of many megabytes is indexed in pieces: folds that open in one piece and close in a
// later one, and the items counted between, come out as from one pass.
TEST(BodyRows, FoldsAcrossTheRunsOfALargeText) {
  constexpr std::uint32_t items = 300000; // about 12 MB: more than one piece
  std::string text = "[\n";
  for (std::uint32_t i = 0; i < items; ++i)
    text.append(i ? ",\n" : "").append("  {\n    \"a\": [\n      1\n    ]\n  }");
  for (const bool closed : {true, false}) {
    SCOPED_TRACE(closed ? "closed" : "never closed");
    const auto index = index_body_text(closed ? text + "\n]" : text);
    ASSERT_EQ(index.row_starts.size(), 5 * items + (closed ? 2 : 1));
    EXPECT_EQ(index.row_starts[5 * items], text.rfind('\n') + 1);
    ASSERT_EQ(index.folds.size(), 2 * items + (closed ? 1 : 0));
    std::size_t f = 0;
    if (closed) {
      EXPECT_EQ(index.folds[f++], (BodyFold{0, 5 * items + 1, items, '['}));
    }
    for (std::uint32_t i = 0; i < items; ++i) {
      const std::uint32_t row = 1 + 5 * i;
      ASSERT_EQ(index.folds[f++], (BodyFold{row, row + 4, 1, '{'})) << i;
      ASSERT_EQ(index.folds[f++], (BodyFold{row + 1, row + 3, 1, '['})) << i;
    }
  }
}

// A line of long rows cut before characters of two and four bytes.
const std::string long_wide = std::string(511, 'a') + "\u00e9" + std::string(600, 'b') +
                              "\U0001F600" + std::string(509, 'c') + "\U0001F600";

// Texts whose rows are hard to settle before the text ends.
struct StreamedText {
  const char *name;
  std::string text;
};
std::vector<StreamedText> streamed_texts() {
  return {
      {"empty", ""},
      {"lines with a trailing break", "a\nbc\n\n"},
      {"CRLF lines without one", "one\r\ntwo\r\nthree"},
      {"folds, one never closed", "{\n  \"a\": [\n    1,\n    2\n  ],\n  \"b\": {\n"},
      {"one line cut before characters", long_wide},
      {"a line of one character", std::string(1500, 'x') + "\n"},
      // No boundary inside 512 bytes: the rest of the line is one row.
      {"continuation bytes only", "ab" + std::string(1200, '\x80') + "\ncd"},
      {"long rows inside folds", "[\n  \"" + long_wide + "\",\n  [\n" + long_wide + "\n  ]\n]"},
      // The row's cut goes back three bytes: a text that ends inside the character has the
      // first row longer than the whole text's.
      {"a character of four bytes across a row's end",
       std::string(509, 'a') + "\U0001F600" + std::string(600, 'b')},
      {"short lines after a long one", long_wide + "\r\n" + std::string(700, 'd') + "\na\n\nb"},
  };
}

// A streamed body is indexed as its pieces land: wherever the pieces end (inside a CRLF, a
// character or a long row's cut, empty pieces, one byte at a time), the index must be the one
// of the whole text.
TEST(BodyRows, AnIndexGrownPieceByPieceIsTheWholeTextsIndex) {
  const auto cases = streamed_texts();
  const auto expect_index = [](const BodyIndex &got, const BodyIndex &want, const char *how) {
    EXPECT_EQ(got.row_starts, want.row_starts) << how;
    EXPECT_EQ(got.folds, want.folds) << how;
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string_view text = c.text;
    const BodyIndex whole = index_body_text(text);
    // Two pieces, cut at each byte.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      GrowingIndex grown(text.size());
      grown.grow(text.substr(0, cut));
      grown.grow(text.substr(0, cut)); // an empty piece
      const BodyIndex got = std::move(grown).finish(text);
      ASSERT_EQ(got.row_starts, whole.row_starts) << "cut at " << cut;
      ASSERT_EQ(got.folds, whole.folds) << "cut at " << cut;
    }
    GrowingIndex bytewise;
    for (std::size_t n = 0; n <= text.size(); ++n)
      bytewise.grow(text.substr(0, n));
    expect_index(std::move(bytewise).finish(text), whole, "a byte at a time");
    GrowingIndex at_once;
    expect_index(std::move(at_once).finish(text), whole, "no piece before the end");
  }

  // A text long enough to be indexed whole in runs on several threads, grown in uneven pieces.
  std::string large = "[\n";
  while (large.size() < (std::size_t{20} << 20))
    large.append("  {\n    \"a\": [\n      \"\u00e9\u00e9\"\n    ]\n  },\r\n");
  large.append(long_wide).append("\n]");
  GrowingIndex grown(large.size());
  for (std::size_t n = 0; n < large.size(); n += 65521)
    grown.grow(std::string_view(large).substr(0, n));
  expect_index(std::move(grown).finish(large), index_body_text(large), "in runs");
}

// The view of a streamed body takes its rows from the index grown behind the transfer: at
// every byte it reaches (inside a CRLF, a character or a line), with the index behind it,
// level with it or ahead of it, its rows must be the ones the text it shows has on its own.
TEST(BodyRows, AViewTakesTheRowsOfWhatItShowsFromAGrowingIndex) {
  using Rows = std::vector<std::uint32_t>;
  for (const auto &c : streamed_texts()) {
    SCOPED_TRACE(c.name);
    const std::string_view text = c.text;
    // How many bytes the index has read beyond the view.
    for (const long lead : {-700L, -1L, 0L, 1L, 3L, 600L, 5000L}) {
      SCOPED_TRACE("index ahead by " + std::to_string(lead));
      GrowingIndex index(text.size());
      Rows rows; // the view's, grown tick by tick
      for (std::size_t shown = 0; shown <= text.size(); ++shown) {
        const long read =
            std::clamp(static_cast<long>(shown) + lead, 0L, static_cast<long>(text.size()));
        index.grow(text.substr(0, static_cast<std::size_t>(read)));
        const std::string_view prefix = text.substr(0, shown);
        Rows want;
        row_starts_from(want, prefix, 0);
        index.extend_rows(rows, prefix);
        ASSERT_EQ(rows, want) << "the view at " << shown << ", the index at " << read;
        Rows late; // a view that starts here
        index.extend_rows(late, prefix);
        ASSERT_EQ(late, want) << "a new view at " << shown << ", the index at " << read;
      }
    }
  }
}

TEST(ResponseBody, ReceivedBytesKeepTheRawFormOnlyWhenCleaningChangedThemOrForImages) {
  struct Case {
    std::string bytes;
    bool image;
    std::string body;
    std::optional<std::string> raw;
  } cases[] = {
      {"{\"a\":\"\xC3\xA9\"}", false, "{\"a\":\"\xC3\xA9\"}", std::nullopt},
      {"ab\xFF", false, "ab\xEF\xBF\xBD", "ab\xFF"},
      {"GIF89a", true, "GIF89a", "GIF89a"},
      {"\x89PNG", true, "\xEF\xBF\xBDPNG", "\x89PNG"},
      {"", false, "", std::nullopt},
  };
  for (const auto &c : cases) {
    ResponseBodyView view;
    view.raw = "left over";
    take_received_bytes(view, c.bytes, c.image);
    EXPECT_EQ(view.body, c.body) << c.bytes;
    EXPECT_EQ(view.raw, c.raw) << c.bytes;
  }
}

// One body held by the tab, its light copy and a script run: a holder that grows or rewrites
// its body must never change the bytes another holds, and the only holder must not pay a copy.
TEST(SharedBody, CopiesShareOneBlockAndTakingNeverChangesAnotherHoldersBytes) {
  SharedBody body(std::string(1u << 20, 'a'));
  SharedBody light = body;
  EXPECT_TRUE(light.same_block(body));
  EXPECT_EQ(light.data(), body.data());

  std::string grown = body.take();
  grown += "more";
  EXPECT_TRUE(body.empty());
  EXPECT_EQ(light.size(), 1u << 20);
  EXPECT_EQ(light.view().find('m'), std::string_view::npos);

  const char *bytes = light.data();
  std::string moved = light.take();
  EXPECT_EQ(moved.data(), bytes) << "the only holder's bytes are moved, not copied";

  // A body that streams in keeps the room reserved for it.
  std::string room;
  room.reserve(1u << 16);
  SharedBody streaming(std::move(room));
  EXPECT_GE(streaming.take().capacity(), 1u << 16);

  ResponseBodyView image;
  take_received_bytes(image, "GIF89a", true);
  ASSERT_TRUE(image.raw);
  EXPECT_TRUE(image.raw->same_block(image.body)) << "a picture's bytes are held once";
}

TEST(ResponseBody, ImageMediaTypeFromFirstContentType) {
  EXPECT_FALSE(is_image_media_type({{"Content-Type", "text/html"}, {"content-type", "image/png"}}));
  EXPECT_TRUE(is_image_media_type({{"X", "y"}, {"CONTENT-TYPE", " IMAGE/PNG"}}));
  EXPECT_FALSE(is_image_media_type({}));
}

} // namespace

namespace {

TEST(JsonPretty, EscapesOnlyWhatJsonNeeds) {
  // Long strings take the eight-byte path; every escape lands where it belongs.
  const std::string in = R"(["abcdefgh\"ijklmnop\\qrstuvwx\u0001yz\t\u00e9\/end-of-a-longer-run"])";
  EXPECT_EQ(selvor::pretty_print_json(in),
            "[\n  \"abcdefgh\\\"ijklmnop\\\\qrstuvwx\\u0001yz\\t\u00e9/end-of-a-longer-run\"\n]");
}

} // namespace
