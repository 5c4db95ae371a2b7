/*
 * Checks a table that hands out shared blocks for repeated short texts, first by calling the
 * interner directly and then through a script run by the engine. Equal text proves nothing here,
 * so the tests compare blocks. A text must be seen twice before the table keeps it, which is why
 * the tests intern a text twice before they expect sharing.
 */
#include "scrivel/api/engine.h"
#include "scrivel/types/string_interner.h"

#include <gtest/gtest.h>

#include <string>

namespace scrivel {
namespace {

TEST(StringInterner, StoresATextTheSecondTimeAndGivesItFromTheThird) {
  StringInterner interner;
  ImmutableString first = interner.intern("status");
  ImmutableString second = interner.intern("status");
  ImmutableString third = interner.intern("status");
  EXPECT_FALSE(first.same_block(second));
  EXPECT_TRUE(second.same_block(third));
  EXPECT_EQ(third.ref_count(), 3u); // second, third and the table
  EXPECT_EQ(interner.size(), 1u);
}

TEST(StringInterner, StoresTextsOfAtMost32Bytes) {
  struct Case {
    std::size_t length;
    bool stored;
  };
  // 32 and 33 sit on either side of the limit. Above it, two further calls still give two separate
  // blocks.
  for (Case c : {Case{1, true}, Case{32, true}, Case{33, false}, Case{200, false}}) {
    StringInterner interner;
    std::string text(c.length, 'x');
    interner.intern(text);
    interner.intern(text);
    EXPECT_EQ(interner.intern(text).same_block(interner.intern(text)), c.stored) << c.length;
  }
  StringInterner off;
  off.set_maximum(0);
  off.intern("id");
  off.intern("id");
  EXPECT_EQ(off.size(), 0u);
}

TEST(StringInterner, TrimsBackBelowTheMaximumKeepingTheNewestAndTheHeld) {
  StringInterner interner;
  std::vector<ImmutableString> held;
  std::vector<std::string> held_texts;
  std::string last;
  // 257 texts are stored and 253 remain, so four were dropped, none of them among the 129
  // even-numbered ones held here.
  for (int i = 0; i < 257; ++i) {
    last = "name" + std::to_string(i);
    interner.intern(last);
    ImmutableString s = interner.intern(last);
    if (i % 2 == 0) {
      held.push_back(s);
      held_texts.push_back(last);
    }
  }
  EXPECT_EQ(interner.size(), 253u);
  EXPECT_TRUE(interner.intern(last).same_block(interner.intern(last)));
  // Strings only the table held went first.
  for (std::size_t i = 0; i < held.size(); ++i)
    EXPECT_TRUE(interner.intern(held_texts[i]).same_block(held[i])) << held_texts[i];
}

TEST(StringInterner, TheEngineSharesTheTextsItMakesAtRunTime) {
  Engine engine;
  // t(1) is the first sight of "i64" and t(2) stores it, so sharing is expected from items[1] on.
  auto result = engine.eval(R"(fn t(v) { type_of(v) } [t(1), t(2), t(3)])");
  ASSERT_TRUE(result.has_value());
  const Array &items = result->as_array();
  EXPECT_TRUE(items[1].as_string().same_block(items[2].as_string()));
  EXPECT_EQ(items[2].as_string(), "i64");
}

} // namespace
} // namespace scrivel
