// Random and mutated YAML texts through the YAML layer under the sanitizers: nothing may crash
// or hang, and a document that reads must write out and read back as the same tree.
#include "domain/yaml/yaml_parse.h"
#include "domain/yaml/yaml_writer.h"
#include "support/fuzz_inputs.h"

#include <gtest/gtest.h>

namespace selvor::yaml {
namespace {

constexpr int inputs = 20000;

TEST(YamlFuzz, RandomAndMutatedDocumentsReadOrFailCleanly) {
  support::FuzzInputs fuzz(
      {"a: ", "b:\n", "  ",   "- ",     "\n",       "'s'",  "\"d\\n\"",    "|\n",  "|-\n",
       ">\n", "&x ",  "*x",   "!!str ", "!tag ",    "? ",   "{",           "}",    "[",
       "]",   ", ",   "#c\n", "---\n",  "...\n",    "~",    "null",        "true", "0x1F",
       "1e3", ".inf", "-.5",  "\t",     "\xc3\xa9", "\xff", "%YAML 1.2\n", "<<: "},
      support::fixture_texts(SELVOR_SHARED_FIXTURES_DIR "/opencollection", {".yml"}));
  int read = 0;
  for (int i = 0; i < inputs; ++i) {
    const std::string text = fuzz.next();
    auto node = parse_yaml_document(text);
    if (!node)
      continue;
    ++read;
    auto written = yaml_document_text(*node);
    if (!written)
      continue; // a tree the writer refuses is reported, not written
    auto again = parse_yaml_document(*written);
    ASSERT_TRUE(again) << text << "\nwrote:\n" << *written;
    ASSERT_TRUE(*again == *node) << text << "\nwrote:\n" << *written;
  }
  EXPECT_GT(read, inputs / 100);
}

} // namespace
} // namespace selvor::yaml
