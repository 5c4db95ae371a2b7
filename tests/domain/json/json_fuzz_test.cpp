// Random and mutated JSON texts through the reader under the sanitizers: nothing may crash or
// hang, and whatever reads must write out and read back as the same value.
#include "domain/json/reader.h"
#include "domain/json/writer.h"
#include "support/fuzz_inputs.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

constexpr int inputs = 20000;

TEST(JsonFuzz, RandomAndMutatedTextsReadOrFailCleanly) {
  support::FuzzInputs fuzz(
      {"{",       "}",     "[",        "]",           ",",
       ":",       "\"",    "\"a\"",    "\"\\u00e9\"", "\"\\ud83d\\ude00\"",
       "\\",      "\\u",   "\\ud800",  "0",           "-0",
       "1",       "1.5",   "1e400",    "-1e-7",       "123456789012345678901234",
       "true",    "false", "null",     " ",           "\n",
       "\t",      "//c\n", "/*c*/",    "\xc3\xa9",    "\xff",
       "\x01",    "NaN",   "Infinity", "'s'",         "[[[[[[[[",
       "]]]]]]]]"},
      support::fixture_texts(SELVOR_FIXTURES_DIR, {".json"}));
  int read = 0;
  for (int i = 0; i < inputs; ++i) {
    const std::string text = fuzz.next();
    for (JsonSyntax syntax : {JsonSyntax::strict, JsonSyntax::relaxed}) {
      auto value = parse_json(text, syntax);
      if (!value) {
        EXPECT_FALSE(value.error().message.empty()) << text;
        continue;
      }
      ++read;
      for (JsonLayout layout : {JsonLayout::compact, JsonLayout::pretty}) {
        JsonWriter writer(layout);
        writer.value(*value);
        auto again = parse_json(writer.text(), JsonSyntax::strict);
        ASSERT_TRUE(again) << text << "\nwrote: " << writer.text() << "\n" << again.error().text();
        ASSERT_EQ(*again, *value) << text << "\nwrote: " << writer.text();
      }
    }
  }
  EXPECT_GT(read, inputs / 100); // the inputs reach past the first byte
}

} // namespace
} // namespace selvor
