// The formatter beside `jq .` on real documents, where the two agree by design: jq rewrites
// numbers with a fraction or an exponent (1000.0 becomes 1000), so files holding such numbers
// are left to the formatter's own tests.
#include "domain/response/json_pretty.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string jq_output(const fs::path &file, const fs::path &out) {
  auto jq = support::ChildProcess::spawn({"jq", ".", file.string()}, out);
  EXPECT_EQ(jq.wait(), 0) << "jq failed on " << file;
  return support::read_text_file(out);
}

TEST(JsonPretty, WritesWhatJqWritesForDocumentsOfPlainNumbers) {
  support::TempDir dir;
  const std::regex rewritten_number(R"([:\[,]\s*-?[0-9]+(\.[0-9]|[eE]))");
  std::size_t compared = 0;
  for (const auto &entry : fs::recursive_directory_iterator(SELVOR_SHARED_FIXTURES_DIR)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json")
      continue;
    const std::string text = support::read_text_file(entry.path());
    if (std::regex_search(text, rewritten_number))
      continue;
    SCOPED_TRACE(entry.path().string());
    const auto ours = selvor::pretty_print_json(text);
    ASSERT_TRUE(ours);
    EXPECT_EQ(*ours + "\n", jq_output(entry.path(), dir.path() / "jq.txt"));
    ++compared;
  }
  // Escapes jq and the formatter both write back the same way, long runs and short.
  const std::string escapes = R"({"a\/b":["x\"y\\z\n\t\r\b\f","\u00e9\u20ac\ud83d\ude00\u0001",)"
                              R"("plain text long enough to be copied sixteen bytes at a time"],)"
                              R"("empty":[{},[]],"n":[0,-12,12345678901234]})";
  support::write_text_file(dir.path() / "escapes.json", escapes);
  EXPECT_EQ(*selvor::pretty_print_json(escapes) + "\n",
            jq_output(dir.path() / "escapes.json", dir.path() / "jq.txt"));
  EXPECT_GT(compared, 10u);
}

// Large bodies have their result's pages backed by another thread while they are written: the
// text is the same, whether the result outgrows that room, and a body that fails late is none.
TEST(JsonPretty, LargeBodiesWriteWhatJqWrites) {
  support::TempDir dir;
  const std::string item =
      R"({"id":12,"tags":["a\/b","\u00e9\ud83d\ude00 long enough to copy in runs"],)"
      R"("deep":{"list":[1,2,[3,{"x":null}]],"ok":true}})";
  std::string text = "[";
  while (text.size() < (std::size_t{12} << 20))
    text.append(text.size() > 1 ? "," : "").append(item);
  text += "]";
  support::write_text_file(dir.path() / "large.json", text);
  const auto ours = selvor::pretty_print_json(text);
  ASSERT_TRUE(ours);
  EXPECT_GT(ours->size(), text.size());
  EXPECT_TRUE(*ours + "\n" == jq_output(dir.path() / "large.json", dir.path() / "jq.txt"));
  text.pop_back();
  EXPECT_FALSE(selvor::pretty_print_json(text));
}

} // namespace
