// A text over an outside block reads that block's bytes: every text operation gives what a
// text of its own gives, nothing writes into the block, and the block lives while a text holds it.
#include "scrivel/api/engine.h"
#include "scrivel/types/display.h"
#include "scrivel/types/dynamic.h"
#include "scrivel/types/immutable_string.h"
#include "scrivel/types/scope.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace scrivel {
namespace {

TEST(OutsideText, ReadsTheBlocksBytesAndKeepsItWhileHeld) {
  auto block = std::make_shared<const std::string>("outside bytes");
  const std::weak_ptr<const std::string> watch = block;
  ImmutableString text = ImmutableString::over(block);
  EXPECT_EQ(text.data(), block->data());
  EXPECT_EQ(text.view(), "outside bytes");
  EXPECT_EQ(text, ImmutableString("outside bytes"));
  block.reset();
  ImmutableString copy = text;
  text = ImmutableString();
  ASSERT_FALSE(watch.expired());
  EXPECT_EQ(copy.view(), "outside bytes");
  copy = ImmutableString();
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(ImmutableString::over(std::make_shared<const std::string>()).empty());
  EXPECT_TRUE(ImmutableString::over(nullptr).empty());
}

TEST(OutsideText, GrowsIntoABlockOfItsOwnAndIsNotMetered) {
  auto block = std::make_shared<const std::string>("abc");
  ValueMeter meter;
  {
    ValueMeterScope metered(&meter);
    ImmutableString only = ImmutableString::over(block);
    EXPECT_EQ(meter.text_bytes, 0u);
    // The one holder of the text still must not append into the outside bytes.
    only.append("d");
    EXPECT_EQ(only.view(), "abcd");
    EXPECT_NE(only.data(), block->data());
    ImmutableString target = ImmutableString::over(block);
    immutable_string_append(target, ImmutableString("!"));
    EXPECT_EQ(target.view(), "abc!");
  }
  EXPECT_EQ(*block, "abc");
  EXPECT_EQ(block.use_count(), 1);
}

// The engine's own operations over a script variable holding an outside text.
TEST(OutsideText, ScriptOperationsGiveTheAnswersOfAnOwnText) {
  const std::string body = R"({"id":7,"name":"päivä"})";
  const struct {
    const char *script;
    const char *expected;
  } cases[] = {
      {"t.len()", "23"},
      {"t == own", "true"},
      {"t.contains(\"päivä\")", "true"},
      {"t.sub_string(2, 2)", "\"id\""},
      {"t.index_of(\"name\")", "9"},
      {"let u = t; u += \"!\"; u.len() == 24 && t.len() == 23", "true"},
      {"(t + \"x\").len()", "24"},
      {"let m = #{}; m[t] = 1; m[own]", "1"},
      {"t.split(\",\").len()", "2"},
      {"parse_json(t).name", "\"päivä\""},
      {"t.to_upper().len()", "23"},
      {"let s = t; s.clear(); s.len() + t.len()", "23"},
  };
  for (const auto &c : cases) {
    auto block = std::make_shared<const std::string>(body);
    Engine engine;
    Scope scope;
    scope.push("t", Dynamic::from_string(ImmutableString::over(block)));
    scope.push("own", Dynamic::from_text(body));
    auto r = engine.eval(c.script, &scope);
    ASSERT_TRUE(r.has_value()) << c.script << ": " << fmt_eval_error(*r.error());
    EXPECT_EQ(debug_text(*r), c.expected) << c.script;
    EXPECT_EQ(*block, body) << c.script;
  }
}

} // namespace
} // namespace scrivel
