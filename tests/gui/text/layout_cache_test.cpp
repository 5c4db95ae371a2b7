#include "gui/qt/qt_text_system.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace gui;

namespace {

std::vector<TextRun> one_run(std::string_view text, Hsla color = black(),
                             FontWeight weight = FontWeight::normal) {
  return {TextRun{text.size(), Font{"Inter", weight, FontStyle::normal}, color, {}, false, false}};
}

// A layout kept across frames must be the one its text, look and width would make now: every
// input that changes the shape or the colour drawn gives a layout of its own.
TEST(TextLayoutCache, EveryChangeOfTextLookOrWidthGivesItsOwnLayout) {
  QtTextSystem text;
  const TextParams plain{};
  const auto first = text.layout("Send request", one_run("Send request"), plain);
  for (int frame = 0; frame < 10; ++frame)
    text.end_frame();
  EXPECT_EQ(text.layout("Send request", one_run("Send request"), plain), first)
      << "the same text, look and width is reused after ten frames without it";

  TextParams wrapped = plain;
  wrapped.wrap_width = 30;
  TextParams larger = plain;
  larger.font_size = 20;
  TextParams right = plain;
  right.align = TextAlign::right;
  right.align_width = 200;
  struct Case {
    const char *what;
    std::string text;
    std::vector<TextRun> runs;
    TextParams params;
  } cases[] = {
      {"one letter changed", "Send requesT", one_run("Send requesT"), plain},
      {"a colour changed", "Send request", one_run("Send request", rgb(0xff0000)), plain},
      {"a weight changed", "Send request", one_run("Send request", black(), FontWeight::bold),
       plain},
      {"a wrap width", "Send request", one_run("Send request"), wrapped},
      {"a font size", "Send request", one_run("Send request"), larger},
      {"right-aligned", "Send request", one_run("Send request"), right},
  };
  for (auto &c : cases) {
    const auto l = text.layout(c.text, c.runs, c.params);
    EXPECT_NE(l, first) << c.what;
    EXPECT_EQ(l->text(), c.text) << c.what;
    EXPECT_EQ(l->runs(), c.runs) << c.what;
    EXPECT_EQ(l->font_size(), c.params.font_size) << c.what;
  }
  EXPECT_GT(text.layout("Send request", one_run("Send request"), wrapped)->rows().size(), 1u);
  EXPECT_GT(text.layout("Send request", one_run("Send request"), larger)->width(), first->width());
}

// New fonts shape the same text differently: nothing laid out before them is reused.
TEST(TextLayoutCache, AddingFontsDropsEveryLayout) {
  std::ifstream in("/usr/share/fonts/opentype/inter/Inter-Regular.otf", std::ios::binary);
  ASSERT_TRUE(in) << "fonts-inter is missing: run scripts/setup";
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  QtTextSystem text;
  const auto before = text.layout("Body", one_run("Body"), {});
  ASSERT_TRUE(text.add_fonts({bytes}).has_value());
  EXPECT_EQ(text.cached_layouts(), 0u);
  EXPECT_NE(text.layout("Body", one_run("Body"), {}), before);
}

// Scrolling through more texts than the cache keeps: it stays bounded, and the texts of the
// frame just drawn and the one before survive the trim.
TEST(TextLayoutCache, StaysBoundedAndKeepsTheLastTwoFrames) {
  QtTextSystem text;
  const std::size_t bound = QtTextSystem::kept_layouts;
  std::size_t next = 0;
  auto frame_of = [&](std::size_t n) {
    std::vector<std::shared_ptr<const TextLayout>> drawn;
    for (std::size_t i = 0; i < n; ++i, ++next) {
      const std::string row = "row " + std::to_string(next);
      drawn.push_back(text.layout(row, one_run(row), {}));
    }
    text.end_frame();
    return drawn;
  };
  for (int i = 0; i < 6; ++i)
    (void)frame_of(bound / 2);
  const auto before_last = frame_of(bound / 2);
  const auto last = frame_of(bound / 2);
  EXPECT_LE(text.cached_layouts(), bound + bound / 2) << "bounded while scrolling";
  EXPECT_GE(text.cached_layouts(), bound / 2 * 2) << "the last two frames are kept";
  for (auto *frame : {&before_last, &last})
    for (std::size_t i = 0; i < frame->size(); i += 97) {
      const auto &l = (*frame)[i];
      EXPECT_EQ(text.layout(l->text(), l->runs(), {}), l) << l->text();
    }
  // A single frame that draws more than the bound keeps all it drew.
  const auto big = frame_of(bound + 10);
  EXPECT_EQ(text.layout(big.front()->text(), big.front()->runs(), {}), big.front());
}

} // namespace

namespace {

// In a code face every character is drawn as its own glyph, so "<!--" and "->" read as typed
// and not as arrows: the whole text draws what its characters draw one by one.
TEST(TextShaping, ACodeFaceDrawsEachCharacterAsTyped) {
  ensure_qt_application(true);
  QtTextSystem text;
  const auto glyphs = [&](std::string_view s) {
    const std::vector<TextRun> runs = {
        TextRun{s.size(), Font{"JetBrains Mono"}, black(), {}, false, false}};
    return glyphs_of(*text.layout(s, runs, TextParams{}));
  };
  ASSERT_FALSE(glyphs("a").empty());
  for (const std::string_view code : {"<!-- note -->", "a -> b", "x != y", "a => b", "www"}) {
    std::vector<std::uint32_t> one_by_one;
    for (std::size_t i = 0; i < code.size(); ++i) {
      const auto g = glyphs(code.substr(i, 1));
      one_by_one.insert(one_by_one.end(), g.begin(), g.end());
    }
    EXPECT_EQ(glyphs(code), one_by_one) << code;
  }
}

} // namespace
