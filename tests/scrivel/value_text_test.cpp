/*
 * Checks how values become text: floats in three forms and two widths, and whole values in the
 * debug form and as JSON. The value tests build the awkward shapes, such as a cell reached twice,
 * a captured function pointer and very deep nesting, and look at how each writer deals with them.
 */
#include "scrivel/api/engine.h"
#include "scrivel/api/json_text.h"
#include "scrivel/types/display.h"
#include "scrivel/types/float_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>

namespace scrivel {
namespace {

TEST(FloatText, BothWidthsSwitchNotationAtTheSamePlaces) {
  struct Case {
    double x;
    const char *plain, *display, *debug;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The plain form never uses an exponent in these cases and keeps the sign of zero. Display
  // switches sooner for large numbers, 1e14 against 1e17, and debug sooner for small ones: 0.00005
  // is 5e-5 there.
  for (Case c :
       {Case{0.0, "0", "0.0", "0.0"}, Case{-0.0, "-0", "0.0", "-0.0"},
        Case{2.5, "2.5", "2.5", "2.5"},
        Case{1e12, "1000000000000", "1000000000000.0", "1000000000000.0"},
        Case{1e14, "100000000000000", "1e14", "100000000000000.0"},
        Case{1e17, "100000000000000000", "1e17", "1e17"}, Case{0.001, "0.001", "0.001", "0.001"},
        Case{0.00005, "0.00005", "0.00005", "5e-5"},
        Case{1e-20, "0.00000000000000000001", "1e-20", "1e-20"}, Case{-inf, "-inf", "-inf", "-inf"},
        Case{std::nan(""), "NaN", "NaN", "NaN"}}) {
    EXPECT_EQ(float_text(c.x, FloatTextForm::plain), c.plain) << c.x;
    EXPECT_EQ(float_text(c.x, FloatTextForm::display), c.display) << c.x;
    EXPECT_EQ(float_text(c.x, FloatTextForm::debug), c.debug) << c.x;
    // Values that f32 holds exactly read the same at both widths.
    float f = static_cast<float>(c.x);
    // Of these values the zeros, 2.5 and infinity survive the trip through float. NaN needs its
    // own test because it never compares equal.
    if (static_cast<double>(f) == c.x || std::isnan(c.x)) {
      EXPECT_EQ(float_text(f, FloatTextForm::display), c.display) << c.x;
      EXPECT_EQ(float_text(f, FloatTextForm::debug), c.debug) << c.x;
    }
  }
  // Shortest digits are per width: 0.1f is not 0.1.
  EXPECT_EQ(float_text(0.1f, FloatTextForm::debug), "0.1");
  // Widening keeps the error of the 32-bit value, and a double needs more digits to tell it from
  // its neighbours.
  EXPECT_EQ(float_text(static_cast<double>(0.1f), FloatTextForm::debug), "0.10000000149011612");
}

TEST(ValueText, ACellReachedTwiceIsWrittenOnceInTextsAndTwiceInJson) {
  Dynamic cell = Dynamic::make_shared(Dynamic::from_int(7));
  Array items;
  // Both clones refer to one cell, so the second visit writes a mark in place of the value. JSON
  // has no such mark and repeats the 7.
  items.push_back(cell.clone());
  items.push_back(cell.clone());
  Dynamic pair = Dynamic::from_array(std::move(items));
  EXPECT_EQ(debug_text(pair), "[7 (shared), <shared>]");
  std::string json;
  value_to_json_text(json, pair);
  EXPECT_EQ(json, "[7,7]");
}

TEST(ValueText, AFunctionPointerInACellHasNoEnvironmentMark) {
  Engine engine;
  auto g = engine.eval("let f = |y| y; let g = || f.call(2); g");
  ASSERT_TRUE(g);
  // g carries its environment ("+"); f, captured into g as a shared cell, is shown without it.
  const std::string text = debug_text(*g);
  // The names of the closures end in 16 hexadecimal digits, so the pattern fixes their number, not
  // their value.
  EXPECT_TRUE(std::regex_match(
      text,
      std::regex(R"(Fn\*\+\("anon\$[0-9a-f]{16}", Fn\*\("anon\$[0-9a-f]{16}"\) \(shared\)\))")))
      << text;
}

TEST(ValueText, DeepNestingIsCutShort) {
  Dynamic v = Dynamic::from_int(1);
  // Wraps the value 300 deep, past the depth at which both writers stop. JSON gets null there,
  // which keeps the output valid.
  for (int i = 0; i < 300; ++i) {
    Array a;
    a.push_back(std::move(v));
    v = Dynamic::from_array(std::move(a));
  }
  std::string debug = debug_text(v);
  EXPECT_NE(debug.find("[...]"), std::string::npos);
  std::string json;
  value_to_json_text(json, v);
  EXPECT_NE(json.find("[null]"), std::string::npos);
}

} // namespace
} // namespace scrivel
